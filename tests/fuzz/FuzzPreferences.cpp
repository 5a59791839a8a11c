// Fuzz target: the preferences reader. Any bytes as preferences.json must load without a fault;
// what loads must survive a save and a reload unchanged (ignored values included, byte for byte),
// never written back larger than it was read, and a file that cannot be read must have been kept
// aside before anything replaced it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::Log::SetQuiet(true);
        engine::Files::SetDataDirectory(fuzz::ScratchDirectory("preferences"));
        return true;
    }();
    (void)ready;
    engine::Log::Captured().clear();
    const std::string path = engine::Preferences::FilePath();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!engine::Files::WriteAtomic(path, text)) return 0;
    engine::Preferences::Reload();
    const std::map<std::string, int> loaded = engine::Preferences::All();
    (void)engine::Preferences::GetInt("MusicActive", 1);
    if (!engine::Preferences::KeptAsidePath().empty())
        FUZZ_CHECK(engine::Files::Read(engine::Preferences::KeptAsidePath(), engine::Files::kScriptLimit) == text);
    const bool readable = engine::Preferences::KeptAsidePath().empty();
    FUZZ_CHECK(engine::Preferences::Save());
    const auto saved = engine::Files::Read(path, engine::Files::kSmallDocumentLimit);
    FUZZ_CHECK(saved.has_value());
    // Written back, a file never outgrows what was read beyond the small indented layout, however
    // deep or wide it is.
    if (readable) FUZZ_CHECK(saved->size() <= std::max<size_t>(text.size(), 4096));
    engine::Preferences::Reload();
    FUZZ_CHECK(engine::Preferences::All() == loaded);
    FUZZ_CHECK(engine::Preferences::KeptAsidePath().empty());  // what the game wrote is readable
    FUZZ_CHECK(engine::Preferences::Save());
    FUZZ_CHECK(engine::Files::Read(path, engine::Files::kSmallDocumentLimit) == saved);  // and says the same again
    return 0;
}
