/*
 * Compares the text with the previewed skin's name each frame and sets it only when they differ.
 */
#include "game/shop/SkinNameLabel.h"

#include "engine/ui/Text.h"
#include "game/shop/ShopScreen.h"

namespace game {

void SkinNameLabel::LateUpdate() {
    if (!m_Screen || !m_Text) return;
    const int skin = m_Screen->PreviewSkin();
    // An index of -1 or one past the names gives an empty string.
    const std::string& name = skin >= 0 && static_cast<size_t>(skin) < m_Names.size() ? m_Names[static_cast<size_t>(skin)] : std::string();
    if (m_Text->GetText() != name) m_Text->SetText(name);
}

}  // namespace game
