/*
 * Maps the device used last to one of three configured texts; Refresh compares first, so the text
 * object is written only when its words change.
 */
#include "game/ui/DeviceHint.h"

#include "engine/input/Input.h"
#include "engine/ui/Text.h"

namespace game {

const std::string& DeviceHint::Words() const {
    switch (engine::Input::LastDevice()) {
        case engine::InputDevice::Keys: return m_Keys;
        case engine::InputDevice::Pad: return m_Pad;
        case engine::InputDevice::Touch: break;
    }
    return m_Touch;
}

void DeviceHint::Refresh() {
    engine::Text* t = m_Text.Get();
    if (t && t->GetText() != Words()) t->SetText(Words());
}

}  // namespace game
