/*
 * Turns presses on the cell's button into Clicked events and switches the cell's images, frames
 * and scale as the screen asks. Apart from the index, the look is not stored in members: the
 * active flags of the child objects are the state, and Selected, Highlighted and ShowsOwned read
 * it back from them.
 */
#include "game/shop/ShopCell.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

void ShopCell::Start() {
    if (!m_Button) return;
    engine::Ref<ShopCell> self(this);
    m_Button->OnClick().AddListener([self] { if (ShopCell* c = self.Get()) c->OnClick(); });
    m_Listening = true;
}

void ShopCell::OnDestroy() {
    // RemoveAllListeners empties the button's whole list, so it runs only if Start added a
    // listener.
    if (m_Listening && m_Button) m_Button->OnClick().RemoveAllListeners();
}

void ShopCell::OnClick() { Clicked.Raise(m_Index); }

void ShopCell::Init(int index, const engine::SpritePtr& sprite) {
    m_Index = index;
    if (m_LockedItem) m_LockedItem->SetSprite(sprite);
    if (m_UnlockedItem) m_UnlockedItem->SetSprite(sprite);
}

void ShopCell::DropScale() { GetTransform().SetLocalScale(glm::vec3(0)); }

void ShopCell::UpdateView(bool unlocked, bool selected) {
    if (m_UnlockFrame) m_UnlockFrame->SetActive(false);
    if (m_UnlockedItem) m_UnlockedItem->GetSceneObject().SetActive(unlocked);
    if (m_LockedItem) m_LockedItem->GetSceneObject().SetActive(!unlocked);
    ActivateSelected(selected);
    // The tween starts from the current scale, so a cell at 0 after DropScale grows, while one
    // already at 1 stays as it is.
    engine::Tween::Scale(GetTransform(), 1.0f, GrowTime);
}

void ShopCell::ActivateUnlockAnimationFrame(bool active) {
    engine::Transform& t = GetTransform();
    if (active) {
        if (m_UnlockFrame) m_UnlockFrame->SetActive(true);
        engine::Tween::PunchScale(t, glm::vec3(HighlightPunch), HighlightPunchTime, PunchVibrato, PunchElasticity);
        return;
    }
    if (m_UnlockFrame) m_UnlockFrame->SetActive(false);
    engine::Tween::Kill(t);  // not completed: the scale is set below
    // A punch killed midway leaves the scale wherever it was, so it is put back to 1 by hand.
    t.SetLocalScale(glm::vec3(1));
}

void ShopCell::Unlock() {
    // Only this cell gets the selection frame; the caller has to clear the one on the cell
    // selected before.
    ActivateSelected(true);
    if (m_UnlockFrame) m_UnlockFrame->SetActive(false);
    if (m_UnlockedItem) m_UnlockedItem->GetSceneObject().SetActive(true);
    if (m_LockedItem) m_LockedItem->GetSceneObject().SetActive(false);
    engine::Tween::PunchScale(GetTransform(), glm::vec3(UnlockPunch), UnlockPunchTime, PunchVibrato, PunchElasticity);
}

void ShopCell::ActivateSelected(bool active) {
    if (m_SelectedFrame) m_SelectedFrame->SetActive(active);
}

bool ShopCell::Selected() const { return m_SelectedFrame && m_SelectedFrame->ActiveSelf(); }
bool ShopCell::Highlighted() const { return m_UnlockFrame && m_UnlockFrame->ActiveSelf(); }
bool ShopCell::ShowsOwned() const { return m_UnlockedItem && m_UnlockedItem->GetSceneObject().ActiveSelf(); }

}  // namespace game
