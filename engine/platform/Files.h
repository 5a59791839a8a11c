#pragma once
// The persistent data directory and whole-file I/O. Writes go to a temporary file that is then
// renamed over the target, so a crash mid-write never leaves a half-written file.
#include <optional>
#include <string>

namespace engine {

class Files {
public:
    // $XDG_DATA_HOME/buzzcut, else $HOME/.local/share/buzzcut, else (HOME unset) the user's home
    // directory from the user database + /.local/share/buzzcut, else ./buzzcut-data; unless
    // overridden (--data-dir).
    static std::string DataDirectory();
    static void SetDataDirectory(std::string dir) { s_Override = std::move(dir); }
    // Creates the directory (and parents); false with a reason when it cannot be made or written.
    static bool EnsureWritableDirectory(const std::string& dir, std::string* why = nullptr);
    static std::string PathIn(const std::string& name) { return DataDirectory() + "/" + name; }

    static std::optional<std::string> Read(const std::string& path);
    static bool WriteAtomic(const std::string& path, const std::string& data);
    static bool Exists(const std::string& path);
    static bool Remove(const std::string& path);

    // Called after every write or removal that changed the data on disk. The browser keeps
    // files in memory, and its front end copies them to lasting storage from here.
    static void SetChangeListener(void (*listener)()) { s_Changed = listener; }

private:
    static void Changed() { if (s_Changed) s_Changed(); }
    static inline std::string s_Override;
    static inline void (*s_Changed)() = nullptr;
};

}  // namespace engine
