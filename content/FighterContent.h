#pragma once
// The fighters' and saws' part of the scene: the stick on the canvas, the saw template and its
// pool, and the saw spawn points around the arena. The player template is built by
// BuildPlayerTemplate (Layout.h).
#include "content/Layout.h"
#include "content/art/EngineAdapters.h"

namespace game { class Grower; class Joystick; class SawCollector; class SlicedObject; class Skins; }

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

// The parts every fighter holds references to, the player and the bots alike (their fields have
// the same names): wired in this one place, so a part given to one kind is never forgotten for
// the other, which would leave a reference empty at run time.
template <class Fighter>
void WireFighterParts(Fighter& f, const FighterKit& kit, game::Grower& grower, game::SlicedObject* body) {
    f.m_SawCollector = kit.Collector;
    f.m_Grower = &grower;
    f.m_Sliced = body;
    f.m_Crown = kit.Crown;
}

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
