// One reader and one writer per exchange file format, all behind these two interfaces; the
// dispatchers of exchange_files.h choose them by the file's extension. Readers and writers use the
// process-wide collections and settings: call them on the user-interface thread only.
#pragma once

#include "measure/records.h"

#include <string>

class FormatReader {
public:
    virtual ~FormatReader() = default;
    // Reads the file at `path` into the collections: 0 on success, -1 on failure, after the
    // operator was told why (message box) and the log has the details. Measurements completed
    // before a failure stay in the collections.
    virtual int read(const std::string& path) = 0;
};

class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    // Writes `what` to `path`: one measurement, a list head (the standards or the samples), or
    // nullptr for everything. 1 on success; 0 on failure (logged), when the file at `path` is left
    // as it was: the new file replaces it only once it is completely written.
    virtual int write(const std::string& path, NodeHeader* what) = 0;
};
