// The automatic backup of the samples: "<data folder>/backup/<local time>.cxf", a CxF version 2
// file of the samples list. The backup made since the program started is replaced by the next
// one; the backup made at exit or before "New" stays for good.
#pragma once

#include "colour/colour_conditions.h"

#include <chrono>
#include <functional>
#include <string>

struct NodeHeader;
class Collections;

// Writes the samples of `from` (their list head) as a CxF version 2 file at `path`, colour values
// under `conditions`, through a temporary file renamed over the target when complete: 1 written,
// 0 not (the old file then stays).
using SamplesWriter = int (*)(const Collections& from, const ColourConditions& conditions, const std::string& path,
                              NodeHeader* samples);

// The CxF version 2 writer (cxf2_save with the options of the conditions given).
SamplesWriter cxf_samples_writer();

// The time a backup is named after. A calendar time, so the system clock (not the steady one).
using BackupClock = std::function<std::chrono::system_clock::time_point()>;

class SamplesBackup {
public:
    // Backs up the samples of `collections` with their colour values under what `conditions`
    // gives; `writer` null: cxf_samples_writer(); `data_folder` empty: data_folder(); `clock`
    // empty: the system clock.
    SamplesBackup(Collections& collections, std::function<ColourConditions()> conditions, SamplesWriter writer = nullptr,
                  std::string data_folder = {}, BackupClock clock = {});

    // Backs up the samples when the document is modified; the modified flag stays as it is. The
    // new file is complete before the previous backup of this run is deleted, so a failed or
    // interrupted backup leaves the previous one whole. With `final` (exit, "New") the file's name
    // is forgotten so that it stays. False when nothing needed writing or the write failed (logged).
    bool run(bool final);

    // The backup this run would replace next, or empty.
    const std::string& last_file() const { return last_file_; }

    // The file name for a local time: "%Y-%m-%d_%H-%M-%S.cxf" in "<data folder>/backup"; a backup
    // that would overwrite another than the one it replaces is written as "..._2.cxf" and so on.
    std::string file_for(long long unix_time) const;

private:
    std::string free_name(const std::string& file) const;

    Collections& collections_;
    std::function<ColourConditions()> conditions_;
    SamplesWriter writer_;
    std::string folder_;
    BackupClock clock_;
    std::string last_file_;
};
