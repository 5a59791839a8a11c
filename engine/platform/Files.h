#pragma once
// The persistent data directory and whole-file I/O.
//
// Writes go to a temporary file of their own (the target's name, ".tmp-", the writer's process id
// and a counter), which is flushed to the disk and then renamed over the target; the directory is
// flushed after the rename. A crash, a power cut or a second running copy of the game writing the
// same file therefore never leaves a half-written or empty file: readers see the old content or
// the new one. Temporary files left by a writer that died are removed by RemoveStaleTemporaries.
//
// Every failure says why, in the system's own words (strerror / error_code messages).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RunContext.h"

namespace engine {

class Files {
public:
    // $XDG_DATA_HOME/<name> (when it is an absolute path), else $HOME/.local/share/<name>, else
    // (HOME unset) the user's home directory from the user database + /.local/share/<name>,
    // else ./<name>-data; unless overridden (--data-dir). <name> is SetApplicationName's.
    static std::string DataDirectory();
    static void SetDataDirectory(std::string dir) { Run().Files.Override = std::move(dir); }
    // The folder's name under the user's data home, given by the front end before the data
    // directory is first asked for. The engine has no name of its own to guess with: while none
    // is given (and no directory is set), DataDirectory() is empty, which every directory check
    // refuses, so nothing is ever written into the data home itself.
    static void SetApplicationName(std::string name) { Run().Files.AppName = std::move(name); }
    // Creates the directory (and parents); false with a reason when it cannot be made, examined
    // or written. Never throws.
    static bool EnsureWritableDirectory(const std::string& dir, std::string* why = nullptr);
    // The same checks without creating anything: true when the directory exists and is writable,
    // or could be created (every existing part of the path is a directory, the deepest one
    // writable, every name short enough).
    static bool CheckDirectoryUsable(const std::string& dir, std::string* why = nullptr);
    static std::string PathIn(const std::string& name) { return DataDirectory() + "/" + name; }

    // Reads a whole file. Only a regular file is read: a FIFO, a device, a socket or a directory
    // (directly or through a symlink) is refused before a byte is read, so a hostile path can
    // neither block the game (the open itself is non-blocking) nor feed it without end. A file
    // larger than `maxBytes` is refused unread, and one that grows past it while being read is
    // refused too. Each kind of file passes the cap it can plausibly need (the kLimit constants).
    static std::optional<std::string> Read(const std::string& path, size_t maxBytes, std::string* why = nullptr);
    // Caps for the kinds of file the game reads. A save or preferences file of the real game is
    // a few KB; a recording holds those plus its input lines; a script is typed by hand.
    static constexpr size_t kSmallDocumentLimit = 512 * 1024;   // save, preferences
    static constexpr size_t kScriptLimit = 64 * 1024 * 1024;    // --input, --replay
    // Opens `path` for appending, creating it when missing; refuses (-1, reason in `why`)
    // anything but a regular file, without blocking on a FIFO. The descriptor is blocking again.
    static int OpenAppend(const std::string& path, std::string* why = nullptr);
    // True when nothing is at `path`, or a regular file is; a symlink, device, FIFO, socket or
    // directory there is refused with the reason. For outputs the game replaces by rename: a
    // rename over a symlink or a device would silently replace it.
    static bool ReplaceableFile(const std::string& path, std::string* why = nullptr);
    static bool WriteAtomic(const std::string& path, const std::string& data, std::string* why = nullptr);
    // A new or renamed entry of `dir` reaches the disk only when the directory itself is synced.
    // File systems that cannot sync a directory say EINVAL; the entry is there anyway.
    static void SyncDirectory(const std::string& dir);
    static bool Exists(const std::string& path);
    static bool Remove(const std::string& path);

    // Removes the temporary files of `path` whose writer is no longer running (or that are older
    // than any write could take), and the fixed-name "<path>.tmp" of earlier versions. Returns how
    // many were removed.
    static int RemoveStaleTemporaries(const std::string& path);

    // Keeps the file at `path` aside under a name of its own, "<path>.unreadable-<UTC time>-<n>"
    // (n counts up within a second, six digits),
    // byte for byte, and leaves `path` where it is. The copy is a hard link when the file system
    // allows it (nothing to write, so a full disk cannot stop it), else a written copy of
    // `content` (the bytes read from `path`; none when it could not be read). Only the newest
    // `keep` copies of `path` are kept. A file already kept (same file, or same bytes) is not
    // copied again. Returns the copy's path, or nothing with the reason in `why`.
    static std::optional<std::string> KeepAside(const std::string& path, const std::optional<std::string>& content,
                                                std::string* why = nullptr, int keep = kKeptAsideLimit);
    // The kept-aside copies of `path`, oldest first.
    static std::vector<std::string> KeptAside(const std::string& path);
    static constexpr int kKeptAsideLimit = 5;

    // Called after every write or removal that changed the data on disk. The browser keeps
    // files in memory, and its front end copies them to lasting storage from here.
    static void SetChangeListener(void (*listener)()) { Run().Files.Changed = listener; }
    // For writers of their own (the analytics outbox appends through its own descriptor).
    static void NotifyChanged() { Changed(); }

private:
    static void Changed() { if (Run().Files.Changed) Run().Files.Changed(); }
};

}  // namespace engine
