#include "game/ui/WinScreen.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/services/AdSystem.h"
#include "game/services/AudioSystem.h"
#include "game/services/RewardedAdButton.h"
#include "game/ui/CoinsCollectorUI.h"
#include "game/ui/CoinsPanel.h"

namespace game {

void WinScreen::Start() {
    // The click listener cannot be removed on its own, so it holds the screen by handle instead.
    engine::Ref<WinScreen> self(this);
    m_Collect->OnClick().AddListener([self] { if (self) self->OnCollect(); });
    if (m_RewardedAd) m_RewardedAd->Rewarded.Subscribe(this, &WinScreen::OnRewardedAdCompleted);
    GameController::Instance()->LevelPassed.Subscribe(this, &WinScreen::Show);
    m_Subscribed = true;
    m_Content->SetActive(false);
}

void WinScreen::OnDestroy() {
    if (!m_Subscribed) return;
    if (m_RewardedAd) m_RewardedAd->Rewarded.Unsubscribe(this, &WinScreen::OnRewardedAdCompleted);
    // The controller may already be gone when the scene shuts down.
    if (GameController* gc = GameController::Instance()) gc->LevelPassed.Unsubscribe(this, &WinScreen::Show);
}

// The flight brings the counter's display up to the balance, so the coins must add up to the reward.
static_assert(WinScreen::CoinCount * WinScreen::CoinValue == GameController::LevelReward);

std::string WinScreen::CollectText() { return "Collect " + std::to_string(GameController::LevelReward); }

void WinScreen::Show() {
    UpdateView();
    m_Content->SetActive(true);
    m_Confetti->SetActive(true);
    if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayWin();
}

void WinScreen::UpdateView() {
    m_Collect->SetInteractable(true);
    if (m_RewardedAd) m_RewardedAd->GetSceneObject().SetActive(false);
    m_LevelCompleted->SetText("Level " + std::to_string(LevelsSystem::Instance()->CurrentLevelIndex) + "\nCompleted");
    m_MoneyRewardText->SetText(CollectText());
}

void WinScreen::OnCollect() { StartSequence(CollectProcess()); }

engine::Sequence WinScreen::CollectProcess() {
    // Off inside the click itself, so a second click cannot start a second collection.
    m_Collect->SetInteractable(false);

    // The reward icon's place in the screen's own frame: borrow it for a moment, keeping its
    // world position, and read its anchored position there.
    glm::vec2 dollarAnch;
    {
        engine::RectTransform& dollar = *m_DollarImage;
        engine::Transform& t = dollar.GetTransform();
        engine::Transform* parent = t.Parent();
        dollar.Layout();
        if (auto* own = GetComponent<engine::RectTransform>()) own->Layout();
        const glm::vec2 home = dollar.AnchoredPosition();
        t.SetParent(&GetTransform(), true);
        dollarAnch = dollar.AnchoredPosition();
        t.SetParent(parent, true);
        // Back home the local position equals the one the layout last wrote, so the rect would
        // keep the borrowed anchored position; give it its own back.
        dollar.SetAnchoredPosition(home);
    }
    dollarAnch += StartOffset;

    int i = 1;
    do {
        LaunchCoin(dollarAnch);
        co_await engine::Seconds(CoinInterval);
        ++i;
    } while (i < CoinCount + 1);
    co_await engine::Seconds(CloseDelay);
    Next();
}

void WinScreen::LaunchCoin(glm::vec2 start) {
    CoinsCollectorUI* pool = CoinsCollectorUI::Instance();
    engine::RectTransform* icon = pool->Pop(glm::vec3(0), true);
    engine::Transform& t = icon->GetTransform();
    t.SetLocalPosition(glm::vec3(0));
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalScale(glm::vec3(1));
    icon->SetAnchoredPosition(start);

    const glm::vec2 target = m_CoinsPanel->Rect()->AnchoredPosition() + TargetOffset;
    engine::Ref<engine::RectTransform> coin(icon);
    engine::Ref<CoinsPanel> panel = m_CoinsPanel;
    engine::Tween::To<glm::vec2>([icon] { return icon->AnchoredPosition(); },
                                 [icon](glm::vec2 p) { icon->SetAnchoredPosition(p); }, target, FlightTime, *icon)
        .SetSnapping(false)
        .OnComplete([coin, panel] {
            if (CoinsCollectorUI* p = CoinsCollectorUI::Instance(); p && coin) p->Push(coin.Get());
            if (panel) panel->AddCoin(CoinValue);
            if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayCoin();
        });
}

void WinScreen::Next() {
    m_Content->SetActive(false);
    // The index already counts this win, so the request starts with the third completed level.
    if (LevelsSystem::Instance()->TotalLevelNumber() > 3) AdSystem::Instance()->ShowInterstitial("after_level");
    GameController::Instance()->Restart();
}

}  // namespace game
