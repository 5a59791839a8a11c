#include "game/services/RewardedAdButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/services/AdSystem.h"

namespace game {

void RewardedAdButton::Start() {
    engine::Ref<RewardedAdButton> self(this);
    if (auto* button = GetComponent<engine::Button>())
        button->OnClick().AddListener([self] { if (self) self->Click(); });
    AdSystem::Instance()->NoAdsChanged.Subscribe(this, &RewardedAdButton::OnNoAdsChanged);
    OnNoAdsChanged();
}

void RewardedAdButton::Update() {
    AdSystem* ads = AdSystem::Instance();
    if (ads->NoAds()) return;
    SetAdReady(ads->IsRewardedReady());
}

void RewardedAdButton::SetAdReady(bool ready) {
    if (ready == m_IsAdReady) return;
    m_IsAdReady = ready;
    if (m_Loading) m_Loading->SetActive(!ready);
    if (m_Ad) m_Ad->SetActive(ready);
}

void RewardedAdButton::OnNoAdsChanged() {
    AdSystem* ads = AdSystem::Instance();
    // With no ads the button is always ready. Otherwise it takes the facade's readiness right
    // away rather than first reading "not ready" and waiting a frame for the poll, which would
    // show the loading indicator and the ad icon together for that frame.
    SetAdReady(ads->NoAds() || ads->IsRewardedReady());
    if (m_Loading) m_Loading->SetActive(!m_IsAdReady);
    if (m_Ad) m_Ad->SetActive(m_IsAdReady && !ads->NoAds());
}

void RewardedAdButton::Grant() {
    OnRewarded();
    Rewarded.Raise();
}

void RewardedAdButton::Click() {
    AdSystem* ads = AdSystem::Instance();
    if (ads->NoAds()) {
        Grant();
        return;
    }
    if (!m_IsAdReady) return;
    engine::Ref<RewardedAdButton> self(this);
    ads->ShowRewarded(m_Placement, [self] { if (self) self->Grant(); });
}

}  // namespace game
