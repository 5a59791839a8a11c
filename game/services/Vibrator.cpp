/*
 * Gates haptic impacts by device support and by the time since the last one, and carries the
 * user's switch to both the preferences and the haptics layer.
 */
#include "game/services/Vibrator.h"

#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "game/core/GameContext.h"

namespace game {

bool Vibrator::IsSupported() {
    int& supported = Game().Vibrator.IsSupported;
    if (supported == -1) supported = engine::Haptics::IsSupported() ? 1 : 0;
    return supported == 1;
}

void Vibrator::ResetRunState() { Game().Vibrator = {}; }

void Vibrator::OnAwake() {
    m_VibratorActive = engine::Preferences::GetInt(VibratorActiveID, 1) != 0;
    engine::Haptics::SetActive(m_VibratorActive);
}

void Vibrator::VibratorActive(bool value) {
    if (value == m_VibratorActive) return;
    // The haptics layer is switched on before the sample is played; the other way round the sample
    // would meet a muted layer.
    m_VibratorActive = value;
    engine::Preferences::SetInt(VibratorActiveID, value ? 1 : 0);
    engine::Haptics::SetActive(value);
    if (value) Vibrate(false);  // a sample of what was switched on
}

void Vibrator::Vibrate(bool hard) {
    if (!IsSupported()) return;
    double now = engine::Time::Now();
    double& last = Game().Vibrator.LastVibrateTime;
    // Dropped impacts leave the stored time alone: after one at 5.0 s, a call at 5.15 is dropped
    // and one at 5.25 passes.
    if (now < last + MinInterval) return;
    last = now;
    engine::Haptics::Impact(hard ? engine::HapticImpact::Heavy : engine::HapticImpact::Medium);
}

}  // namespace game
