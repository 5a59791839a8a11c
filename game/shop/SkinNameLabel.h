#pragma once
// SkinNameLabel: the name of the skin the shop's preview shows, under the podium. It follows the
// preview every frame, so it flickers through the names with the roulette and settles on the
// skin won; with no skin on show it is empty.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Text; }

namespace game {

class ShopScreen;

class SkinNameLabel : public engine::ComponentT<SkinNameLabel> {
public:
    // Configured.
    engine::Ref<ShopScreen> m_Screen;
    engine::Ref<engine::Text> m_Text;
    std::vector<std::string> m_Names;  // by skin index

protected:
    void LateUpdate() override;
};

}  // namespace game
