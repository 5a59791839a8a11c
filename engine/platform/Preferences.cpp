#include "engine/platform/Preferences.h"

#include <climits>
#include <optional>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {

std::string Preferences::FilePath() { return Files::PathIn("preferences.json"); }

namespace {

// An int in range, or nothing: 4294967296 must not become 0 (sounds off), nor 1.5 become 1.
std::optional<int> IntOf(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace

void Preferences::EnsureLoaded() {
    if (s_Loaded) return;
    s_Loaded = true;
    s_Values.clear();
    s_Ignored.clear();
    s_Protected = false;
    s_KeptAside.clear();
    const std::string path = FilePath();
    Files::RemoveStaleTemporaries(path);
    if (!Files::Exists(path)) return;
    std::string why;
    auto text = Files::Read(path, Files::kSmallDocumentLimit, &why);
    if (text) {
        try {
            auto j = nlohmann::json::parse(*text);
            if (!j.is_object()) throw std::runtime_error("not a JSON object");
            std::string ignored;
            for (auto& [k, v] : j.items()) {
                if (auto i = IntOf(v)) {
                    s_Values[k] = *i;
                } else {
                    s_Ignored[k] = v.dump();
                    ignored += (ignored.empty() ? "" : ", ") + k + "=" + s_Ignored[k].substr(0, 40);
                }
            }
            if (!ignored.empty())
                Log::Warning("Preferences file ", path, " has values that are not integers in range; ignored (kept in the file): ", ignored);
            return;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    // A damaged file must not stop the game: its switches fall back to their defaults. What it
    // held is kept aside before the next save replaces it, or, if that is impossible, the file is
    // left alone for good.
    s_Values.clear();
    s_Ignored.clear();
    std::string keepWhy;
    auto copy = Files::KeepAside(path, text, &keepWhy);
    if (copy) {
        s_KeptAside = *copy;
        Log::Warning("Preferences file ", path, " is unreadable (", why, "); using defaults, a copy is kept at ", *copy);
    } else {
        s_Protected = true;
        Log::Warning("Preferences file ", path, " is unreadable (", why, "); using defaults, and since no copy could be kept (",
                     keepWhy, ") it will not be replaced");
    }
}

int Preferences::GetInt(const std::string& key, int def) {
    EnsureLoaded();
    auto it = s_Values.find(key);
    return it == s_Values.end() ? def : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    s_Values[key] = value;
    s_Ignored.erase(key);
}
bool Preferences::HasKey(const std::string& key) { EnsureLoaded(); return s_Values.count(key) > 0; }
void Preferences::DeleteKey(const std::string& key) {
    EnsureLoaded();
    s_Values.erase(key);
    s_Ignored.erase(key);
}
void Preferences::DeleteAll() {
    EnsureLoaded();
    s_Values.clear();
    s_Ignored.clear();
}
void Preferences::Reload() { s_Loaded = false; }
const std::map<std::string, int>& Preferences::All() { EnsureLoaded(); return s_Values; }

bool Preferences::Save() {
    EnsureLoaded();
    const std::string path = FilePath();
    if (s_Protected) {
        Log::ErrorOnce("prefs-protected:" + path, "Preferences not written: ", path, " is unreadable and no copy of it could be kept");
        return false;
    }
    nlohmann::json j = nlohmann::json::object();  // keys in order
    for (auto& [k, v] : s_Ignored) j[k] = nlohmann::json::parse(v, nullptr, false);
    for (auto& [k, v] : s_Values) j[k] = v;
    std::string why;
    bool ok = Files::WriteAtomic(path, j.dump(2) + "\n", &why);
    if (!ok) Log::Error("Could not write ", path, ": ", why);
    return ok;
}

}  // namespace engine
