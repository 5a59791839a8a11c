/*
 * Turns the live state of the gameplay components into JSON, one argument-free function per
 * section. The register functions only hand these functions to StateDump; the components are
 * looked up when StateDump::Build calls them, so a dump shows the scene as it is at that moment.
 * The sections on props, fighters and bots gather their objects below the LevelsSystem's global
 * root, while the saws, the watch and the stick are found by walking the whole scene. Nothing here
 * changes game state.
 */
#include "game/diagnostics/GameDump.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/diagnostics/ActivityWatch.h"
#include "game/core/LevelsSystem.h"
#include "game/diagnostics/StateDump.h"
#include "game/fighters/ArenaBorders.h"
#include "game/fighters/CameraFollower.h"
#include "game/fighters/Enemy.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/slicing/SlicedObject.h"

namespace game {

namespace {

using nlohmann::ordered_json;

// Three bare numbers make a JSON array, [x, y, z], not an object with keys.
ordered_json Vec(glm::vec3 v) { return {v.x, v.y, v.z}; }

// The first T anywhere in the scene, inactive objects included: a switched-off stick or watch
// still has a state to report.
template <class T> T* FirstInScene() {
    T* found = nullptr;
    if (engine::Scene* scene = engine::Scene::Current())
        scene->Walk([&](engine::SceneObject& o) {
            // The walk goes on after a hit, so this test is what keeps the first match from being
            // replaced by a later one.
            if (!found) found = o.GetComponent<T>();
        });
    return found;
}

// Every T under the current level's root, inactive ones included, in scene order.
template <class T> std::vector<T*> InLevel() {
    std::vector<T*> all;
    auto* levels = engine::FindObjectOfType<LevelsSystem>();
    // With no LevelsSystem or no root yet, the list stays empty and the sections built on it come
    // out as empty arrays.
    if (engine::Transform* root = levels ? levels->GlobalRoot() : nullptr)
        root->GetSceneObject().GetComponentsInChildren(all, true);
    return all;
}

// Starting from object() makes a scene without borders give {}; a default ordered_json would be
// written as null.
ordered_json Borders() {
    ordered_json j = ordered_json::object();
    ArenaBorders* b = engine::FindObjectOfType<ArenaBorders>();
    if (!b) return j;
    j["Falls"] = b->Falls();
    j["pending"] = b->PendingCuts();
    return j;
}

ordered_json Camera() {
    ordered_json j = ordered_json::object();
    CameraFollower* f = engine::FindObjectOfType<CameraFollower>();
    if (!f) return j;
    engine::Transform& t = f->GetTransform();
    j["position"] = Vec(t.Position());
    j["rotation"] = Vec(t.EulerAngles());
    Grower* g = f->Target();
    // A JSON null marks a camera with nobody to follow. Both branches are wrapped in ordered_json
    // because the conditional needs one common type.
    j["target"] = g ? ordered_json(g->GetSceneObject().Name()) : ordered_json();
    j["OffsetY"] = f->OffsetY();
    j["TargetY"] = f->TargetY();
    j["Stop"] = f->Stopped();
    return j;
}

// The level's cuttable things that are not fighters, whole or cut.
ordered_json Props() {
    ordered_json j = ordered_json::array();
    // The fighter test looks for an IPlayer on the same object as the body. Fighters() applies it
    // the other way round, so a body under the level root lands in exactly one of the two
    // sections.
    for (SlicedObject* s : InLevel<SlicedObject>())
        if (!s->GetComponent<IPlayer>()) j.push_back({{"name", s->GetSceneObject().Name()}, {"whole", s->IsWhole()}});
    return j;
}

// Every saw in the scene, idle ones included, with its role and place.
ordered_json Saws() {
    ordered_json list = ordered_json::array();
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return list;
    scene->Walk([&](engine::SceneObject& o) {
        Saw* s = o.GetComponent<Saw>();
        if (!s) return;
        ordered_json owner = nullptr;  // the fighter it belongs to, if any
        // The cast of a null pointer gives null, so a saw without an owner keeps the JSON null set
        // above. The cast itself is needed because IPlayer is an interface, and the name is
        // reached through the component that implements it.
        if (auto* c = dynamic_cast<engine::Component*>(s->Owner())) owner = c->GetSceneObject().Name();
        list.push_back({{"name", o.Name()},
                        {"role", Saw::RoleName(s->CurrentRole())},
                        {"owner", owner},
                        {"position", Vec(o.GetTransform().Position())},
                        {"scale", o.GetTransform().LocalScale().x}});
    });
    return list;
}

// Every fighter of the level (each has a cuttable body) with its growth, crown and life.
ordered_json Fighters() {
    ordered_json j = ordered_json::array();
    for (SlicedObject* b : InLevel<SlicedObject>()) {
        auto* p = b->GetComponent<IPlayer>();
        if (!p) continue;
        Grower* g = p->GetGrower();
        // ActiveSelf asks for the crown's own switch, so a fighter whose object is switched off
        // can still be reported with its crown on.
        engine::SceneObject* crown = p->Crown();
        j.push_back({{"name", b->GetSceneObject().Name()},
                     {"Level", g ? g->Level() : 0},
                     {"crown", crown && crown->ActiveSelf()},
                     {"alive", b->IsWhole()}});
    }
    return j;
}

ordered_json PlayerSection() {
    ordered_json j = ordered_json::object();
    auto* levels = engine::FindObjectOfType<LevelsSystem>();
    Player* p = levels ? levels->PlayerInstance() : nullptr;
    if (!p) return j;
    engine::Transform& t = p->GetTransform();
    j["position"] = Vec(t.Position());
    j["yaw"] = t.EulerAngles().y;
    j["velocity"] = Vec(p->Body() ? p->Body()->Velocity() : glm::vec3(0));
    j["state"] = p->GetAnimator() ? p->GetAnimator()->CurrentState() : std::string();
    j["Falling"] = p->Falling();
    SawCollector* c = p->GetSawCollector();
    j["Count"] = c ? c->Count() : 0;
    j["SawScale"] = c ? c->SawScale() : 1.0f;
    return j;
}

// The bots of the current level, dead ones included, in spawn order.
ordered_json Bots() {
    ordered_json j = ordered_json::array();
    for (Enemy* e : InLevel<Enemy>()) {
        engine::Transform& t = e->GetTransform();
        // The speed below is the length of the whole vector, so falling counts too: a velocity of
        // (3, 0, 4) gives 5, and (0, -2, 0) gives 2.
        glm::vec3 v = e->Body() ? e->Body()->Velocity() : glm::vec3(0);
        // May hold no state, in which case the section shows null; it must be tested before it is
        // dereferenced for its name.
        auto state = e->CurrentState();
        // A bot without a body is reported as alive, since only a body can tell that it was cut.
        SlicedObject* body = e->Sliced();
        SawCollector* saws = e->GetSawCollector();
        j.push_back({{"name", e->GetSceneObject().Name()},
                     {"position", Vec(t.Position())},
                     {"yaw", t.EulerAngles().y},
                     {"speed", glm::length(v)},
                     {"state", state ? ordered_json(Enemy::StateName(*state)) : ordered_json()},
                     {"alive", body ? body->IsWhole() : true},
                     {"Falling", e->Falling()},
                     {"Level", e->GetGrower() ? e->GetGrower()->Level() : 0},
                     {"Count", saws ? saws->Count() : 0}});
    }
    return j;
}

// The first key assigned turns the null j into an object; with no watch in the scene the section
// is null.
ordered_json Activity() {
    ordered_json j;
    if (ActivityWatch* w = FirstInScene<ActivityWatch>()) {
        j["still"] = w->Still();
        j["longestStill"] = w->LongestStill();
    }
    return j;
}

ordered_json JoystickSection() {
    Joystick* s = FirstInScene<Joystick>();
    // A discarded value differs from null or {}: StateDump::Build tests for it and writes no key
    // at all.
    if (!s || !s->Started()) return ordered_json(ordered_json::value_t::discarded);
    ordered_json j = ordered_json::object();
    j["input"] = {s->Input().x, s->Input().y};
    j["visible"] = s->Visible();
    return j;
}

}  // namespace

// The writers capture nothing and search afresh on every call, so they hold no pointer that could
// outlive a scene. A repeated call replaces each writer under its name and adds no second section.
void RegisterArenaDump() {
    StateDump::Register("borders", Borders);
    StateDump::Register("camera", Camera);
    StateDump::Register("props", Props);
    // The value comes from a static of SlicedObject, so this section needs no component lookup.
    StateDump::Register("halves", [] { return ordered_json(SlicedObject::LiveHalves()); });
}

// The order of these calls is the order of the keys in the document, so moving a line changes the
// output.
void RegisterFighterDump() {
    StateDump::Register("saws", Saws);
    StateDump::Register("fighters", Fighters);
    StateDump::Register("player", PlayerSection);
    StateDump::Register("bots", Bots);
    StateDump::Register("activity", Activity);
    StateDump::Register("joystick", JoystickSection);
}

}  // namespace game
