#pragma once
// Preferences: the persistent key-to-integer store ("MusicActive" -> 1, ...). Reads of a missing
// key return the caller's default. Changes live in memory until Save(); the file is loaded on
// first use from the data directory.
#include <map>
#include <string>

namespace engine {

class Preferences {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();               // writes the file; false if it could not be written
    static void Reload();             // drops memory and reads the file again on next use
    static std::string FilePath();
    static const std::map<std::string, int>& All();

private:
    static void EnsureLoaded();
    static inline std::map<std::string, int> s_Values;
    static inline bool s_Loaded = false;
};

}  // namespace engine
