#pragma once
// Skins: switches between a character's looks. Every look is a child object (a variant) with its
// own animated model; m_Skins holds the variants' animators, in skin-index order, each on the
// variant's root object (the object that is switched on and off).
//
// Play mode: exactly one variant is active after Init or SetSkin, none after Hide; the character
// then drives the animator Init returned. Shop mode (PrepareForShopView): every variant is active
// and animating, and only the renderers of previewed variants are on, so moving the preview
// switches visibility and nothing else.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Renderer;
}  // namespace engine

namespace game {

class Skins : public engine::ComponentT<Skins> {
public:
    std::vector<engine::Ref<engine::Animator>> m_Skins;  // configured; not empty

    // Shows variant `index` (-1: a random one) and returns its animator. An index outside the
    // list (only a damaged save can hand one over) shows the first variant instead, so the
    // character is never left without a body.
    engine::Animator* Init(int index);
    void Hide();
    // Shows only variant `index`; an index outside the list changes nothing.
    void SetSkin(int index);
    void PlayShopAnimation();
    void PrepareForShopView();
    void UpdateShopView(int index, bool active);

    int Count() const { return static_cast<int>(m_Skins.size()); }

private:
    std::vector<engine::Ref<engine::Renderer>> m_Renderers;  // shop mode only, same order as m_Skins
};

}  // namespace game
