#pragma once
// Haptics: short impacts of the device's vibration motor. Three operations: a support query, a
// global switch (while off, no impact is produced) and an impact of a named strength. Impacts
// never fall back to a plain buzz. On a desktop the motor is a game pad's rumble: the window
// installs the pads as the backend, and the switch gates them like any other motor.
//
// The work is done by a backend the front end installs. Without one (headless runs and tests)
// the built-in recorder stands in: it reports support as configured (on by default) and keeps
// every impact it produced, so a run can be checked for what it would have felt like.
#include <functional>
#include <vector>

#include "engine/core/RunContext.h"

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual bool Supported() = 0;
    // May throw; Haptics swallows whatever it raises.
    virtual void Impact(HapticImpact type) = 0;
};

// The browser's motor, for the page: one navigator.vibrate pulse of PulseMs(type), where the
// browser has it, and the impact passed on to the backend beside it (the game pads' rumble).
// Installed like any backend, it is gated by the same switch: Haptics::Impact never reaches it
// while vibration is off. Outside a browser only the backend beside it is left.
class WebVibration final : public HapticsBackend {
public:
    explicit WebVibration(HapticsBackend* beside = nullptr) : m_Beside(beside) {}
    bool Supported() override;
    void Impact(HapticImpact type) override;
    // Short, distinct taps: a phone's motor is felt at a few tens of milliseconds.
    static int PulseMs(HapticImpact type);

private:
    HapticsBackend* m_Beside;
};

class Haptics {
public:
    static bool IsSupported();
    static void SetActive(bool active) { Run().Haptics.Active = active; }
    static bool Active() { return Run().Haptics.Active; }
    // One impact, if the switch is on. Errors of the backend are dropped without a report.
    static void Impact(HapticImpact type);

    // Null puts the recorder back.
    static void SetBackend(HapticsBackend* backend) { Run().Haptics.Backend = backend; }

    // The recorder: impacts produced while no backend is installed, in order.
    static const std::vector<HapticImpact>& Recorded() { return Run().Haptics.Recorded; }
    static void SetRecorderSupported(bool supported) { Run().Haptics.RecorderSupported = supported; }
    static int SupportQueries() { return Run().Haptics.Queries; }  // how often support was asked
    static void Reset();  // recorder supported, switch on, nothing recorded, no backend

private:
};

}  // namespace engine
