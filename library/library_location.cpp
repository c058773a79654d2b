#include "library/library_location.h"

#include "base/paths.h"

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

LibraryResult<LibraryLocation> library_location_parse(std::string_view text)
{
    if (text.empty())
        return LibraryStatus::failure(LibraryError::BadLocation, "no library location given");
    if (starts_with_ignoring_case(text, "postgresql://") || starts_with_ignoring_case(text, "postgres://"))
        return LibraryLocation{LibraryBackend::Postgres, std::string(text)};
    if (starts_with_ignoring_case(text, "sqlite:")) {
        std::string_view path = text.substr(7);
        if (path.empty())
            return LibraryStatus::failure(LibraryError::BadLocation, "\"sqlite:\" names no file");
        return LibraryLocation{LibraryBackend::Sqlite, std::string(path)};
    }
    // Any other scheme ("mysql://...") is refused rather than taken for a file of that name.
    const size_t scheme = text.find("://");
    if (scheme != std::string_view::npos && text.find('/') == scheme + 1)
        return LibraryStatus::failure(LibraryError::BadLocation,
                                      "unknown library location \"" + std::string(text.substr(0, scheme)) +
                                          "://\"; give a file, sqlite:FILE or postgresql://...");
    return LibraryLocation{LibraryBackend::Sqlite, std::string(text)};
}

LibraryLocation library_location_default()
{
    return {LibraryBackend::Sqlite, data_folder() + "/library.sqlite"};
}

std::string library_location_text(const LibraryLocation& location)
{
    if (location.backend == LibraryBackend::Sqlite)
        return location.target;
    // postgresql://user:password@host/...: the password stays out of messages.
    std::string text = location.target;
    const size_t authority = text.find("://") + 3;
    const size_t at = text.find('@', authority);
    const size_t slash = text.find('/', authority);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = text.find(':', authority);
        if (colon != std::string::npos && colon < at)
            text.replace(colon + 1, at - colon - 1, "***");
    }
    return text;
}
