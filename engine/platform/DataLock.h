#pragma once
// DataLock: one game per data directory.
//
// Two copies of the game on one directory would each load the save, play, and write it back: the
// last to write wins and the other's progress is gone without a word. A run therefore holds an
// advisory lock (flock, exclusive, never waiting) on a lock file in its data directory. The kernel
// drops the lock when the holder's descriptor closes, which includes every way a process dies, so
// a killed or crashed game never leaves a stale lock behind; the lock file itself may stay.
//
//   std::string why;
//   if (!DataLock::TakeForRun(dir, &why)) { print "data directory <dir> <why>"; exit 2; }
//
// The lock file holds the holder's process id (for the message a second copy prints). Its name
// starts with a dot, so a recording, which carries the directory's plain files, leaves it out.
//
// In the browser there is nothing to lock against: one page owns its storage, and the file
// system there has no locks of its own. Take always succeeds there and holds nothing.
#include <string>

namespace engine {

class DataLock {
public:
    static constexpr const char* FileName = ".buzzcut.lock";

    enum class Status {
        Held,         // this object holds the directory
        InUse,        // another holder has it (another process, or another DataLock here)
        Unsupported,  // the file system cannot lock: nothing is held, the caller may go on
        Failed,       // the lock file cannot be made or opened (a directory, FIFO, symlink there)
    };

    DataLock() = default;
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;
    DataLock(DataLock&& o) noexcept : m_Fd(o.m_Fd) { o.m_Fd = -1; }
    DataLock& operator=(DataLock&& o) noexcept;
    ~DataLock() { Release(); }

    // Tries once to take `dir`'s lock; never waits. `why` (not for Held) is a phrase that follows
    // "data directory <dir>": "is in use by another copy of the game (process 123)", or "cannot
    // be locked: ...". The directory must exist.
    Status Take(const std::string& dir, std::string* why = nullptr);
    bool Held() const { return m_Fd >= 0; }
    void Release();

    // The run's lock on its data directory, held until the process ends. True when the run may
    // go on: the lock is held (taking it again for the same directory is a no-op), or the file
    // system cannot lock (logged as a warning). False when another copy holds it or the lock
    // file is unusable, with the phrase in `why`.
    static bool TakeForRun(const std::string& dir, std::string* why = nullptr);

private:
    int m_Fd = -1;
};

}  // namespace engine
