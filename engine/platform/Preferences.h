#pragma once
// Preferences: the persistent key-to-integer store ("MusicActive" -> 1, ...). Reads of a missing
// key return the caller's default. Changes live in memory until Save(); the file is loaded on
// first use from the data directory.
//
// The file is handled as carefully as the save file: one that cannot be read for whatever reason
// (not a regular file, over Files::kSmallDocumentLimit, not a JSON object, nested deeper than
// JsonRead::kMaxDepth, or a failure while reading) is kept aside (Files::KeepAside) with one
// warning before anything replaces it, and is never overwritten when no copy could be kept. A
// value that is not an integer within int's range is ignored with one warning (never narrowed)
// and written back byte for byte as it was, so a newer or hand-edited file loses nothing and
// never grows by being written back: the file is indented while small, and compact once
// indenting would make it larger than the file that was read.
#include <cstddef>
#include <map>
#include <string>

#include "engine/core/RunContext.h"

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
    static const std::string& KeptAsidePath() { return Run().Preferences.KeptAside; }

private:
    static void EnsureLoaded();
    static std::string Text();  // the file as Save writes it
};

}  // namespace engine
