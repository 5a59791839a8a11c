/*
 * Shows one look in play by switching the variants' root objects, and in the shop by switching
 * renderers while the objects stay active. PrepareForShopView builds the renderer list that
 * UpdateShopView indexes, so it has to run first.
 */
#include "game/fighters/Skins.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderers.h"

namespace game {

engine::Animator* Skins::Init(int index) {
    // The random choice is handled before the range check, which would otherwise turn -1 into skin
    // 0.
    if (index == -1) {
        for (auto& s : m_Skins) s->GetSceneObject().SetActive(false);
        engine::Animator* pick = m_Skins[static_cast<size_t>(engine::Random::Range(0, Count()))].Get();
        pick->GetSceneObject().SetActive(true);
        return pick;
    }
    // With 4 skins, indices 0 to 3 pass, while 4 or -2 falls back to 0.
    if (index < 0 || index >= Count()) {
        engine::Log::Warning("Skin ", index, " does not exist on ", GetSceneObject().Name(), "; showing skin 0");
        index = 0;
    }
    SetSkin(index);
    return m_Skins[static_cast<size_t>(index)].Get();
}

void Skins::Hide() {
    for (auto& s : m_Skins) s->GetSceneObject().SetActive(false);
}

void Skins::SetSkin(int index) {
    if (index < 0 || index >= Count()) return;
    for (auto& s : m_Skins) s->GetSceneObject().SetActive(false);
    m_Skins[static_cast<size_t>(index)]->GetSceneObject().SetActive(true);
}

void Skins::PlayShopAnimation() {
    for (auto& s : m_Skins) s->Play("Dancing", 0, 0);
}

void Skins::PrepareForShopView() {
    m_Renderers.clear();
    for (auto& s : m_Skins) {
        s->GetSceneObject().SetActive(true);
        // A variant without a renderer still gets an entry, an empty one, so that positions keep
        // matching m_Skins.
        m_Renderers.emplace_back(s->GetSceneObject().GetComponentInChildren<engine::Renderer>(true));
    }
    for (auto& r : m_Renderers)
        if (r) r->SetEnabled(false);
}

void Skins::UpdateShopView(int index, bool active) {
    // The second size test covers a call made while the renderer list is still empty.
    if (index < 0 || index >= Count() || static_cast<size_t>(index) >= m_Renderers.size()) return;
    if (auto* r = m_Renderers[static_cast<size_t>(index)].Get()) r->SetEnabled(active);
}

}  // namespace game
