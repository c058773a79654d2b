// One reader and one writer per exchange file format, all behind these two interfaces; the
// dispatchers of exchange_files.h choose them by the file's extension. Readers and writers use the
// process-wide collections and settings: call them on the user-interface thread only.
#pragma once

#include "measure/record_fwd.h"

#include <string>

class FormatReader {
public:
    virtual ~FormatReader() = default;
    // Reads the whole file at `path` and keeps what it holds, changing nothing else: 0 on success;
    // -1 on failure, after the operator was told why (message box) and the log has the details. A
    // file that holds nothing the program can take is a failure too.
    virtual int load(const std::string& path) = 0;
    // Hands what the last successful load kept to the collections, once. A caller that replaces
    // the document clears the lists between load and commit, so that a failed load leaves them.
    virtual void commit() = 0;
    // load, then commit on success: 0, or -1 with the collections as they were.
    int read(const std::string& path)
    {
        if (load(path) != 0)
            return -1;
        commit();
        return 0;
    }
};

class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    // Writes `what` to `path`: one measurement, a list head (the standards or the samples), or
    // nullptr for everything. 1 on success; 0 on failure (logged), when the file at `path` is left
    // as it was: the new file replaces it only once it is completely written.
    virtual int write(const std::string& path, NodeHeader* what) = 0;
};
