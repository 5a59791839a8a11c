#pragma once
// WinScreenConfetti: the win screen's confetti. Activating its object rains its child pieces
// (small UI rects) from above the top edge down past the bottom, each spinning, then the object
// hides itself, so the win screen only ever switches it on. The pieces' spread and timing come
// from their index, not from the run's random generator, so the confetti never changes what the
// rest of a seeded run draws.
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace game {

class WinScreenConfetti : public engine::ComponentT<WinScreenConfetti> {
public:
    // Configured in the scene.
    float m_FallTime = 1.8f;     // seconds from the top edge to below the bottom, per piece
    float m_MaxDelay = 0.6f;     // the last piece leaves this much after the first
    float m_Drift = 160.0f;      // sideways travel, canvas units

    float Duration() const { return m_MaxDelay + m_FallTime; }

protected:
    void OnEnable() override;

private:
    engine::Sequence HideWhenDone();
};

}  // namespace game
