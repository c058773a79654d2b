#include "base/cgats_table.h"

#include "base/text_scan.h"

#include <algorithm>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Splits one line into tokens; false when a quote is left open.
bool tokenize(std::string_view line, std::vector<std::string_view>& tokens)
{
    tokens.clear();
    size_t i = 0;
    for (;;) {
        skip_blanks(line, i);
        if (i >= line.size() || line[i] == '#')
            return true;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            tokens.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !is_blank(line[end]) && line[end] != '"' && line[end] != '#')
            ++end;
        tokens.push_back(line.substr(i, end - i));
        i = end;
    }
}

// The next line of `text` from `pos` (without its line end); false at the end.
bool next_line(std::string_view text, size_t& pos, std::string_view& line)
{
    if (pos >= text.size())
        return false;
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
        line = text.substr(pos);
        pos = text.size();
        return true;
    }
    line = text.substr(pos, end - pos);
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
        ++pos;
    return true;
}

long whole_number(std::string_view s)
{
    long v = 0;
    if (s.empty())
        return -1;
    for (const char c : s) {
        if (c < '0' || c > '9' || v > 100000000)
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

enum class State { Start, Header, Format, Data };

} // namespace

std::string_view CgatsTable::keyword(std::string_view name, std::string_view fallback) const
{
    for (auto it = keywords.rbegin(); it != keywords.rend(); ++it)
        if (it->first == name)
            return it->second;
    return fallback;
}

bool CgatsTable::has_keyword(std::string_view name) const
{
    return std::any_of(keywords.begin(), keywords.end(), [&](const auto& k) { return k.first == name; });
}

int CgatsTable::field_index(std::string_view name) const
{
    const auto it = std::find(fields.begin(), fields.end(), name);
    return it == fields.end() ? -1 : static_cast<int>(it - fields.begin());
}

CgatsParse cgats_parse(std::string_view text)
{
    CgatsParse out;
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    auto fail = [&](CgatsError e, int line, std::string message) {
        out.error = e;
        out.error_line = line;
        out.message = std::move(message);
        return out;
    };

    State state = State::Start;
    CgatsTable table;
    std::vector<std::string_view> tokens;
    size_t total_cells = 0;
    int set_line = 0;  // line where the set being filled began
    int number = 0;
    size_t pos = 0;
    std::string_view line;
    // Field names of the line from token `first` on, up to END_DATA_FORMAT.
    auto take_fields = [&](size_t first) {
        for (size_t i = first; i < tokens.size(); ++i) {
            if (tokens[i] == "END_DATA_FORMAT") {
                state = State::Header;
                return;
            }
            table.fields.push_back(tokens[i]);
        }
    };
    while (next_line(text, pos, line)) {
        ++number;
        if (!tokenize(line, tokens))
            return fail(CgatsError::BadQuote, number, "a quoted text without its closing quote");
        if (tokens.empty())
            continue;
        switch (state) {
        case State::Start:
            table = CgatsTable{};
            table.file_type = tokens[0];
            state = State::Header;
            break;
        case State::Header:
            if (tokens[0] == "BEGIN_DATA_FORMAT") {
                state = State::Format;
                take_fields(1);
            } else if (tokens[0] == "BEGIN_DATA") {
                if (table.fields.empty())
                    return fail(CgatsError::NoFields, number, "BEGIN_DATA before the field names (BEGIN_DATA_FORMAT)");
                table.data_line = number;
                state = State::Data;
            } else if (tokens[0] != "KEYWORD") {  // a declaration: the keyword's value line follows
                std::string_view value = tokens.size() > 1 ? tokens[1] : std::string_view();
                // An unquoted value of several words is kept whole, as far as the line's last token.
                if (tokens.size() > 2)
                    value = std::string_view(tokens[1].data(),
                                             static_cast<size_t>(tokens.back().data() + tokens.back().size() - tokens[1].data()));
                if (tokens[0] == "NUMBER_OF_SETS")
                    table.declared_sets = whole_number(value);
                table.keywords.emplace_back(tokens[0], value);
            }
            break;
        case State::Format:
            take_fields(0);
            break;
        case State::Data:
            for (const std::string_view t : tokens) {
                if (t == "END_DATA") {
                    if (table.cells.size() % table.fields.size() != 0)
                        return fail(CgatsError::IncompleteSet, set_line,
                                    "set " + std::to_string(table.sets() + 1) + " has " +
                                        std::to_string(table.cells.size() % table.fields.size()) + " of " +
                                        std::to_string(table.fields.size()) + " values");
                    out.tables.push_back(std::move(table));
                    table = CgatsTable{};
                    state = State::Start;
                    break;
                }
                if (++total_cells > kCgatsMaxCells)
                    return fail(CgatsError::TooLarge, number,
                                "more than " + std::to_string(kCgatsMaxCells) + " values in the file");
                if (table.cells.size() % table.fields.size() == 0)
                    set_line = number;
                table.cells.push_back(t);
            }
            break;
        }
    }
    if (state == State::Data || state == State::Format)
        return fail(CgatsError::NoEndData, number,
                    state == State::Data ? "the file ends before END_DATA" : "the file ends before END_DATA_FORMAT");
    if (out.tables.empty()) {
        if (state == State::Start)
            return fail(CgatsError::NoHeader, number, "no CGATS file-type line");
        return fail(CgatsError::NoData, number, "no table of data (BEGIN_DATA ... END_DATA)");
    }
    return out;
}

bool cgats_has_header(std::string_view text)
{
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    std::string_view line;
    // Only the first few lines: a file of other text is not searched through.
    for (int n = 0; n < 64 && next_line(text, pos, line); ++n) {
        if (!tokenize(line, tokens))
            return false;
        if (tokens.empty())
            continue;
        const std::string_view w = tokens[0];
        return w.starts_with("CGATS") || w.starts_with("IT8.") || w == "CTI1" || w == "CTI2" || w == "CTI3" ||
               w == "CAL" || w == "SPECT";
    }
    return false;
}
