#include "game/persistence/SaveSystem.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Preferences.h"
#include "game/core/LevelsSystem.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveFormat.h"
#include "game/persistence/ShopData.h"

namespace game {

// The top-level record: its fields are the document's keys, in this order.
struct SaveSystem::SaveFile {
    explicit SaveFile(int64_t ticks) : Time(ticks) {}
    int64_t Time;
    std::shared_ptr<game::LevelsSystem::SaveData> LevelsSystem;
    std::shared_ptr<game::CoinsSystem::SaveData> CoinsSystem;
    std::shared_ptr<game::ShopData::SaveData> ShopData;
};

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using SaveFile = SaveSystem::SaveFile;

// Local date and time as 100 ns ticks since 0001-01-01 00:00, the unit "Time" is written in.
int64_t LocalTicksNow() {
    using namespace std::chrono;
    constexpr int64_t kTicksPerSecond = 10'000'000;
    constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t sinceEpoch =
        duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(now.time_since_epoch()).count();
    return kUnixEpochTicks + sinceEpoch + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::runtime_error Bad(const std::string& what) { return std::runtime_error("save document: " + what); }

int32_t IntValue(const json& v, const std::string& what) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) throw Bad(what + " out of range");
        return static_cast<int32_t>(v.get<uint64_t>());
    }
    if (!v.is_number_integer()) throw Bad(what + " is not an integer");
    const int64_t i = v.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) throw Bad(what + " out of range");
    return static_cast<int32_t>(i);
}

// A present key must hold a 32-bit integer; an absent one keeps the record's default.
int32_t IntField(const json& record, const char* key, int32_t fallback) {
    auto it = record.find(key);
    return it == record.end() ? fallback : IntValue(*it, key);
}

// Nothing for an absent record: that service then keeps its state.
const json* Record(const json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_object()) throw Bad(std::string(key) + " is not an object");
    return &*it;
}

std::string ToJson(const SaveFile& f) {
    ordered_json j = ordered_json::object();
    j["Time"] = f.Time;
    ordered_json levels = ordered_json::object();
    levels["CurrentLevelIndex"] = f.LevelsSystem->CurrentLevelIndex;
    levels["LevelCount"] = f.LevelsSystem->LevelCount;
    j["LevelsSystem"] = std::move(levels);
    ordered_json coins = ordered_json::object();
    coins["Coins"] = f.CoinsSystem->Coins;
    j["CoinsSystem"] = std::move(coins);
    ordered_json shop = ordered_json::object();
    shop["PurchasedSkins"] = *f.ShopData->PurchasedSkins;
    shop["PlayerSkin"] = f.ShopData->PlayerSkin;
    j["ShopData"] = std::move(shop);
    return j.dump();  // compact: no whitespace, no line breaks
}

// Parses everything before any service sees a value, so a bad field leaves them all untouched.
SaveFile Parse(const std::string& text) {
    // Refused before anything is built when it is not JSON, too large or nested too deep.
    std::string why;
    const std::optional<json> parsed = engine::JsonRead::Parse(text, &why);
    if (!parsed) throw Bad(why);
    const json& doc = *parsed;
    if (!doc.is_object()) throw Bad("not a JSON object");
    SaveFile f(0);  // "Time" is never read back
    if (const json* r = Record(doc, "LevelsSystem")) {
        f.LevelsSystem = std::make_shared<LevelsSystem::SaveData>();
        f.LevelsSystem->CurrentLevelIndex = IntField(*r, "CurrentLevelIndex", 0);
        f.LevelsSystem->LevelCount = IntField(*r, "LevelCount", 0);
    }
    if (const json* r = Record(doc, "CoinsSystem")) {
        f.CoinsSystem = std::make_shared<CoinsSystem::SaveData>();
        f.CoinsSystem->Coins = IntField(*r, "Coins", 0);
    }
    if (const json* r = Record(doc, "ShopData")) {
        f.ShopData = std::make_shared<ShopData::SaveData>();
        if (auto it = r->find("PurchasedSkins"); it != r->end()) {
            if (!it->is_array()) throw Bad("PurchasedSkins is not an array");
            auto list = std::make_shared<ShopData::SkinList>();
            for (const json& e : *it) list->push_back(IntValue(e, "an entry of PurchasedSkins"));
            f.ShopData->PurchasedSkins = std::move(list);
        }
        f.ShopData->PlayerSkin = IntField(*r, "PlayerSkin", 0);
    }
    return f;
}

// The game's own writers never produce these, but a damaged or hand-edited file can, and a worn
// skin outside the character's variants cannot be shown. Order and duplicates are kept: they are
// what the shop wrote. Returns whether anything was changed.
bool RepairSkins(ShopData::SaveData& d) {
    ShopData::SkinList& list = *d.PurchasedSkins;
    const size_t before = list.size();
    std::erase_if(list, [](int32_t s) { return s < 0 || s >= ShopData::SkinCount; });
    bool changed = list.size() != before;
    if (std::find(list.begin(), list.end(), 0) == list.end()) {
        list.insert(list.begin(), 0);
        changed = true;
    }
    if (std::find(list.begin(), list.end(), d.PlayerSkin) == list.end()) {
        d.PlayerSkin = 0;
        changed = true;
    }
    return changed;
}

// Counters and coins the game's arithmetic can work with: a level index or counter beyond
// LevelsSystem::MaxCounter, or anything negative, comes only from a damaged or edited file (or
// from an older version's wrap-around) and would overflow the next increment or sum. Values in
// range, which every file the game writes holds, load as they are. Returns what was changed.
std::string ClampCounters(SaveFile& f) {
    std::string changed;
    auto clamp = [&](int32_t& v, int32_t hi, const char* name) {
        const int32_t c = std::clamp<int32_t>(v, 0, hi);
        if (c == v) return;
        changed += (changed.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(v) + " -> " + std::to_string(c);
        v = c;
    };
    if (f.LevelsSystem) {
        clamp(f.LevelsSystem->CurrentLevelIndex, LevelsSystem::MaxCounter, "CurrentLevelIndex");
        clamp(f.LevelsSystem->LevelCount, LevelsSystem::MaxCounter, "LevelCount");
    }
    if (f.CoinsSystem) clamp(f.CoinsSystem->Coins, CoinsSystem::MaxCoins, "Coins");
    return changed;
}

}  // namespace

std::string SaveSystem::SaveFilePath() const { return engine::Files::PathIn(m_SaveName); }

bool SaveSystem::ConfigurationUsable() const {
    // Without these there is no file to use; writing with an empty pass phrase would make files
    // that the correctly configured game could not read.
    if (m_SaveName.empty()) {
        engine::Log::ErrorOnce("save-config-name", "SaveSystem has no save file name configured; progress is not saved");
        return false;
    }
    if (m_Kek.empty()) {
        engine::Log::ErrorOnce("save-config-kek", "SaveSystem has no pass phrase configured; progress is not saved");
        return false;
    }
    return true;
}

void SaveSystem::OnAwake() {
    // The cipher library's first use costs more than a frame has; the save that follows a won
    // level would pay it in play, so it is paid here, behind the loading of the scene.
    engine::Crypto::Warm();
    ReadLocalSave();
}

void SaveSystem::OnApplicationPause(bool paused) {
    if (paused) SaveGame();
}

void SaveSystem::OnApplicationQuit() { SaveGame(); }

bool SaveSystem::SaveGame() {
    if (!ConfigurationUsable()) return false;
    if (!m_ReadDone) {
        engine::Log::Warning("Save skipped: the save file has not been read yet, and writing now would replace it");
        return false;
    }
    std::string doc;
    try {
        doc = Serialize();
    } catch (const std::exception& e) {
        engine::Log::Warning("Save skipped: ", e.what());
        return false;
    }
    return WriteLocalSave(doc);
}

bool SaveSystem::LoadGame() { return ReadLocalSave(); }

std::string SaveSystem::Serialize() {
    game::LevelsSystem* levels = game::LevelsSystem::Instance();
    game::CoinsSystem* coins = game::CoinsSystem::Instance();
    game::ShopData* shop = game::ShopData::Instance();
    // A missing service would be written as zeros over the saved progress; Instance has already
    // reported which one is missing.
    if (!levels || !coins || !shop) return {};
    SaveFile f(LocalTicksNow());
    f.LevelsSystem = std::dynamic_pointer_cast<game::LevelsSystem::SaveData>(levels->Serialize());
    f.CoinsSystem = std::dynamic_pointer_cast<game::CoinsSystem::SaveData>(coins->Serialize());
    f.ShopData = std::dynamic_pointer_cast<game::ShopData::SaveData>(shop->Serialize());
    if (!f.LevelsSystem || !f.CoinsSystem || !f.ShopData || !f.ShopData->PurchasedSkins) return {};
    return ToJson(f);
}

bool SaveSystem::WriteLocalSave(const std::string& jsonText) {
    if (jsonText.empty()) return false;
    try {
        auto text = SaveFormat::Encode(jsonText, m_Kek);
        if (!text) {
            engine::Log::Warning("Save failed: the cipher could not encrypt the document");
            return false;
        }
        if (!KeepUnreadableFile()) return false;
        // Temporary file then rename: a crash or a full disk leaves the previous save intact.
        std::string why;
        if (!engine::Files::WriteAtomic(SaveFilePath(), *text, &why)) {
            engine::Log::Warning("Save failed: could not write ", SaveFilePath(), ": ", why);
            return false;
        }
        m_Unkept = false;
    } catch (const std::exception& e) {
        engine::Log::Warning("Save failed: ", e.what());
        return false;
    }
    engine::Preferences::Save();  // preference changes reach storage together with the save
    return true;
}

bool SaveSystem::ReadLocalSave() {
    if (!ConfigurationUsable()) return false;
    m_ReadDone = true;
    // Until this read has applied the file or kept it aside, the next save must not replace it:
    // a read that fails in any way, an exception included, leaves the file protected.
    m_Unkept = true;
    m_UnreadableCopy.clear();
    std::string path;
    std::optional<std::string> text;
    std::string why;
    try {
        path = SaveFilePath();
        // Left by a run that died mid-write; the save itself is whole either way.
        engine::Files::RemoveStaleTemporaries(path);
        if (!engine::Files::Exists(path)) {
            m_Unkept = false;
            return false;
        }
        text = engine::Files::Read(path, engine::Files::kSmallDocumentLimit, &why);
        if (!text) {
            why = "it cannot be read: " + why;
        } else {
            SaveFormat::Decoded d = SaveFormat::Decode(*text, m_Kek);
            if (!d.Document) {
                why = d.Error;
            } else if (d.Document->empty()) {
                // The game never writes one; a file that deciphers to nothing has lost what it
                // held, and is kept like any other damaged file.
                why = "its document is empty";
            } else {
                Deserialize(*d.Document);
                m_Unkept = false;
                return true;
            }
        }
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown failure";
    }
    // The next save replaces this file with the current state; keep what it held, so progress
    // lost to a damaged file (or to a wrong pass phrase) can still be recovered. Each bad file
    // gets a copy of its own; none replaces another.
    std::string keepWhy;
    std::optional<std::string> copy;
    try {
        copy = engine::Files::KeepAside(path, text, &keepWhy);
    } catch (const std::exception& e) {
        keepWhy = e.what();
    } catch (...) {
        keepWhy = "unknown failure";
    }
    std::string kept;
    if (copy) {
        m_UnreadableCopy = *copy;
        m_Unkept = false;
        kept = "a copy is kept at " + *copy;
    } else {
        // Without a copy, the file is not replaced until one can be made (see SaveGame).
        kept = "no copy could be kept (" + keepWhy + "), so it is not replaced";
    }
    engine::Log::Warning("Save file ", path, " is unreadable (", why, "); starting from the current state, ", kept);
    return false;
}

bool SaveSystem::KeepUnreadableFile() {
    if (!m_Unkept) return true;
    const std::string path = SaveFilePath();
    if (!engine::Files::Exists(path)) {
        m_Unkept = false;
        return true;
    }
    std::string why;
    if (auto copy = engine::Files::KeepAside(path, engine::Files::Read(path, engine::Files::kSmallDocumentLimit), &why)) {
        m_UnreadableCopy = *copy;
        m_Unkept = false;
        engine::Log::Warning("Unreadable save file now kept at ", *copy);
        return true;
    }
    engine::Log::ErrorOnce("save-unkept:" + path, "Save skipped: ", path,
                           " is unreadable and no copy of it can be kept (", why, "); it is not replaced");
    return false;
}

void SaveSystem::Deserialize(const std::string& jsonText) {
    SaveFile f = Parse(jsonText);
    if (f.ShopData && RepairSkins(*f.ShopData))
        engine::Log::Warning("Save file's skins were out of range or not owned; repaired");
    if (const std::string changed = ClampCounters(f); !changed.empty())
        engine::Log::Warning("Save file's level counters or coins were out of range; clamped: ", changed);
    if (f.LevelsSystem)
        if (auto* s = game::LevelsSystem::Instance()) s->Deserialize(f.LevelsSystem);
    if (f.CoinsSystem)
        if (auto* s = game::CoinsSystem::Instance()) s->Deserialize(f.CoinsSystem);
    if (f.ShopData)
        if (auto* s = game::ShopData::Instance()) s->Deserialize(f.ShopData);
}

void SaveSystem::DeleteSave() {
    if (!m_SaveName.empty()) {
        engine::Files::Remove(SaveFilePath());
        for (const std::string& copy : engine::Files::KeptAside(SaveFilePath())) engine::Files::Remove(copy);
        engine::Files::RemoveStaleTemporaries(SaveFilePath());
        m_UnreadableCopy.clear();
        m_Unkept = false;
    }
    engine::Preferences::DeleteAll();
    engine::Preferences::Save();
    if (engine::Scene::Current() && engine::Scene::Current()->Loaded()) ClearSaveableData();
}

std::optional<std::string> SaveSystem::ClearProgress(std::string* why) {
    if (m_SaveName.empty()) return std::nullopt;
    SaveGame();  // the copy holds everything up to this moment, not only the last save
    const std::string path = SaveFilePath();
    std::optional<std::string> copy = engine::Files::KeepAside(path, engine::Files::Read(path, engine::Files::kSmallDocumentLimit), why);
    if (!copy) {
        engine::Log::Warning("Progress not cleared: no copy of ", path, " could be kept");
        return std::nullopt;
    }
    ClearSaveableData();
    SaveGame();
    return copy;
}

void SaveSystem::ClearSaveableData() {
    // Fresh records hold the defaults: counters 0, no coins, only skin 0 owned and worn.
    if (auto* s = game::LevelsSystem::Instance()) s->Deserialize(std::make_shared<game::LevelsSystem::SaveData>());
    if (auto* s = game::CoinsSystem::Instance()) s->Deserialize(std::make_shared<game::CoinsSystem::SaveData>());
    if (auto* s = game::ShopData::Instance()) s->Deserialize(std::make_shared<game::ShopData::SaveData>());
}

}  // namespace game
