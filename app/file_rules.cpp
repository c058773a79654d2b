#include "app/file_rules.h"

#include "base/text_catalogue.h"
#include "exchange/cxf_vocabulary.h"
#include "exchange/exchange_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

// The formats the open dialog offers one by one, after the filter of all of them.
constexpr std::array<FileFilter, 5> kReadFormats{{
    {"Color eXchange Format (CXF) files", "*.cxf"},
    {"ColorECSpert files", "*.exp"},
    {"Datacolor QTX files", "*.qtx"},
    {"Recipe data files", "*.recipe"},
    {"CGATS files (ArgyllCMS and others)", "*.ti3;*.cgats;*.txt"},
}};

// Every pattern of the formats above, in their order.
const std::string& readable_patterns()
{
    static const std::string patterns = [] {
        std::string out;
        for (const FileFilter& f : kReadFormats) {
            if (!out.empty())
                out += ';';
            out += f.pattern;
        }
        return out;
    }();
    return patterns;
}

constexpr std::array<FileFilter, 5> kSaveFilters{{
    {"Color eXchange Format v2 (CXF) files", "*.cxf"},
    {"Color eXchange Format v3 (CXF) files", "*.cxf"},
    {"CSV file (for ColorECSpert)", "*.csv"},
    {"Datacolor QTX files", "*.qtx"},
    {"CGATS for ArgyllCMS (TI3) files", "*.ti3"},
}};

constexpr std::string_view kSavedExtensions[] = {"cxf", "csv", "qtx", "profile", "ti3", "cgats"};

} // namespace

std::vector<FileFilter> open_filters()
{
    std::vector<FileFilter> filters{{text("FileDialogAllReadable"), readable_patterns()}};
    filters.insert(filters.end(), kReadFormats.begin(), kReadFormats.end());
    filters.push_back({"All files", "*.*"});
    return filters;
}
std::span<const FileFilter> save_filters() { return kSaveFilters; }
FileFilter results_filter() { return {"Text file", "*.txt"}; }
FileFilter results_table_filter() { return {"Results table for spreadsheets (CSV)", "*.csv"}; }

SaveTarget save_target(std::string_view typed, int filter)
{
    if (filter < 1 || filter > static_cast<int>(kSaveFilters.size()))
        filter = 1;
    const std::string ext = exchange_extension(typed);
    if (std::find(std::begin(kSavedExtensions), std::end(kSavedExtensions), ext) != std::end(kSavedExtensions))
        return {std::string(typed), filter};
    // A name without one of those extensions ("lot.7") keeps its dots and gets the filter's.
    const std::string_view pattern = kSaveFilters[static_cast<size_t>(filter - 1)].pattern;
    return {std::string(typed) + std::string(pattern.substr(1)), filter};
}

int document_save_filter(const std::string& path)
{
    const std::string ext = exchange_extension(path);
    int filter = 0;
    if (ext == "cxf") {
        // The version is the namespace the file declares, near its start.
        std::ifstream in(path, std::ios::binary);
        std::string head(65536, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(in.gcount()));
        filter = static_cast<int>(head.find(kCxf3Namespace) != std::string::npos ? SaveFilter::Cxf3 : SaveFilter::Cxf2);
    } else {
        for (size_t i = 0; i < kSaveFilters.size() && filter == 0; ++i)
            if (kSaveFilters[i].pattern.substr(2) == ext)
                filter = static_cast<int>(i) + 1;
        if (filter == 0)
            filter = 1;  // CGATS under ".cgats": its writer does not depend on the filter
    }
    return exchange_reads_extension(ext) && exchange_writer(ext, filter) ? filter : 0;
}

std::string proposed_save_name(std::string_view document, std::string_view folder)
{
    std::string_view name = document;
    if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
        name = name.substr(slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    if (name.empty())
        name = "Untitled";
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/')
        out += '/';
    return out + std::string(name);
}

std::string folder_of(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::vector<std::string> files_with_suffix(const std::string& folder, std::string_view suffix)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
