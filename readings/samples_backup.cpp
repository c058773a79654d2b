#include "readings/samples_backup.h"

#include "base/log.h"
#include "base/paths.h"
#include "collections/collections.h"
#include "exchange/cxf2_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

SamplesWriter cxf_samples_writer()
{
    return [](const Collections& from, const ColourConditions& conditions, const std::string& path,
              NodeHeader* samples) {
        return cxf2_save(from, path, samples, cxf_write_options(conditions)).ok() ? 1 : 0;
    };
}

SamplesBackup::SamplesBackup(Collections& collections, std::function<ColourConditions()> conditions,
                             SamplesWriter writer, std::string data_folder, BackupClock clock)
    : collections_(collections), conditions_(std::move(conditions)), writer_(writer ? writer : cxf_samples_writer()),
      folder_((data_folder.empty() ? ::data_folder() : data_folder) + "/backup"),
      clock_(clock ? std::move(clock) : BackupClock([] { return std::chrono::system_clock::now(); }))
{
}

std::string SamplesBackup::file_for(long long unix_time) const
{
    const std::time_t t = static_cast<std::time_t>(unix_time);
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local);
    return folder_ + "/" + name + ".cxf";
}

// Two backups within one second share a name. Only the one this run would replace anyway may be
// overwritten; a kept backup (exit, "New") or another run's file gets a numbered neighbour instead.
std::string SamplesBackup::free_name(const std::string& file) const
{
    std::string candidate = file;
    const std::string stem = file.substr(0, file.size() - 4);  // without ".cxf"
    for (int n = 2; candidate != last_file_ && ::access(candidate.c_str(), F_OK) == 0; ++n)
        candidate = stem + "_" + std::to_string(n) + ".cxf";
    return candidate;
}

bool SamplesBackup::run(bool final)
{
    Collections& c = collections_;
    if (!c.modified())
        return false;
    const std::string parent = folder_.substr(0, folder_.rfind('/'));
    if (!parent.empty())
        ::mkdir(parent.c_str(), 0700);  // the data folder, when start-up has not made it
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        log_printf("main: Backup folder '%s' cannot be made: %s\n", folder_.c_str(), std::strerror(errno));
        return false;
    }
    const std::string file = free_name(file_for(static_cast<long long>(std::chrono::system_clock::to_time_t(clock_()))));
    if (writer_(c, conditions_(), file, const_cast<NodeHeader*>(&c.samples_root())) != 1) {
        log_printf("main: Backup '%s' not written\n", file.c_str());
        return false;
    }
    // The new backup is whole; only now does the one it replaces go.
    if (!last_file_.empty() && last_file_ != file && std::remove(last_file_.c_str()) != 0 && errno != ENOENT)
        log_printf("main: Previous backup '%s' not deleted: %s\n", last_file_.c_str(), std::strerror(errno));
    // The document stays modified: a backup is no save, and New or Open must still ask.
    last_file_ = final ? std::string() : file;
    return true;
}
