#include "engine/platform/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pwd.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

std::string Files::DataDirectory() {
    if (!s_Override.empty()) return s_Override;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/buzzcut";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/buzzcut";
    // No HOME (a service, a bare container): the user's home from the user database, so the
    // save does not move with the directory the game happens to be started from.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::string(pw->pw_dir) + "/.local/share/buzzcut";
    return "./buzzcut-data";
}

bool Files::EnsureWritableDirectory(const std::string& dir, std::string* why) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir)) {
        if (why) *why = ec.message();
        return false;
    }
    if (!fs::is_directory(dir)) {
        if (why) *why = "not a directory";
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        if (why) *why = "not writable";
        return false;
    }
    return true;
}

std::optional<std::string> Files::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Files::WriteAtomic(const std::string& path, const std::string& data) {
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) { fs::remove(tmp, ec); return false; }
    }
    fs::rename(tmp, path, ec);
    if (ec) { fs::remove(tmp, ec); return false; }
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

}  // namespace engine
