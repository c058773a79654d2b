// Single instance: the first running copy holds an advisory lock on a file named "Tintrack" in
// the runtime folder; a later copy asks the operator whether to run anyway.
#pragma once

#include <optional>
#include <string>

class HostServices;

// Owner of the instance lock; released when destroyed.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { release(); }

    // Takes the lock on "<folder>/Tintrack". Returns false only when another instance holds it;
    // when the lock file cannot be opened there is nothing to detect and true is returned unheld.
    bool acquire(const std::string& folder);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

// The start-up rule: take the lock in runtime_folder(); when another copy holds it, ask
// "Прграмма уже запущена, запустить ещё одну копию?" (OK/Cancel, caption "Tintrack").
// Returns the exit code 0 when the operator refuses; nothing when the program goes on
// (with `lock` held only if this is the first copy).
std::optional<int> single_instance_check(InstanceLock& lock, HostServices& h);
