#include "engine/platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Errno(int e = errno) { return std::strerror(e); }

// A name longer than the file system allows is refused by every call with a bare "File name too
// long"; saying which part and how long reads better.
constexpr size_t kNameMax = NAME_MAX;
constexpr size_t kPathMax = PATH_MAX - 1;

bool NamesFit(const fs::path& p, std::string* why) {
    const std::string s = p.string();
    if (s.size() > kPathMax) {
        if (why) *why = "the path is too long (" + std::to_string(s.size()) + " characters, at most " + std::to_string(kPathMax) + ")";
        return false;
    }
    for (const fs::path& part : p) {
        const std::string n = part.string();
        if (n.size() > kNameMax) {
            if (why) *why = "the name '" + n.substr(0, 24) + "...' is too long (" + std::to_string(n.size()) + " characters, at most " +
                            std::to_string(kNameMax) + ")";
            return false;
        }
    }
    return true;
}

fs::path ParentOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::atomic<unsigned long long> s_TempCounter{0};

std::string TempPrefix(const std::string& path) { return fs::path(path).filename().string() + ".tmp"; }
std::string AsidePrefix(const std::string& path) { return fs::path(path).filename().string() + ".unreadable-"; }

std::string UtcStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

}  // namespace

void Files::SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string Files::DataDirectory() {
    if (!Run().Files.Override.empty()) return Run().Files.Override;
    if (Run().Files.AppName.empty()) return {};
    // Relative values of XDG_DATA_HOME are to be ignored: they would name a different folder
    // from every working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/" + Run().Files.AppName;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/" + Run().Files.AppName;
    // No HOME (a service, a bare container): the user's home from the user database, so the
    // save does not move with the directory the game happens to be started from.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::string(pw->pw_dir) + "/.local/share/" + Run().Files.AppName;
    return "./" + Run().Files.AppName + "-data";
}

bool Files::CheckDirectoryUsable(const std::string& dir, std::string* why) {
    if (dir.empty()) {
        if (why) *why = "the path is empty";
        return false;
    }
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    if (ec) {
        if (why) *why = "cannot make the path absolute: " + ec.message();
        return false;
    }
    p = p.lexically_normal();
    if (!NamesFit(p, why)) return false;
    // Walk down from the root: every part that exists must be a directory we can examine; the
    // first missing part and everything below it will be created inside the deepest existing one.
    fs::path sofar;
    fs::path deepest;
    for (const fs::path& part : p) {
        if (part.empty()) continue;
        sofar /= part;
        const fs::file_status st = fs::status(sofar, ec);
        if (st.type() == fs::file_type::not_found) break;
        if (ec) {
            if (why) *why = "cannot examine " + sofar.string() + ": " + ec.message();
            return false;
        }
        if (st.type() != fs::file_type::directory) {
            if (why) *why = sofar.string() + " is not a directory";
            return false;
        }
        deepest = sofar;
    }
    if (deepest.empty()) deepest = "/";
    auto refuse = [&](int e) {
        if (why) *why = (deepest == p ? std::string("not writable: ") : "cannot create folders in " + deepest.string() + ": ") + Errno(e);
        return false;
    };
    if (::access(deepest.c_str(), W_OK | X_OK) != 0) return refuse(errno);
    // Permission bits are not the whole story (root passes every access test, and /proc or a
    // read-only mount still refuse): make and remove a folder there to be sure.
    std::string probe = (deepest / ".buzzcut-probe-XXXXXX").string();
    if (!::mkdtemp(probe.data())) return refuse(errno);
    ::rmdir(probe.c_str());
    return true;
}

bool Files::EnsureWritableDirectory(const std::string& dir, std::string* why) {
    if (!CheckDirectoryUsable(dir, why)) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::file_status st = fs::status(dir, ec);
    if (ec) {
        if (why) *why = ec.message();
        return false;
    }
    if (st.type() != fs::file_type::directory) {
        if (why) *why = "not a directory";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        const int e = errno;
        if (why) *why = "not writable: " + Errno(e);
        return false;
    }
    return true;
}

namespace {

const char* KindOf(mode_t m) {
    if (S_ISDIR(m)) return "a directory";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}

// O_NONBLOCK so that opening a FIFO with no writer returns at once; once the descriptor is known
// to be a regular file the flag is cleared again (it means nothing to regular files anyway, but
// the descriptor may be handed on).
int OpenRegular(const std::string& path, int flags, mode_t mode, struct stat& st, std::string* why) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        const int e = errno;
        // A FIFO opened for writing with no reader fails (ENXIO) rather than blocking; name it.
        if (e == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            if (why) *why = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
        } else if (why) {
            *why = Errno(e);
        }
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        if (why) *why = Errno();
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why) *why = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

std::string TooLarge(unsigned long long size, size_t cap) {
    return "it is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(cap) + ")";
}

}  // namespace

std::optional<std::string> Files::Read(const std::string& path, size_t maxBytes, std::string* why) {
    struct stat st {};
    const int fd = OpenRegular(path, O_RDONLY, 0, st, why);
    if (fd < 0) return std::nullopt;
    // A sparse or huge file is refused by its size before anything is allocated.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        if (why) *why = TooLarge(static_cast<unsigned long long>(st.st_size), maxBytes);
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (why) *why = Errno();
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may be growing under us (another writer, a log): past the cap it is refused.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            if (why) *why = TooLarge(out.size() + static_cast<size_t>(n), maxBytes);
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

int Files::OpenAppend(const std::string& path, std::string* why) {
    struct stat st {};
    return OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, 0644, st, why);
}

bool Files::ReplaceableFile(const std::string& path, std::string* why) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        if (why) *why = "cannot be examined: " + Errno();
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        if (why) *why = "it is a symbolic link; the game writes only regular files";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why) *why = std::string("it is ") + KindOf(st.st_mode) + "; the game writes only regular files";
        return false;
    }
    return true;
}

bool Files::WriteAtomic(const std::string& path, const std::string& data, std::string* why) {
    std::error_code ec;
    const fs::path p(path);
    const fs::path dir = ParentOf(p);
    if (p.has_parent_path()) fs::create_directories(dir, ec);
    // A name of this write's own: two processes (or threads) writing the same file never share
    // a temporary file, so neither can publish the other's half-written one.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_TempCounter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (why) *why = "cannot create " + tmp + ": " + Errno();
        return false;
    }
    auto fail = [&](const char* step) {
        const int e = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        if (why) *why = std::string(step) + " " + tmp + ": " + Errno(e);
        return false;
    };
    if (!WriteAll(fd, data)) return fail("cannot write");
    // The content must be on the disk before the name points at it, or a power cut right after
    // the rename can leave an empty file under the real name.
    if (::fsync(fd) != 0) return fail("cannot sync");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot close");
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        if (why) *why = "cannot rename " + tmp + " to " + path + ": " + Errno(e);
        return false;
    }
    SyncDirectory(dir.string());
    Changed();
    return true;
}

bool Files::Exists(const std::string& path) { std::error_code ec; return fs::exists(path, ec); }
bool Files::Remove(const std::string& path) {
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    if (removed) Changed();
    return removed;
}

int Files::RemoveStaleTemporaries(const std::string& path) {
    const fs::path dir = ParentOf(fs::path(path));
    const std::string prefix = TempPrefix(path);
    // Far longer than any write of ours takes: a temporary file this old is left over whatever
    // its name says.
    constexpr auto kOld = std::chrono::minutes(10);
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        bool stale = rest.empty();  // "<name>.tmp", the fixed name of earlier versions
        if (!stale && rest[0] == '-') {
            const long long pid = std::atoll(rest.c_str() + 1);
            if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale = true;
            std::error_code tec;
            const auto written = fs::last_write_time(it->path(), tec);
            if (!tec && fs::file_time_type::clock::now() - written > kOld) stale = true;
        }
        std::error_code rec;
        if (stale && it->is_regular_file(rec) && fs::remove(it->path(), rec)) ++removed;
    }
    if (removed > 0) Changed();
    return removed;
}

std::vector<std::string> Files::KeptAside(const std::string& path) {
    const fs::path dir = ParentOf(fs::path(path));
    const std::string prefix = AsidePrefix(path);
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) out.push_back(it->path().string());
    }
    // Fixed-width UTC stamps and counters: the names sort by age.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> Files::KeepAside(const std::string& path, const std::optional<std::string>& content, std::string* why,
                                            int keep) {
    // The same bad file met again (a second read in one run, or the next start before anything
    // replaced it) is already kept: one copy per bad file.
    struct stat self {};
    const bool haveSelf = ::stat(path.c_str(), &self) == 0;
    const std::vector<std::string> keptBefore = KeptAside(path);
    for (const std::string& old : keptBefore) {
        struct stat st {};
        if (::stat(old.c_str(), &st) != 0) continue;
        if (haveSelf && st.st_dev == self.st_dev && st.st_ino == self.st_ino) return old;
        if (content && static_cast<size_t>(st.st_size) == content->size() && Read(old, content->size()) == *content) return old;
    }
    const std::string stem = path + ".unreadable-" + UtcStamp() + "-";
    // Numbers go up within a second, never back into a gap left by pruning, so names keep
    // sorting by age.
    int first = 1;
    for (const std::string& old : keptBefore)
        if (old.rfind(stem, 0) == 0) first = std::max(first, std::atoi(old.c_str() + stem.size()) + 1);
    std::string copy;
    std::string reason = "no free name";
    bool kept = false;
    for (int n = first; n <= 999999 && !kept; ++n) {
        char num[16];
        std::snprintf(num, sizeof num, "%06d", n);
        copy = stem + num;
        if (::link(path.c_str(), copy.c_str()) == 0) {
            kept = true;
            Changed();
            break;
        }
        const int e = errno;
        if (e == EEXIST) continue;
        // No hard links here (or the file went away meanwhile): write the bytes that were read.
        if (!content) {
            reason = "cannot link " + path + " to " + copy + ": " + Errno(e);
            break;
        }
        if (Exists(copy)) continue;
        std::string w;
        if (WriteAtomic(copy, *content, &w)) {
            kept = true;
            break;
        }
        reason = w;
        break;
    }
    if (!kept) {
        if (why) *why = reason;
        return std::nullopt;
    }
    SyncDirectory(ParentOf(fs::path(path)).string());
    auto all = KeptAside(path);
    for (size_t i = 0; keep >= 0 && all.size() - i > static_cast<size_t>(keep); ++i)
        if (all[i] != copy) Remove(all[i]);
    return copy;
}

}  // namespace engine
