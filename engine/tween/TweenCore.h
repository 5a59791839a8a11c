#pragma once
// TweenCore: one running tween as the TweenManager keeps it. The kinds of tween (values,
// rotations, punches, paths) differ only in Begin (read the start) and Apply (write the value
// for an eased progress); timing, loops, delay and completion are shared here.
#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine::detail {

struct TweenCore {
    virtual ~TweenCore() = default;
    // Reads the start value from the target; called once, on the first step after the delay.
    virtual void Begin() = 0;
    // Writes the value for eased progress e of the current loop (0 start, 1 end; may overshoot).
    virtual void Apply(float e) = 0;

    uint64_t Id = 0;
    RefBase Target;
    float Duration = 0;
    float Delay = 0;
    Ease EaseType = Ease::OutQuad;
    int Loops = 1;
    LoopType Loop = LoopType::Restart;
    bool Relative = false;
    bool Snapping = false;
    bool OrientToPath = false;  // path tweens only
    float LookAhead = 0.01f;
    std::function<void()> Complete;

    double Elapsed = 0;  // seconds stepped, delay included
    bool Started = false;
    bool Finished = false;
    bool Killed = false;

    bool Running() const { return !Finished && !Killed && Target.GetObject(); }
};

}  // namespace engine::detail
