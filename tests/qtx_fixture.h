// Helpers for the QTX and CSV tests: the CxF fixture's collections, host and log, reading QTX text
// from memory, and the shared folder of real files.
#pragma once

#include "cxf_fixture.h"

#include "exchange/qtx_reader.h"
#include "record_fixture.h"

#include <filesystem>
#include <string>
#include <string_view>

class QtxTest : public CxfTest {
protected:
    // 0, or -1 with the failure in read_result_.
    int read_qtx(std::string_view text)
    {
        read_result_ = QtxReader(collections()).read_bytes(text, "test.qtx");
        return read_result_.ok() ? 0 : -1;
    }

    // The message boxes' texts so far.
    std::vector<std::string> box_texts() const
    {
        std::vector<std::string> out;
        for (const HostCall& c : host_.boxes())
            out.push_back(c.text);
        return out;
    }
};

// The folder of exchange files written by other software, or empty when it is not there.
inline std::filesystem::path shared_exchange_dir()
{
    const std::filesystem::path p = std::filesystem::path(TINTRACK_SHARED_DIR) / "data/exchange";
    return std::filesystem::is_directory(p) ? p : std::filesystem::path();
}
