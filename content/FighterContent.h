#pragma once
// The fighters' and saws' part of the scene: the stick on the canvas, the saw template and its
// pool, and the saw spawn points around the arena. The player template is built by
// BuildPlayerTemplate (Layout.h).
#include "content/Layout.h"
#include "content/art/EngineAdapters.h"

namespace game { class Joystick; class SawCollector; class Skins; }

namespace engine { class CapsuleCollider; class SceneObject; }

namespace content {

// A fighter's physical body, shared by the player and the bots: a rigid body steered on the
// floor plane and a standing capsule.
engine::CapsuleCollider& AddFighterPhysics(engine::SceneObject& character);

// What every fighter carries: the weapon slot and saw pack with their collector, and the
// hidden crown. Added after the looks, so the children keep their order.
struct FighterKit {
    game::SawCollector* Collector;
    engine::SceneObject* Crown;
};
FighterKit AddFighterKit(engine::SceneObject& character);

// One set of looks on a fighter: a child `name` holding one inactive variant per look, each
// dressed by AddFighterModel with `rig`, and the Skins component on the fighter that shows one.
game::Skins& AddSkinSet(engine::SceneObject& fighter, const std::string& name, const std::vector<FighterLook>& looks,
                        AccessoryRig rig);

// The shop's display character under `parent`: the nine shop skins as variants of one Skins
// component, each a single renderer on `layer` (accessories merged into its mesh), casting no
// blob shadow. It faces +z from the parent's origin.
game::Skins& BuildShopPreview(engine::SceneObject& parent, int layer);

// Builds the stick as the canvas's next child (so later screens, such as the start screen, lie
// above it), the saw pool and the spawn points; returns the stick for the level set-up.
game::Joystick& BuildFighterContent(engine::Scene& scene, engine::SceneObject& canvas, const SceneArt& art);

}  // namespace content
