#pragma once
// Vibrator: the scene-wide service for short haptic impacts: medium when the player's saw hits
// something and when vibration is switched on, heavy when the player is cut. Impacts closer than
// 0.2 s of game time to the previous one are dropped (not queued, not upgraded), so a saw
// ploughing through a crowd buzzes once rather than in a blur.
//
// The user's switch lives in the preferences store under "VibratorActive" (missing = on) and is
// applied through the haptics layer's global switch; Vibrate itself does not look at it.
// Support is asked once per run; the last impact time is per run too (GameContext), so at a
// run's start an impact in the first 0.2 s of game time is dropped.
#include <string>

#include "game/core/Singleton.h"

namespace game {

class Vibrator : public Singleton<Vibrator> {
public:
    static inline const std::string VibratorActiveID = "VibratorActive";
    static constexpr float MinInterval = 0.2f;

    bool VibratorActive() const { return m_VibratorActive; }
    void VibratorActive(bool value);
    void Vibrate(bool hard);

    // A fresh run as far as the vibration limits go (tests).
    static void ResetRunState();

protected:
    void OnAwake() override;

private:
    static bool IsSupported();

    bool m_VibratorActive = true;
};

}  // namespace game
