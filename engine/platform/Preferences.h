#pragma once
// Preferences: the persistent key-to-integer store ("MusicActive" -> 1, ...). Reads of a missing
// key return the caller's default. Changes live in memory until Save(); the file is loaded on
// first use from the data directory.
//
// The file is handled as carefully as the save file: one that cannot be parsed is kept aside
// (Files::KeepAside) with one warning before anything replaces it, and is never overwritten when
// no copy could be kept; a value that is not an integer within int's range is ignored with one
// warning (never narrowed) and written back as it was, so a newer or hand-edited file loses
// nothing.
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
    // Where the unreadable file of this load was kept, empty when there was none.
    static const std::string& KeptAsidePath() { return s_KeptAside; }

private:
    static void EnsureLoaded();
    static inline std::map<std::string, int> s_Values;
    static inline std::map<std::string, std::string> s_Ignored;  // key -> the JSON text as found
    static inline bool s_Loaded = false;
    static inline bool s_Protected = false;  // an unreadable file with no copy: never replace it
    static inline std::string s_KeptAside;
};

}  // namespace engine
