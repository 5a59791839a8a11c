#pragma once
// VirtualStick: tells the input layer where the keys' and pads' steer finger goes down (the
// stick's home) and how far from it a full push is (the background's radius in pixels), so that
// a held key is a finger on this stick at full push. It sits beside the Joystick and publishes
// every frame, since the window can be resized at any time.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Joystick;

class VirtualStick : public engine::ComponentT<VirtualStick> {
public:
    // Configured in the scene.
    engine::Ref<Joystick> m_Joystick;
    glm::vec2 m_Home{0.5f, 0.2f};  // the home point as a fraction of the screen, origin bottom left

    // Publishes the geometry for the current screen (also called every frame).
    void Publish() const;

protected:
    void Start() override { Publish(); }
    void Update() override { Publish(); }
};

}  // namespace game
