#pragma once
// ScalableButton: the game's button. A standard button that shrinks to 95 % while a finger holds
// it down and springs back when released, so a press is felt even without a colour change, and
// asks the audio service for the click sound once per press: a held button hears Pressed on
// every evaluation, so m_SoundPlayed remembers that this press already clicked until the button
// leaves the pressed state (or is cleared).
// A button on an inactive object does nothing at all, not even the standard transition.
#include "engine/ui/Button.h"

namespace game {

class ScalableButton : public engine::ComponentT<ScalableButton, engine::Button> {
public:
    static constexpr float PressedScale = 0.95f;

protected:
    void DoStateTransition(engine::SelectionState state, bool instant) override;
    void InstantClearState() override;

private:
    bool m_SoundPlayed = false;
};

}  // namespace game
