#include "app/single_instance.h"

#include "base/host_services.h"
#include "base/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

bool InstanceLock::acquire(const std::string& folder)
{
    release();
    // The runtime folder may be the data folder, which is created only later at start-up.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/Tintrack";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return !busy;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing the last descriptor drops the flock
    fd_ = -1;
}

std::optional<int> single_instance_check(InstanceLock& lock, HostServices& h)
{
    if (lock.acquire(runtime_folder()))
        return std::nullopt;
    const MessageAnswer answer = h.message_box("Прграмма уже запущена, запустить ещё одну копию?",
                                               "Tintrack", MessageIcon::None,
                                               MessageButtons::OkCancel);
    if (answer != MessageAnswer::Ok)
        return 0;
    return std::nullopt;
}
