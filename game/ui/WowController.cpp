/*
 * Turns saw hits into one popup and keeps count of the streak. Start subscribes to the game
 * controller's events, and OnDestroy drops them if the controller still exists. Each hit runs Wow,
 * which sets words, colour and tilt, moves the deadline on and stores the hide action. Update runs
 * that action once the deadline has passed, and HideWow zeroes the count, so the next hit starts a
 * new streak.
 */
#include "game/ui/WowController.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/core/CollectionsExtensions.h"
#include "game/core/GameController.h"
#include "engine/maths/Maths.h"

namespace game {

void WowController::Start() {
    GameController* gc = GameController::Instance();
    gc->LevelPassed.Subscribe(this, &WowController::Hide);
    gc->LevelFailed.Subscribe(this, &WowController::Hide);
    gc->LevelStarted.Subscribe(this, &WowController::Show);
    gc->PlayerSawStruck.Subscribe(this, &WowController::Wow);
    m_Subscribed = true;
}

void WowController::OnDestroy() {
    if (!m_Subscribed) return;
    if (GameController* gc = GameController::Instance()) {
        gc->LevelPassed.Unsubscribe(this, &WowController::Hide);
        gc->LevelFailed.Unsubscribe(this, &WowController::Hide);
        gc->LevelStarted.Unsubscribe(this, &WowController::Show);
        gc->PlayerSawStruck.Unsubscribe(this, &WowController::Wow);
    }
}

void WowController::Show() { GetSceneObject().SetActive(true); }
void WowController::Hide() { GetSceneObject().SetActive(false); }

void WowController::Wow() {
    engine::Text& text = *m_Wow;
    engine::Transform& t = text.GetTransform();
    text.GetSceneObject().SetActive(true);
    if (m_WowActive > 0) {
        // Past the fifth hit there is no word of its own; the last one stays.
        size_t n = std::min(static_cast<size_t>(m_WowActive - 1), m_Counters.size() - 1);
        // The count rises only at the end of Wow, so the second hit sees 1 and takes index 0,
        // "Double"; the sixth sees 5, and its 4 is held to 3, "Penta".
        text.SetText(m_Counters[n] + "\n" + m_LastWow);
        engine::Tween::Kill(t);  // the new punch starts from where the old one stands
    } else {
        m_LastWow = CollectionsExtensions::Random(m_Wows);
        text.SetText(m_LastWow);
    }
    text.SetColor(CollectionsExtensions::Random(m_Colors));
    float tilt = engine::Random::Range(-MaxTilt, MaxTilt);
    t.SetLocalRotation(engine::maths::AngleAxis(glm::radians(tilt), glm::vec3(0, 0, 1)));
    // HideWow leaves the text at scale zero and a killed punch may leave it part-way, so each hit
    // resets the scale before punching.
    t.SetLocalScale(glm::vec3(1));
    m_TimeToHide = engine::Time::Now() + ShowTime;
    engine::Tween::PunchScale(t, glm::vec3(1), PunchTime, 10, 1);
    ++m_WowActive;
    m_HideWow = [this] { HideWow(); };
}

void WowController::Update() {
    // The empty check comes first because m_TimeToHide starts at 0: the time test alone would let
    // the first frame call an empty function.
    if (!m_HideWow || engine::Time::Now() < m_TimeToHide) return;
    // Run a moved-out copy: the hide action clears m_HideWow, which must not be the callable
    // that is running.
    std::function<void()> hide = std::move(m_HideWow);
    hide();
}

void WowController::HideWow() {
    engine::Tween::Scale(m_Wow->GetTransform(), glm::vec3(0), ShrinkTime);
    m_HideWow = nullptr;
    m_WowActive = 0;
    m_TimeToHide = std::numeric_limits<double>::infinity();
}

}  // namespace game
