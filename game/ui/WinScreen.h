#pragma once
// WinScreen: opens on LevelPassed with the completed level's number and the level's coin reward. Its
// collect button flies five coins from the reward icon into the coin counter, 0.15 s apart, each
// adding 10 to the counter on arrival (the balance already holds the reward: the flight only
// brings the counter's display up to it); 1.5 s after the last launch the screen closes and the
// next level is set up. From the third completed level on, closing asks for an interstitial.
//
// The component's own object stays active (it runs the collection); only m_Content is shown and
// hidden. Its object is a rect over the whole canvas: the reward icon's position is read in that
// frame and must match the frame of the coin icons and the counter.
//
//   click ─ 5 launches, 0.15 s apart ─ 1.5 s ─ Next        (2.25 s; the last coin lands at 1.6 s)
#include <glm/glm.hpp>

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine { class Button; class RectTransform; class SceneObject; class Text; }

namespace game {

class CoinsPanel;
class RewardedAdButton;

class WinScreen : public engine::ComponentT<WinScreen> {
public:
    // Configured in the scene.
    engine::Ref<engine::SceneObject> m_Content;
    engine::Ref<engine::Button> m_Collect;
    engine::Ref<RewardedAdButton> m_RewardedAd;  // hidden every time the screen opens
    engine::Ref<engine::Text> m_LevelCompleted;
    engine::Ref<engine::Text> m_MoneyRewardText;
    engine::Ref<engine::RectTransform> m_DollarImage;  // the coins start from it
    engine::Ref<CoinsPanel> m_CoinsPanel;
    engine::Ref<engine::SceneObject> m_Confetti;  // hides itself when its effect ends

    static constexpr int CoinCount = 5;
    static constexpr int CoinValue = 10;
    static constexpr float CoinInterval = 0.15f;
    static constexpr float FlightTime = 1.0f;
    static constexpr float CloseDelay = 1.5f;
    static inline const glm::vec2 StartOffset{0, 40};     // above the reward icon's anchor
    static inline const glm::vec2 TargetOffset{-15, -38};  // from the counter's anchor

    // The button's words for the reward the controller pays.
    static std::string CollectText();

    void Show();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateView();
    void OnCollect();
    void Next();
    void OnRewardedAdCompleted() {}  // the reward button is hidden whenever the screen is open
    void LaunchCoin(glm::vec2 start);
    engine::Sequence CollectProcess();

    bool m_Subscribed = false;
};

}  // namespace game
