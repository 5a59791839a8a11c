#pragma once
// DeviceHint: a hint whose words speak the player's device. It shows m_Touch while a finger or
// the mouse was used last, m_Keys after a key, m_Pad after a game pad (Input::LastDevice), and
// switches as soon as the player changes device, also while it is showing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Text; }

namespace game {

class DeviceHint : public engine::ComponentT<DeviceHint> {
public:
    // Configured in the scene.
    engine::Ref<engine::Text> m_Text;
    std::string m_Touch, m_Keys, m_Pad;

    // The words for the device used last.
    const std::string& Words() const;

protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace game
