/*
 * Impacts pass the switch in Run().Haptics first, then go to the installed backend, or to the
 * recorder's list when there is none. WebVibration is one such backend and can wrap a second one.
 * Exceptions from a backend stop in Haptics, so callers need no handling of their own.
 */
#include "engine/platform/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The Vibration API: missing on some browsers (and in some frames); a refusal is no error.
EM_JS(int, buzzcut_can_vibrate, (), { return (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') ? 1 : 0; });
EM_JS(void, buzzcut_vibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) {}
});
#endif

namespace engine {

int WebVibration::PulseMs(HapticImpact type) {
    switch (type) {
        case HapticImpact::Light: return 15;
        case HapticImpact::Medium: return 30;
        case HapticImpact::Heavy: return 60;
    }
    // Reached only by a value outside the three enumerators, which gives a pulse of zero length.
    return 0;
}

bool WebVibration::Supported() {
    bool beside = false;
    try {
        // A throw here counts as unsupported, so the browser's own check below still runs.
        beside = m_Beside && m_Beside->Supported();
    } catch (...) {
    }
#ifdef __EMSCRIPTEN__
    if (buzzcut_can_vibrate()) return true;
#endif
    return beside;
}

void WebVibration::Impact(HapticImpact type) {
#ifdef __EMSCRIPTEN__
    if (buzzcut_can_vibrate()) buzzcut_vibrate(PulseMs(type));
#endif
    if (m_Beside) m_Beside->Impact(type);
}

bool Haptics::IsSupported() {
    ++Run().Haptics.Queries;
    if (Run().Haptics.Backend) {
        try {
            return Run().Haptics.Backend->Supported();
        } catch (...) {
            return false;
        }
    }
    return Run().Haptics.RecorderSupported;
}

void Haptics::Impact(HapticImpact type) {
    // Tested before the recorder too, so nothing is recorded while the switch is off.
    if (!Run().Haptics.Active) return;
    if (!Run().Haptics.Backend) {
        Run().Haptics.Recorded.push_back(type);
        return;
    }
    try {
        Run().Haptics.Backend->Impact(type);
    } catch (...) {
        // A failed buzz is not worth a report; the game goes on.
    }
}

void Haptics::Reset() {
    Run().Haptics = {};
}

}  // namespace engine
