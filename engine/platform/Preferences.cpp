#include "engine/platform/Preferences.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"

namespace engine {

std::string Preferences::FilePath() { return Files::PathIn("preferences.json"); }

namespace {

// An int in range, or nothing: 4294967296 must not become 0 (sounds off), nor 1.5 become 1.
std::optional<int> IntOf(const nlohmann::json& v) {
    // Unsigned must be tested first, since is_number_integer is true for it too:
    // 18446744073709551615 fetched as int64_t would come out as -1 and pass the range check below.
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

// A member's value, parsed alone; nothing for a value that is not a number at all, which saves
// building a string or an array only to find that it is not an int.
std::optional<int> IntOf(std::string_view text) {
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return std::nullopt;
    const auto v = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    return IntOf(v);
}

std::string Quoted(const std::string& key) {
    // Keys read from the file are valid UTF-8 (the parser checks); the game's own are ASCII.
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A preferences file of the real game is well under this; up to it the file is written
// indented, as a person would edit it.
constexpr size_t kIndentedUpTo = 4096;

}  // namespace

void Preferences::EnsureLoaded() {
    if (Run().Preferences.Loaded) return;
    Run().Preferences.Loaded = true;
    Run().Preferences.Values.clear();
    Run().Preferences.Ignored.clear();
    Run().Preferences.KeptAside.clear();
    Run().Preferences.ReadSize = 0;
    // Until the file has been read, or kept aside, nothing may replace it: a read that fails in
    // any way (running out of memory included) must not leave defaults to be saved over it.
    Run().Preferences.Protected = true;
    std::string path;
    std::optional<std::string> text;
    std::string why;
    try {
        path = FilePath();
        Files::RemoveStaleTemporaries(path);
        if (!Files::Exists(path)) {
            Run().Preferences.Protected = false;
            return;
        }
        text = Files::Read(path, Files::kSmallDocumentLimit, &why);
        if (text) {
            if (auto members = JsonRead::ObjectMembers(*text, &why)) {
                std::string ignored;
                size_t ignoredCount = 0;
                for (const JsonRead::Member& m : *members) {
                    // A key written twice means what the parser makes of it: the last one.
                    if (auto i = IntOf(m.Text)) {
                        Run().Preferences.Values[m.Key] = *i;
                        Run().Preferences.Ignored.erase(m.Key);
                        continue;
                    }
                    Run().Preferences.Values.erase(m.Key);
                    Run().Preferences.Ignored[m.Key] = std::string(m.Text);
                    // The warning names a few, each cut short: a hostile file can hold thousands.
                    if (++ignoredCount <= 8)
                        ignored += (ignored.empty() ? "" : ", ") + m.Key.substr(0, 40) + "=" + std::string(m.Text.substr(0, 40));
                }
                if (ignoredCount > 8) ignored += " and " + std::to_string(ignoredCount - 8) + " more";
                if (!ignored.empty())
                    Log::Warning("Preferences file ", path, " has values that are not integers in range; ignored (kept in the file): ", ignored);
                Run().Preferences.ReadSize = text->size();
                Run().Preferences.Protected = false;
                return;
            }
        }
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown failure";
    }
    // A damaged file must not stop the game: its switches fall back to their defaults. What it
    // held is kept aside before the next save replaces it, or, if that is impossible, the file is
    // left alone for good.
    Run().Preferences.Values.clear();
    Run().Preferences.Ignored.clear();
    std::string keepWhy;
    std::optional<std::string> copy;
    try {
        copy = Files::KeepAside(path, text, &keepWhy);
    } catch (const std::exception& e) {
        keepWhy = e.what();
    } catch (...) {
        keepWhy = "unknown failure";
    }
    if (copy) {
        Run().Preferences.KeptAside = *copy;
        Run().Preferences.Protected = false;
        Log::Warning("Preferences file ", path, " is unreadable (", why, "); using defaults, a copy is kept at ", *copy);
    } else {
        Log::Warning("Preferences file ", path, " is unreadable (", why, "); using defaults, and since no copy could be kept (",
                     keepWhy, ") it will not be replaced");
    }
}

int Preferences::GetInt(const std::string& key, int def) {
    EnsureLoaded();
    auto it = Run().Preferences.Values.find(key);
    return it == Run().Preferences.Values.end() ? def : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    Run().Preferences.Values[key] = value;
    Run().Preferences.Ignored.erase(key);
}
bool Preferences::HasKey(const std::string& key) { EnsureLoaded(); return Run().Preferences.Values.count(key) > 0; }
void Preferences::DeleteKey(const std::string& key) {
    EnsureLoaded();
    Run().Preferences.Values.erase(key);
    Run().Preferences.Ignored.erase(key);
}
void Preferences::DeleteAll() {
    EnsureLoaded();
    Run().Preferences.Values.clear();
    Run().Preferences.Ignored.clear();
}
void Preferences::Reload() { Run().Preferences.Loaded = false; }
const std::map<std::string, int>& Preferences::All() { EnsureLoaded(); return Run().Preferences.Values; }

std::string Preferences::Text() {
    EnsureLoaded();
    // Keys in order, the game's values and the ignored ones (exactly as they were read) merged.
    std::vector<std::pair<std::string, std::string>> members;
    members.reserve(Run().Preferences.Values.size() + Run().Preferences.Ignored.size());
    auto v = Run().Preferences.Values.begin();
    auto g = Run().Preferences.Ignored.begin();
    while (v != Run().Preferences.Values.end() || g != Run().Preferences.Ignored.end()) {
        if (g == Run().Preferences.Ignored.end() || (v != Run().Preferences.Values.end() && v->first < g->first)) {
            members.emplace_back(Quoted(v->first), std::to_string(v->second));
            ++v;
        } else {
            members.emplace_back(Quoted(g->first), g->second);
            ++g;
        }
    }
    if (members.empty()) return "{}\n";
    std::string indented = "{\n";
    for (size_t i = 0; i < members.size(); ++i)
        indented += "  " + members[i].first + ": " + members[i].second + (i + 1 < members.size() ? ",\n" : "\n");
    indented += "}\n";
    if (indented.size() <= std::max(kIndentedUpTo, Run().Preferences.ReadSize)) return indented;
    // A large file from elsewhere (thousands of keys, say) would grow by the indentation at every
    // member, and could then outgrow what the next start reads. Compact, it is never larger than
    // the file it was read from, beyond the game's own new keys.
    std::string compact = "{";
    for (size_t i = 0; i < members.size(); ++i) compact += (i ? "," : "") + members[i].first + ":" + members[i].second;
    compact += "}";
    return compact;
}

bool Preferences::Save() {
    EnsureLoaded();
    std::string path;
    std::string why;
    try {
        path = FilePath();
        if (Run().Preferences.Protected) {
            Log::ErrorOnce("prefs-protected:" + path, "Preferences not written: ", path, " is unreadable and no copy of it could be kept");
            return false;
        }
        if (Files::WriteAtomic(path, Text(), &why)) return true;
    } catch (const std::exception& e) {
        why = e.what();
    }
    Log::Error("Could not write ", path, ": ", why);
    return false;
}

}  // namespace engine
