#include "exchange/exp_reader.h"

#include "base/log.h"
#include "collections/collections.h"
#include "exchange/exp_checksum.h"
#include "exchange/exp_header.h"
#include "exchange/exp_import.h"
#include "exchange/exp_item_table.h"
#include "exchange/exp_items_data.h"
#include "exchange/exp_mapping.h"

#include <new>
#include <string>

namespace {

constexpr std::string_view kErrorTitle = "EXP open error!";
constexpr std::string_view kScramblingNote =
    "The file may be scrambled in a way this program does not read yet: ColorECSpert's own "
    "databases cannot be imported so far.";

// The part of the file a failure concerns.
std::string_view element_of(ExpError e)
{
    switch (e) {
    case ExpError::NoPcs:
    case ExpError::NotFic:
    case ExpError::HeaderCut:
    case ExpError::HeaderTooLarge: return "header";
    case ExpError::Lzw:
    case ExpError::Checksum:
    case ExpError::ItemTableCut: return "item table";
    case ExpError::RecordsOutside:
    case ExpError::NoRecords: return "records";
    case ExpError::NoName: return "NAME";
    case ExpError::NoSpectral:
    case ExpError::SpectralNotFloats: return "SPECTRAL";
    case ExpError::NoType: return "TYPE";
    case ExpError::NoMode: return "MODE";
    default: return {};
    }
}

ResultCode code_of(ExpError e)
{
    switch (e) {
    case ExpError::CantOpen:
    case ExpError::CantGetSize:
    case ExpError::CantCreateMapping:
    case ExpError::CantMapView: return ResultCode::CannotOpen;
    case ExpError::OutOfMemory: return ResultCode::OutOfMemory;
    case ExpError::NoRecords: return ResultCode::NothingRead;
    default: return ResultCode::Syntax;
    }
}

ExpError parse(std::span<const uint8_t> file, std::vector<ExpEntry>& out)
{
    ExpDescriptor d;
    if (const ExpError e = exp_read_header(file, d); e != ExpError::None)
        return e;
    ExpLayout layout;
    {
        std::vector<uint8_t> table;
        if (const ExpError e = exp_unpack_items(file, d, table); e != ExpError::None)
            return e;
        if (const ExpError e = exp_verify_checksum(table); e != ExpError::None)
            return e;
        if (const ExpError e = exp_read_item_table(table, d, layout); e != ExpError::None)
            return e;
    }
    return exp_read_records(file, d, layout, out);
}

} // namespace

ExpError exp_parse(std::span<const uint8_t> file, std::vector<ExpEntry>& out)
{
    out.clear();
    ExpError e;
    try {
        e = parse(file, out);
    } catch (const std::bad_alloc&) {
        e = ExpError::OutOfMemory;
    }
    if (e != ExpError::None)
        out.clear();
    return e;
}

Result ExpReader::fail(ExpError e) const
{
    const std::string_view text = exp_error_text(e);
    log_printf("EXP open error: %.*s\n", static_cast<int>(text.size()), text.data());
    std::string box(text);
    if (exp_error_may_be_scrambling(e)) {
        log_printf("HF: the descriptor or the item table may be scrambled otherwise than this reader unscrambles\n");
        box += "\n";
        box += kScramblingNote;
    }
    return Result::failure(code_of(e), box, {source_, 0, std::string(element_of(e))}, std::string(kErrorTitle));
}

Result ExpReader::load_bytes(std::span<const uint8_t> file)
{
    entries_.clear();
    if (const ExpError e = exp_parse(file, entries_); e != ExpError::None)
        return fail(e);
    if (entries_.empty())
        return fail(ExpError::NoRecords);
    return Result::success();
}

void ExpReader::commit()
{
    loaded_ = exp_import(collections_, entries_);
    entries_.clear();
    log_printf("HF: Loaded:        %d spectrums\n", loaded_);
}

ExchangeNotice ExpReader::notice() const
{
    ExchangeNotice n;
    if (loaded_ >= 0)
        n.status = "Спектров загружено: " + std::to_string(loaded_);
    return n;
}

Result ExpReader::read_bytes(std::span<const uint8_t> file)
{
    Result r = load_bytes(file);
    if (r.ok())
        commit();
    return r;
}

Result ExpReader::load(const std::string& path)
{
    entries_.clear();
    source_ = path;
    log_printf("HF: opening '%s' ...\n", path.c_str());
    ExpMapping mapping;
    if (const ExpError e = mapping.open(path); e != ExpError::None)
        return fail(e);
    return load_bytes(mapping.bytes());
}
