#pragma once
// What a hostile data directory can hold where the game expects a small file of its own, each
// made at a path, with a phrase the refusal's reason must contain. The save, preferences and
// file tests share the table; each adds the damaged documents of its own kind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

struct HostileFile {
    const char* Name;
    bool (*Make)(const std::string& path);  // false when it could not be made
    const char* Why;
};

inline bool MakeSparseFile(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, size) == 0;  // no blocks: its size alone must refuse it
    ::close(fd);
    return ok;
}

inline const std::vector<HostileFile>& HostileFiles() {
    static const std::vector<HostileFile> kinds = {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "a FIFO"},
        {"a symlink to /dev/zero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }, "a character device"},
        {"a symlink to /dev/urandom", [](const std::string& p) { return ::symlink("/dev/urandom", p.c_str()) == 0; },
         "a character device"},
        {"a sparse 5 GiB file", [](const std::string& p) { return MakeSparseFile(p, 5LL << 30); }, "too large"},
    };
    return kinds;
}

}  // namespace testsupport
