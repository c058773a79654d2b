// What a library operation reports: success, or a code with a message a person can read. No
// operation throws past the library; none shows anything itself.
#pragma once

#include <optional>
#include <string>
#include <utility>

enum class LibraryError {
    None,
    BadLocation,    // the location text names no database this program opens
    Unreachable,    // the file cannot be opened or the server cannot be reached
    NotALibrary,    // the database is damaged or holds something else
    TooNew,         // made by a newer program: its schema is past what this one knows
    NotFound,       // no such standard or version
    BadData,        // a stored standard cannot be read back, or one to save is unfit (no name)
    BadQuery,       // a search without illuminant or observer, or with a colour that is no number
    Database,       // the database refused a statement (busy past the timeout, full disk...)
};

struct LibraryStatus {
    LibraryError code = LibraryError::None;
    std::string message;

    bool ok() const { return code == LibraryError::None; }
    static LibraryStatus failure(LibraryError code, std::string message) { return {code, std::move(message)}; }
};

// A value or the status that kept it from being made.
template <typename T>
struct LibraryResult {
    std::optional<T> value;
    LibraryStatus status;

    LibraryResult(T v) : value(std::move(v)) {}
    LibraryResult(LibraryStatus s) : status(std::move(s)) {}

    bool ok() const { return status.ok() && value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};
