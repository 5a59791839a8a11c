#include "engine/platform/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {

std::string Preferences::FilePath() { return Files::PathIn("preferences.json"); }

void Preferences::EnsureLoaded() {
    if (s_Loaded) return;
    s_Loaded = true;
    s_Values.clear();
    auto text = Files::Read(FilePath());
    if (!text) return;
    try {
        auto j = nlohmann::json::parse(*text);
        for (auto& [k, v] : j.items())
            if (v.is_number_integer()) s_Values[k] = v.get<int>();
    } catch (const std::exception& e) {
        // A damaged file must not stop the game; its switches fall back to their defaults.
        Log::Warning("Preferences file unreadable, using defaults: ", e.what());
    }
}

int Preferences::GetInt(const std::string& key, int def) {
    EnsureLoaded();
    auto it = s_Values.find(key);
    return it == s_Values.end() ? def : it->second;
}

void Preferences::SetInt(const std::string& key, int value) { EnsureLoaded(); s_Values[key] = value; }
bool Preferences::HasKey(const std::string& key) { EnsureLoaded(); return s_Values.count(key) > 0; }
void Preferences::DeleteKey(const std::string& key) { EnsureLoaded(); s_Values.erase(key); }
void Preferences::DeleteAll() { EnsureLoaded(); s_Values.clear(); }
void Preferences::Reload() { s_Loaded = false; }
const std::map<std::string, int>& Preferences::All() { EnsureLoaded(); return s_Values; }

bool Preferences::Save() {
    EnsureLoaded();
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : s_Values) j[k] = v;
    bool ok = Files::WriteAtomic(FilePath(), j.dump(2) + "\n");
    if (!ok) Log::Error("Could not write ", FilePath());
    return ok;
}

}  // namespace engine
