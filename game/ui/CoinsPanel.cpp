/*
 * UpdateView overwrites the shown number and AddCoin shifts it, and both finish in Write so that
 * the label follows m_Showed.
 */
#include "game/ui/CoinsPanel.h"

#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Saturating.h"
#include "game/persistence/CoinsSystem.h"

namespace game {

engine::RectTransform* CoinsPanel::Rect() const { return GetComponent<engine::RectTransform>(); }

void CoinsPanel::Start() {
    CoinsSystem::Instance()->CoinsSpent.Subscribe(this, &CoinsPanel::UpdateView);
    // Lets OnDestroy tell a panel that subscribed from one destroyed before its Start ran.
    m_Subscribed = true;
    UpdateView();
}

void CoinsPanel::OnDestroy() {
    if (!m_Subscribed) return;
    // The balance service may be gone first when the scene shuts down.
    if (CoinsSystem* coins = CoinsSystem::Instance()) coins->CoinsSpent.Unsubscribe(this, &CoinsPanel::UpdateView);
}

void CoinsPanel::UpdateView() {
    m_Showed = CoinsSystem::Instance()->Coins();
    Write();
}

void CoinsPanel::AddCoin(int count) {
    // A plain signed addition would be undefined behaviour on overflow.
    m_Showed = SaturatingAdd(m_Showed, count);
    Write();
}

void CoinsPanel::Write() {
    // Without a label the number is still kept in m_Showed.
    if (m_Text) m_Text->SetText(std::to_string(m_Showed));
}

}  // namespace game
