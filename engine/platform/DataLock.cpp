#include "engine/platform/DataLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

DataLock& DataLock::operator=(DataLock&& o) noexcept {
    if (this != &o) {
        Release();
        m_Fd = o.m_Fd;
        o.m_Fd = -1;
    }
    return *this;
}

void DataLock::Release() {
    if (m_Fd < 0) return;
    // Closing the descriptor drops the lock; the file stays for the next holder to reuse.
    ::close(m_Fd);
    m_Fd = -1;
}

#ifdef __EMSCRIPTEN__

// One page owns its storage (IndexedDB, copied into memory before the game starts), and the
// in-memory file system has no other process to lock against: nothing to do.
DataLock::Status DataLock::Take(const std::string&, std::string*) { return Status::Held; }

bool DataLock::TakeForRun(const std::string&, std::string*) { return true; }

#else

namespace {

std::string Kind(mode_t m) {
    if (S_ISDIR(m)) return "a directory";
    if (S_ISLNK(m)) return "a symbolic link";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
    return "not a regular file";
}

// The holder's process id as it wrote it, or 0 when the file holds none (yet).
long HolderPid(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    long pid = 0;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) {
        pid = pid * 10 + (buf[i] - '0');
        if (pid > 1L << 30) return 0;  // not a process id
    }
    return pid;
}

}  // namespace

DataLock::Status DataLock::Take(const std::string& dir, std::string* why) {
    Release();
    const std::string path = dir + "/" + FileName;
    // Whatever lies at the name is looked at before it is opened: a FIFO or a device must not be
    // opened at all (opening some devices does things), a symlink must not lead the game to
    // create or lock a file elsewhere.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (why) *why = "cannot be locked: " + path + " is " + Kind(st.st_mode) + ", not a regular file";
        return Status::Failed;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = "cannot be locked: cannot open " + path + ": " + std::strerror(errno);
        return Status::Failed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped between the look and the open
        if (why) *why = "cannot be locked: " + path + " is not a regular file";
        ::close(fd);
        return Status::Failed;
    }
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) {
            const long pid = HolderPid(fd);
            if (why) {
                *why = "is in use by another copy of the game";
                if (pid > 0) *why += " (process " + std::to_string(pid) + ")";
            }
            ::close(fd);
            return Status::InUse;
        }
        if (why) *why = "cannot be locked: " + path + ": " + std::strerror(e);
        ::close(fd);
        // No locks on this file system (some network and user-space ones): not the player's fault.
        return e == ENOLCK || e == EOPNOTSUPP || e == ENOTSUP || e == ENOSYS || e == EINVAL ? Status::Unsupported
                                                                                             : Status::Failed;
    }
    // The holder's id for a second copy's message. Only ever read while the lock is held by the
    // writer, so a stale id can show only in the instant between the lock and this write.
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, id.data(), id.size(), 0) < 0) {
        // The lock holds without the id; the message then names no process.
    }
    m_Fd = fd;
    return Status::Held;
}

bool DataLock::TakeForRun(const std::string& dir, std::string* why) {
    static DataLock s_Run;
    static std::string s_Dir;
    if (s_Run.Held() && s_Dir == dir) return true;
    DataLock lock;
    std::string reason;
    switch (lock.Take(dir, &reason)) {
        case Status::Held:
            s_Run = std::move(lock);
            s_Dir = dir;
            return true;
        case Status::Unsupported:
            Log::Warning("data directory ", dir, " ", reason, "; a second copy of the game on it would not be stopped");
            return true;
        case Status::InUse:
        case Status::Failed:
            break;
    }
    if (why) *why = reason;
    return false;
}

#endif

}  // namespace engine
