#include "app/document_service.h"

#include "app/file_rules.h"
#include "base/log.h"
#include "base/product.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "exchange/exchange_files.h"
#include "colour/secondary_pairs.h"
#include "colour/weighting.h"

#include <optional>

Result document_choose_conditions(Document& doc, const ConditionNames& names)
{
    // The program's conditions, read here at the edge, with the chosen names in place of theirs.
    ColourConditions cc = doc.conditions();
    if (!names.observer.empty()) {
        cc.observer = find_observer(names.observer);
        if (!cc.observer)
            return Result::failure(ResultCode::Refused, "unknown observer '" + names.observer + "' (CIE1931 or CIE1964)");
    }
    if (!names.illuminant.empty()) {
        cc.illuminant = find_illuminant(names.illuminant);
        if (!cc.illuminant)
            return Result::failure(ResultCode::Refused, "no illuminant named '" + names.illuminant + "'");
    }
    if (!names.weighting.empty()) {
        const std::optional<Weighting> w = weighting_from_option_name(names.weighting);
        if (!w)
            return Result::failure(ResultCode::Refused,
                                   "the weighting is sum, e308-table5 or e308-table6, not '" + names.weighting + "'");
        cc.weighting = *w;
    }
    if (!cc.observer || !cc.illuminant)
        return Result::failure(ResultCode::Refused, "no illuminant or observer loaded");
    cc.current_standard = nullptr;  // the document's own, filled in when its conditions are read
    doc.set_conditions(cc);
    return Result::success();
}

Result document_open(Document& doc, const std::string& path, OpenMode mode, const std::function<void()>& clear,
                     ExchangeNotice* notice)
{
    // A file no reader takes is refused before anything is cleared.
    if (!exchange_reads(path)) {
        log_printf("main: no reader for '%s'\n", path.c_str());
        return Result::failure(ResultCode::Refused, std::string(text("UnknownFileFormat")) + "\n" + path, {path},
                               std::string(kProductName));
    }
    Collections& c = doc.collections();
    const bool was_empty = c.standards().empty() && c.samples().empty();
    // The file is read whole before anything changes: one that cannot be read leaves the lists,
    // the document's file and its modified flag as they were.
    const Result r = exchange_open_file(doc, path, [&] {
        if (mode == OpenMode::Open) {
            if (clear)
                clear();
            else
                c.clear_all();
        }
    }, notice);
    if (!r)
        return r;
    // Reading into empty lists is opening a document, not changing one. Added to a document, the
    // file's content changes that document, which keeps its own file: saving must not overwrite
    // the file that was added.
    if (mode == OpenMode::Open || was_empty) {
        doc.set_file(path, document_save_filter(path));
        c.clear_modified();
    } else {
        c.mark_modified();
    }
    return r;
}

Result document_save(Document& doc, const std::string& path, int filter, NodeHeader* what, ExchangeNotice* notice)
{
    if (!exchange_writer(exchange_extension(path), filter)) {
        log_printf("main: no writer for '%s'\n", path.c_str());
        return Result::failure(ResultCode::Refused, std::string(text("FormatNotWritable")) + "\n" + path, {path},
                               std::string(kProductName));
    }
    if (const Result r = exchange_save_file(doc, path, filter, what, notice); !r) {
        // The writer logged why; the operator must not take the file for saved.
        return Result::failure(r.code(), std::string(text("FileNotWritten")) + "\n" + path, r.where(),
                               std::string(kProductName));
    }
    // Only a file the program opens again that holds the whole document becomes the document's
    // file: an export (CSV) neither names it nor counts as saving it, and after saving a part (the
    // standards, one measurement) the rest is still unsaved.
    if (!what && exchange_reads_extension(exchange_extension(path))) {
        doc.collections().clear_modified();
        doc.set_file(path, filter);
    }
    return Result::success();
}
