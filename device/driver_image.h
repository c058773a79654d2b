// A driver file read once into a sealed in-memory file. The signature check reads that copy and
// the loader maps that same copy (through /proc/self/fd/N), so the code that runs is the code that
// was checked, even when the file at the path is replaced or rewritten in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class DriverImage {
public:
    DriverImage() = default;
    ~DriverImage();
    DriverImage(DriverImage&& other) noexcept;
    DriverImage& operator=(DriverImage&& other) noexcept;
    DriverImage(const DriverImage&) = delete;
    DriverImage& operator=(const DriverImage&) = delete;

    // Reads the regular file at `path` (never waiting on a named pipe) into the copy: 0, or errno
    // (EISDIR for anything but a regular file, EFBIG beyond any driver's size).
    int read(const std::string& path);
    // The bytes read; empty before a successful read and after release_bytes().
    std::span<const uint8_t> bytes() const;
    // Lets go of the bytes' mapping once they are checked; the copy itself stays for the loader.
    void release_bytes();
    // The name the loader opens the copy by ("/proc/self/fd/N"), chosen so that no module loaded
    // earlier holds it: the loader hands out an already loaded module again for a name it knows.
    // Empty before a successful read. The copy stays open (and its name taken) while this lives.
    std::string loader_name();

private:
    void reset();

    int fd_ = -1;  // the sealed copy (or, where memory files are refused, the file itself)
    void* data_ = nullptr;
    size_t size_ = 0;
};
