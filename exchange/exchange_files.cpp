#include "exchange/exchange_files.h"

#include "base/cgats_table.h"
#include "collections/document.h"
#include "exchange/cgats_reader.h"
#include "exchange/cgats_writer.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/cxf_reader.h"
#include "exchange/csv_export.h"
#include "exchange/exp_reader.h"
#include "exchange/qtx_reader.h"
#include "exchange/qtx_writer.h"
#include "exchange/recipe_file.h"

#include <algorithm>
#include <fstream>

namespace {

std::unique_ptr<FormatReader> cxf_reader(Collections& into)
{
    return std::make_unique<CxfReader>(into);
}

std::unique_ptr<FormatWriter> cxf_writer(int filter)
{
    if (filter == static_cast<int>(SaveFilter::Cxf3))
        return std::make_unique<Cxf3Writer>();
    return std::make_unique<Cxf2Writer>();
}

std::unique_ptr<FormatReader> qtx_reader(Collections& into)
{
    return std::make_unique<QtxReader>(into);
}

std::unique_ptr<FormatWriter> qtx_writer(int)
{
    return std::make_unique<QtxWriter>();
}

std::unique_ptr<FormatWriter> csv_writer(int)
{
    return std::make_unique<CsvWriter>();
}

std::unique_ptr<FormatReader> exp_reader(Collections& into)
{
    return std::make_unique<ExpReader>(into);
}

std::unique_ptr<FormatReader> recipe_reader(Collections& into)
{
    return std::make_unique<RecipeFileReader>(into);
}

std::unique_ptr<FormatReader> cgats_reader(Collections& into)
{
    return std::make_unique<CgatsReader>(into, false);
}

// ".txt" is many things: read as CGATS only when the file starts with a CGATS header.
std::unique_ptr<FormatReader> cgats_text_reader(Collections& into)
{
    return std::make_unique<CgatsReader>(into, true);
}

std::unique_ptr<FormatWriter> cgats_writer(int)
{
    return std::make_unique<CgatsWriter>();
}

struct ExchangeFormat {
    std::string_view extension;
    std::unique_ptr<FormatReader> (*reader)(Collections&);  // nullptr: files of the kind are not read
    std::unique_ptr<FormatWriter> (*writer)(int);           // nullptr: files of the kind are not written
};

// The formats by extension. CSV is written only; EXP, recipe tables and text files (CGATS when
// they start with its header) are read only.
constexpr ExchangeFormat kFormats[] = {
    {"cxf", cxf_reader, cxf_writer},
    {"csv", nullptr, csv_writer},
    {"qtx", qtx_reader, qtx_writer},
    {"exp", exp_reader, nullptr},
    {"recipe", recipe_reader, nullptr},
    {"ti3", cgats_reader, cgats_writer},
    {"cgats", cgats_reader, cgats_writer},
    {"txt", cgats_text_reader, nullptr},
};

const ExchangeFormat* format_of(std::string_view extension)
{
    for (const ExchangeFormat& f : kFormats)
        if (f.extension == extension)
            return &f;
    return nullptr;
}

} // namespace

std::string exchange_extension(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot + 1, 255));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ext;
}

std::unique_ptr<FormatReader> exchange_reader(std::string_view extension, Collections& into)
{
    const ExchangeFormat* f = format_of(extension);
    return f && f->reader ? f->reader(into) : nullptr;
}

bool exchange_reads_extension(std::string_view extension)
{
    const ExchangeFormat* f = format_of(extension);
    return f && f->reader;
}

std::unique_ptr<FormatWriter> exchange_writer(std::string_view extension, int filter)
{
    const ExchangeFormat* f = format_of(extension);
    return f && f->writer ? f->writer(filter) : nullptr;
}

bool exchange_reads(const std::string& path)
{
    const std::string extension = exchange_extension(path);
    if (!exchange_reads_extension(extension))
        return false;
    if (extension != "txt")
        return true;
    // The header is within the first lines; a few kilobytes hold them.
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return cgats_has_header(head);
}

Result exchange_open_file(Document& doc, const std::string& path, const std::function<void()>& before_hand_over,
                          ExchangeNotice* notice)
{
    Collections& into = doc.collections();
    const std::unique_ptr<FormatReader> reader = exchange_reader(exchange_extension(path), into);
    if (!reader)
        return Result::failure(ResultCode::Refused, "no reader for files of this kind", {path, 0, {}});
    if (Result r = reader->load(path); !r.ok())
        return r;
    if (before_hand_over)
        before_hand_over();
    reader->commit();
    // What was read takes its place in the order of the standards.
    into.sort_standards();
    if (notice)
        *notice = reader->notice();
    return Result::success();
}

Result exchange_save_file(const Document& doc, const std::string& path, int filter, NodeHeader* what,
                          ExchangeNotice* notice)
{
    const std::unique_ptr<FormatWriter> writer = exchange_writer(exchange_extension(path), filter);
    if (!writer)
        return Result::failure(ResultCode::Refused, "no writer for files of this kind", {path, 0, {}});
    Result r = writer->write(doc.collections(), doc.conditions(), path, what);
    if (r.ok() && notice)
        *notice = writer->notice();
    return r;
}
