#pragma once
// CoinsCollectorUI: the pool of coin icons that fly into a coin counter. Its own object is a UI
// rect laid over the canvas; icons in flight are its children, so an icon's anchored position
// is in the same frame as the counter's (both rects must sit on full-canvas parents with the
// same anchors for the aim to land).
//
// Collect(position) is a whole one-coin flight: an icon appears at the screen point of a world
// position, flies to m_CoinPanel in 1 s while growing from half to double size, goes back into
// the pool and adds 1 to the counter. The win screen flies its own coins with Pop and Push.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ObjectPool.h"

namespace engine { class Camera; }

namespace game {

class CoinsPanel;

class CoinsCollectorUI : public ObjectPool<engine::RectTransform, CoinsCollectorUI> {
public:
    // Configured in the scene.
    engine::Ref<CoinsPanel> m_CoinPanel;
    engine::Ref<engine::Camera> m_Cam;  // turns a world position into a screen point

    static constexpr float FlightTime = 1.0f;
    static constexpr float GrowTime = 0.5f;

    void Collect(glm::vec3 position);

private:
    engine::RectTransform* Rect() const { return this->GetComponent<engine::RectTransform>(); }
};

}  // namespace game
