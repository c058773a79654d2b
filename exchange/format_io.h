// One reader and one writer per exchange file format, all behind these two interfaces; the
// dispatchers of exchange_files.h choose them by the file's extension. A reader fills the
// collections it was made for, a writer writes the collections it is given; both return a Result
// and show nothing: the caller decides how the operator hears of it. User-interface thread only.
#pragma once

#include "base/result.h"
#include "colour/colour_conditions.h"
#include "measure/record_fwd.h"

#include <string>

class Collections;

// What an operation that worked still has for the operator: a warning about what a written file
// leaves out (a message box with its caption), or a line for the status bar about what a read
// brought. Empty parts say nothing.
struct ExchangeNotice {
    std::string warning;
    std::string warning_caption;
    std::string status;
};

class FormatReader {
public:
    virtual ~FormatReader() = default;
    // Reads the whole file at `path` and keeps what it holds, changing nothing else: success, or
    // the failure with the text, caption and place the operator is to be shown (the log has the
    // details). A file that holds nothing the program can take is a failure too.
    virtual Result load(const std::string& path) = 0;
    // Hands what the last successful load kept to the collections, once. A caller that replaces
    // the document clears the lists between load and commit, so that a failed load leaves them.
    virtual void commit() = 0;
    // What the last commit has for the operator; nothing by default.
    virtual ExchangeNotice notice() const { return {}; }
    // load, then commit on success; a failure leaves the collections as they were.
    Result read(const std::string& path)
    {
        Result r = load(path);
        if (r.ok())
            commit();
        return r;
    }
};

class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    // Writes `what` of `from` to `path`: one measurement, a list head (the standards or the
    // samples), or nullptr for everything; colour values, where the format holds them, under
    // `conditions`. A failure (logged) leaves the file at `path` as it was: the new file replaces
    // it only once it is completely written.
    virtual Result write(const Collections& from, const ColourConditions& conditions, const std::string& path,
                         NodeHeader* what) = 0;
    // What the last successful write has for the operator; nothing by default.
    virtual ExchangeNotice notice() const { return {}; }
};
