/*
 * Passes a press on the configured button to the screen object; without a button nothing is hooked
 * up.
 */
#include "game/shop/SkinsButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace game {

void SkinsButton::Awake() {
    if (!m_Btn) return;
    engine::Ref<SkinsButton> self(this);
    m_Btn->OnClick().AddListener([self] { if (SkinsButton* b = self.Get()) b->OnClick(); });
}

void SkinsButton::OnClick() {
    if (m_Screen) m_Screen->SetActive(true);
}

}  // namespace game
