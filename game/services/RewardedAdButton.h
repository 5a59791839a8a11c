#pragma once
// RewardedAdButton: a button that offers a reward for watching a rewarded ad. With the no-ads
// switch on it grants the reward at once; otherwise it asks AdSystem for an ad, whose callback
// would grant it (with the current facade it never runs). It shows a loading indicator while no
// ad is ready and an ad icon while one is. Needs a Button on its own object.
//
// Indicators: the loading indicator is shown exactly while the button is not ready; the ad icon
// exactly while it is ready and ads are on. The two are never shown together.
#include <glm/glm.hpp>

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine { class Image; }

namespace game {

class RewardedAdButton : public engine::ComponentT<RewardedAdButton> {
public:
    engine::Event<> Rewarded;  // raised when the reward is granted

    // Configured in the scene.
    std::string m_Placement;
    engine::Ref<engine::Image> m_ButtonBack;  // the background; not tinted by readiness
    glm::vec4 m_Active{1};
    glm::vec4 m_Inactive{1};
    engine::Ref<engine::SceneObject> m_Loading;
    engine::Ref<engine::SceneObject> m_Ad;

    void ChangePlacement(const std::string& placement) { m_Placement = placement; }
    bool IsAdReady() const { return m_IsAdReady; }

protected:
    // Called just before Rewarded is raised; for buttons that grant something themselves.
    virtual void OnRewarded() {}

    void Start() override;
    void Update() override;

private:
    void SetAdReady(bool ready);
    void Click();
    void OnNoAdsChanged();
    void Grant();

    bool m_IsAdReady = true;
};

}  // namespace game
