/*
 * Assembles the dump: the fixed parts first, then the registered sections, then the logged events.
 * The section list lives in the run's GameContext, so a fresh context starts with none and they
 * must be registered again before Build.
 */
#include "game/diagnostics/StateDump.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/GameContext.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/ShopData.h"

namespace game {

std::vector<std::pair<std::string, StateDump::Writer>>& StateDump::Sections() { return Game().DumpSections; }

void StateDump::Clear() { Sections().clear(); }

void StateDump::Register(std::string section, Writer writer) {
    // A known name gets the new writer but keeps its place: registering A, B, then A again leaves
    // the order A, B.
    for (auto& [name, w] : Sections())
        if (name == section) { w = std::move(writer); return; }
    Sections().emplace_back(std::move(section), std::move(writer));
}

static std::string PathOf(const engine::SceneObject& o) {
    std::string p = o.Name();
    // Walks up and puts each parent in front: "Hand", "Arm/Hand", "Body/Arm/Hand". Siblings of the
    // same name share a path.
    for (auto* a = o.Parent(); a; a = a->Parent()) p = a->Name() + "/" + p;
    return p;
}

nlohmann::ordered_json StateDump::Build() {
    using nlohmann::ordered_json;
    // The ordered type writes keys in the order they are first assigned, so the statements below
    // set the layout.
    ordered_json j;
    j["frame"] = engine::Time::FrameCount();
    j["time"] = engine::Time::Now();
    ordered_json levels = ordered_json::object();
    // Without the component the object stays empty, but its key is still written.
    if (auto* ls = engine::FindObjectOfType<LevelsSystem>()) {
        levels["CurrentLevelIndex"] = ls->CurrentLevelIndex;
        levels["LevelCount"] = ls->LevelCount;
        levels["TotalLevelNumber"] = ls->TotalLevelNumber();
    }
    j["levels"] = levels;
    ordered_json controller = ordered_json::object();
    if (auto* gc = engine::FindObjectOfType<GameController>()) {
        controller["CanPlayBots"] = gc->CanPlayBots();
        controller["CanPlayPlayer"] = gc->CanPlayPlayer();
    }
    j["controller"] = controller;
    ordered_json economy = ordered_json::object();
    if (auto* coins = engine::FindObjectOfType<CoinsSystem>()) economy["Coins"] = coins->Coins();
    if (auto* shop = engine::FindObjectOfType<ShopData>()) {
        economy["PurchasedSkins"] = shop->PurchasedSkins();
        economy["PlayerSkin"] = shop->PlayerSkin();
    }
    j["economy"] = economy;
    ordered_json objects = ordered_json::array();
    if (auto* scene = engine::Scene::Current())
        scene->Walk([&](engine::SceneObject& o) {
            objects.push_back({{"path", PathOf(o)}, {"tag", o.Tag()}, {"active", o.ActiveInHierarchy()}});
        });
    j["objects"] = objects;
    // A section named like a part above, such as "levels", would replace that part's value where
    // it stands.
    for (auto& [name, w] : Sections())
        if (ordered_json section = w(); !section.is_discarded()) j[name] = std::move(section);
    ordered_json events = ordered_json::array();
    for (auto& e : GameLog::Entries()) {
        ordered_json ev = {{"frame", e.Frame}, {"name", e.Name}};
        // The key is present only for events that carry a detail, so readers must allow for its
        // absence.
        if (!e.Detail.empty()) ev["detail"] = e.Detail;
        events.push_back(ev);
    }
    j["events"] = events;
    return j;
}

}  // namespace game
