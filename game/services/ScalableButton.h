#pragma once
// ScalableButton: the game's button. A standard button that shrinks to 95 % while a finger holds
// it down and springs back when released, so a press is felt even without a colour change.
// A button on an inactive object does nothing at all, not even the standard transition.
// (The click sound, once per press, joins it when the game has an audio service.)
#include "engine/ui/Button.h"

namespace game {

class ScalableButton : public engine::ComponentT<ScalableButton, engine::Button> {
public:
    static constexpr float PressedScale = 0.95f;

protected:
    void DoStateTransition(engine::SelectionState state, bool instant) override;
    void InstantClearState() override;
};

}  // namespace game
