#include "values/values_report.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/settings.h"
#include "collections/collections.h"
#include "colour/qc_judgement.h"
#include "colour/record_colour.h"
#include "colour/secondary_pairs.h"
#include "measure/measurement.h"
#include "values/value_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::u16string_view owner_name(const SpectrumRecord* r)
{
    return r && r->header.owner ? name_view(r->header.owner->header.name) : std::u16string_view();
}

// Formats a row into a buffer of `Capacity` characters and returns the text.
template <size_t Capacity>
struct Cell {
    std::array<char16_t, Capacity> buf;
    std::u16string_view text;

    Cell(const ValueEntry& row, const ValueContext& ctx, const SpectrumRecord* standard, SpectrumRecord* target)
    {
        const int n = value_format(row, buf, ctx, standard, target);
        text = std::u16string_view(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
    }
};

// One line of the report, cut at kReportLineChars characters like a fixed buffer would.
class Line {
public:
    void add(std::u16string_view s)
    {
        const size_t room = kReportLineChars - 1 - std::min(text_.size(), kReportLineChars - 1);
        text_.append(s.substr(0, std::min(room, s.size())));
    }
    void emit(const ReportCallbacks& out, int brk) const
    {
        out.line(out.context, text_);
        out.brk(out.context, brk);
    }
    bool empty() const { return text_.empty(); }

private:
    std::u16string text_;
};

// The rows added per secondary pair: its ΔE by the tolerance set's formula, its verdict and its
// metamerism index against the primary pair.
enum class SecondaryRow { DeltaE, Verdict, Metamerism };
constexpr SecondaryRow kSecondaryRows[] = {SecondaryRow::DeltaE, SecondaryRow::Verdict, SecondaryRow::Metamerism};

std::u16string secondary_caption(SecondaryRow row, const ColourConditions& pair)
{
    const char16_t* what = row == SecondaryRow::DeltaE ? u"ΔE " : row == SecondaryRow::Verdict ? u"Pass/Fail " : u"MI ";
    return what + utf8_to_utf16(pair_text(pair.illuminant, pair.observer));
}

// The key of a row in the values JSON: "dE@CIE_A/CIE1964", "Pass@...", "MI@...".
std::u16string secondary_key(SecondaryRow row, const ColourConditions& pair)
{
    const char16_t* what = row == SecondaryRow::DeltaE ? u"dE@" : row == SecondaryRow::Verdict ? u"Pass@" : u"MI@";
    return what + utf8_to_utf16(pair_text(pair.illuminant, pair.observer));
}

std::u16string number_cell(double v)
{
    if (!std::isfinite(v))
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return utf8_to_utf16(buf);
}

// The cell of secondary pair `index` (1 = the first secondary) in a judgement; empty when the
// pair was not judged (no standard, the standard itself, a colour-only standard).
std::u16string secondary_cell(const Judgement* j, size_t index, SecondaryRow row)
{
    if (!j || index >= j->pairs.size())
        return {};
    const PairJudgement& p = j->pairs[index];
    switch (row) {
    case SecondaryRow::DeltaE: return number_cell(p.de);
    case SecondaryRow::Verdict: return p.passes() ? u"Pass" : u"Fail";
    case SecondaryRow::Metamerism: return number_cell(p.metamerism);
    }
    return {};
}

// The judgement of `target` against `standard` under the primary and the secondary pairs, or
// none when there are no secondary pairs or nothing to compare.
std::unique_ptr<Judgement> judge_pairs(const SpectrumRecord* standard, const SpectrumRecord* target,
                                       const ValueContext& ctx)
{
    if (ctx.secondary.empty() || !standard || !target || standard == target || !standard->header.owner)
        return nullptr;
    std::vector<ColourConditions> pairs;
    pairs.reserve(1 + ctx.secondary.size());
    pairs.push_back(ctx.cc);
    pairs.insert(pairs.end(), ctx.secondary.begin(), ctx.secondary.end());
    return std::make_unique<Judgement>(judge_sample(*standard, *target, pairs));
}

} // namespace

ValueContext current_value_context(const Collections& c, const ColourConditions& cc)
{
    ValueContext ctx;
    ctx.cc = cc;
    for (SpectrumRecord* s : c.selection())
        ctx.selection.push_back(s);
    // A setting that does not parse adds no pairs here; the window says why where it is edited.
    std::vector<ColourConditions> pairs = setting_pair_conditions(cc);
    ctx.secondary.assign(pairs.begin() + 1, pairs.end());
    return ctx;
}

ReportInput current_report_input(const Collections& c, const ColourConditions& cc)
{
    ReportInput in;
    // The current standard belongs to the collections; the report refreshes its colour block.
    in.standard = const_cast<SpectrumRecord*>(c.current_standard());
    in.sample = c.current_sample();
    const Settings& s = settings();
    in.hide_values = s.hide_values != 0;
    in.table_mode = s.values_table_mode;
    in.show_standard = s.show_standard != 0;
    in.values = current_value_context(c, cc);
    return in;
}

int values_report(const ReportInput& input, const ReportCallbacks& out)
{
    if (input.hide_values)
        return 1;
    if (!out.line || !out.brk || (!input.standard && !input.sample))
        return 0;
    SpectrumRecord* S = input.standard;
    SpectrumRecord* T = input.sample;
    if (!T) {
        T = S;
        if (!T->header.owner)
            return 0;
    } else if (!T->header.owner || (S && !S->header.owner)) {
        return 0;
    }
    const bool same = S == T;
    const ValueContext& ctx = input.values;
    const ColourConditions& cc = ctx.cc;
    const auto rows = value_catalogue();

    // Every record about to be formatted gets a fresh colour block.
    if (S)
        record_colour_compute(S, cc);
    if (T != S)
        record_colour_compute(T, cc);
    if (input.recipe)
        record_colour_compute(input.recipe, cc);
    for (SpectrumRecord* r : ctx.selection)
        if (r && r != S && r != T)
            record_colour_compute(r, cc);

    const ValueOrder order = value_order_map();

    // Values computed with the ASTM E308 weighting factors say so first; the plain sum, the
    // default, adds no line.
    if (cc.weighting != Weighting::Sum) {
        Line line;
        line.add(u"Weighting:\t");
        line.add(cc.weighting == Weighting::E308Table5 ? u"ASTM E308 Table 5" : u"ASTM E308 Table 6");
        line.emit(out, 1);
    }

    // Heading lines: the descriptive items of the pair.
    for (int index : order) {
        if (index < 0)
            continue;
        const ValueEntry& row = rows[index];
        if (!row.visible || !(row.kind & kValueInfo))
            continue;
        const Cell<kReportLineChars> cell(row, ctx, S, T);
        if (cell.text.empty())
            continue;
        Line line;
        line.add(value_caption(row));
        line.add(u":\t");
        line.add(cell.text);
        line.emit(out, 1);
    }
    out.brk(out.context, 0);

    // Columns: the standard when shown, the selected spectra, the recipe spectrum.
    std::vector<SpectrumRecord*> columns;
    if (S && (input.show_standard || same))
        columns.push_back(S);
    for (SpectrumRecord* r : ctx.selection)
        if (r && r != S)
            columns.push_back(r);
    if (input.recipe)
        columns.push_back(input.recipe);
    if (columns.size() > input.max_spectra)
        columns.resize(input.max_spectra);

    auto value_row = [&](const ValueEntry& row) { return row.visible && !(row.kind & kValueInfo); };

    // Each column's judgement under every pair, when secondary pairs are set.
    std::vector<std::unique_ptr<Judgement>> judgements(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
        judgements[c] = judge_pairs(S, columns[c], ctx);

    if (input.table_mode == 0) {
        if (!columns.empty()) {
            Line owners;
            owners.add(value_caption(rows[0]));
            owners.add(u":");
            for (const SpectrumRecord* col : columns) {
                owners.add(u"\t");
                owners.add(owner_name(col));
            }
            owners.emit(out, 1);
            Line names;
            for (const SpectrumRecord* col : columns) {
                names.add(u"\t(");
                names.add(name_view(col->header.name));
                names.add(u")");
            }
            names.emit(out, 1);
        }
        for (int index : order) {
            if (index < 0 || !value_row(rows[index]))
                continue;
            const ValueEntry& row = rows[index];
            Line line;
            line.add(value_caption(row));
            line.add(u":");
            bool any = false;
            for (SpectrumRecord* col : columns) {
                const Cell<kReportLineChars> cell(row, ctx, S, col);
                line.add(u"\t");
                line.add(cell.text);
                any = any || !cell.text.empty();
            }
            if (any)
                line.emit(out, 1);
        }
        for (size_t k = 0; k < ctx.secondary.size(); ++k)
            for (SecondaryRow what : kSecondaryRows) {
                Line line;
                line.add(secondary_caption(what, ctx.secondary[k]));
                line.add(u":");
                bool any = false;
                for (size_t c = 0; c < columns.size(); ++c) {
                    const std::u16string cell = secondary_cell(judgements[c].get(), k + 1, what);
                    line.add(u"\t");
                    line.add(cell);
                    any = any || !cell.empty();
                }
                if (any)
                    line.emit(out, 1);
            }
        return 1;
    }

    Line header;
    for (int index : order) {
        if (index < 0 || !value_row(rows[index]))
            continue;
        header.add(u"\t");
        header.add(value_caption(rows[index]));
    }
    for (const ColourConditions& pair : ctx.secondary)
        for (SecondaryRow what : kSecondaryRows) {
            header.add(u"\t");
            header.add(secondary_caption(what, pair));
        }
    header.emit(out, 1);
    for (size_t c = 0; c < columns.size(); ++c) {
        SpectrumRecord* col = columns[c];
        Line line;
        line.add(owner_name(col));
        line.add(u"(");
        line.add(name_view(col->header.name));
        line.add(u"):");
        for (int index : order) {
            if (index < 0 || !value_row(rows[index]))
                continue;
            const Cell<kReportLineChars> cell(rows[index], ctx, S, col);
            line.add(u"\t");
            line.add(cell.text);
        }
        for (size_t k = 0; k < ctx.secondary.size(); ++k)
            for (SecondaryRow what : kSecondaryRows) {
                line.add(u"\t");
                line.add(secondary_cell(judgements[c].get(), k + 1, what));
            }
        line.emit(out, 1);
    }
    return 1;
}

namespace {

// UTF-8 of a report line, cut to at most `limit` bytes at a character boundary.
std::string utf8_cut(std::u16string_view text, size_t limit)
{
    std::string s = utf16_to_utf8(text);
    if (s.size() <= limit)
        return s;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

struct TextSink {
    std::string text;
};

} // namespace

std::string values_report_text(const ReportInput& input, int* produced)
{
    TextSink sink;
    ReportCallbacks cb;
    cb.context = &sink;
    cb.line = [](void* c, std::u16string_view text) {
        static_cast<TextSink*>(c)->text += utf8_cut(text, kReportLineChars);
    };
    // The text file ends a line the same way for a full and a half break.
    cb.brk = [](void* c, int) { static_cast<TextSink*>(c)->text += '\n'; };
    const int rc = values_report(input, cb);
    if (produced)
        *produced = rc;
    return sink.text;
}

Result values_text_export(const std::string& path, const ReportInput& input)
{
    const std::string text = values_report_text(input);
    std::string error;
    if (!atomic_write_file(path, text, &error)) {
        log_printf("main: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return Result::failure(ResultCode::CannotWrite, error, {path});
    }
    return Result::success();
}

namespace {

// A JSON string's content: quotes, backslashes and control characters escaped, so that names
// and captions of any text keep the document well-formed.
void json_escape(std::u16string& doc, std::u16string_view s)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    for (char16_t c : s) {
        if (c == u'"' || c == u'\\') {
            doc += u'\\';
            doc += c;
        } else if (c < 0x20) {
            doc += u"\\u00";
            doc += kHex[c >> 4];
            doc += kHex[c & 15];
        } else {
            doc += c;
        }
    }
}

// UTF-8 of `doc` into a caller's buffer: at most capacity - 1 bytes at a character boundary and a
// zero. Returns the bytes written.
size_t copy_out(const std::string& doc, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    size_t n = std::min(doc.size(), capacity - 1);
    if (n < doc.size())
        while (n > 0 && (static_cast<unsigned char>(doc[n]) & 0xC0) == 0x80)
            --n;
    std::copy_n(doc.data(), n, out);
    out[n] = '\0';
    return n;
}

} // namespace

std::string values_json(SpectrumRecord* standard, SpectrumRecord* sample, const ValueContext& ctx)
{
    const ValueOrder order = value_order_map();
    if (standard)
        record_colour_compute(standard, ctx.cc);
    if (sample && sample != standard)
        record_colour_compute(sample, ctx.cc);
    const bool sample_column = sample && sample != standard;
    const auto rows = value_catalogue();

    std::u16string doc = u"{";
    bool any = false;
    for (int index : order) {
        if (index < 0)
            continue;
        const ValueEntry& row = rows[index];
        const bool written = (row.kind & kValueIdentity) || (row.visible && (row.kind & (kValueInfo | kValueRow)));
        if (!written)
            continue;
        doc += u"\n\"";
        for (const char* k = row.key; *k; ++k)
            doc += static_cast<char16_t>(static_cast<unsigned char>(*k));
        doc += u"\":{\"name\":\"";
        json_escape(doc, value_caption(row));
        doc += u"\",\"std\":\"";
        if (standard) {
            const Cell<kJsonValueChars> cell(row, ctx, standard, standard);
            json_escape(doc, cell.text);
        }
        doc += u"\",\"smp\":\"";
        if (sample_column) {
            const Cell<kJsonValueChars> cell(row, ctx, standard, sample);
            json_escape(doc, cell.text);
        }
        doc += u"\"},";
        any = true;
    }
    if (const std::unique_ptr<Judgement> j = sample_column ? judge_pairs(standard, sample, ctx) : nullptr)
        for (size_t k = 0; k < ctx.secondary.size(); ++k)
            for (SecondaryRow what : kSecondaryRows) {
                doc += u"\n\"";
                json_escape(doc, secondary_key(what, ctx.secondary[k]));
                doc += u"\":{\"name\":\"";
                json_escape(doc, secondary_caption(what, ctx.secondary[k]));
                doc += u"\",\"std\":\"\",\"smp\":\"";
                json_escape(doc, secondary_cell(j.get(), k + 1, what));
                doc += u"\"},";
                any = true;
            }
    if (any)
        doc.pop_back();
    doc += u"\n}\n";
    return utf16_to_utf8(doc);
}

size_t values_json(char* out, size_t capacity, SpectrumRecord* standard, SpectrumRecord* sample,
                   const ValueContext& ctx)
{
    return copy_out(values_json(standard, sample, ctx), out, capacity);
}

std::string colours_json(std::span<Measurement* const> measurements, const ColourConditions& cc)
{
    const int web_colour = value_row_by_key("WebColor");
    ValueContext ctx;
    ctx.cc = cc;
    std::u16string doc = u"[";
    for (Measurement* m : measurements) {
        if (!m)
            continue;
        doc += u"\n{\"name\":\"";
        json_escape(doc, name_view(m->header.name));
        doc += u"\",\"color\":\"";
        SpectrumRecord* first = m->spectrum_count() > 0 ? m->spectra[0] : nullptr;
        if (first) {
            const Cell<16> cell(value_catalogue()[web_colour], ctx, nullptr, first);
            doc += cell.text;
        } else {
            doc += u"#000000";
        }
        doc += u"\"},";
    }
    if (doc.back() == u',')
        doc.pop_back();
    doc += u"\n]\n";
    return utf16_to_utf8(doc);
}

size_t colours_json(char* out, size_t capacity, std::span<Measurement* const> measurements,
                    const ColourConditions& cc)
{
    const std::string doc = colours_json(measurements, cc);
    if (capacity > 0)
        copy_out(doc, out, capacity);
    return doc.size();
}
