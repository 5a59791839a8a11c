#pragma once
// The look every screen shares: one palette, the procedural shapes the screens paint with, and
// the pieces they are built from (bold labels, chunky buttons, gold coins, the coin counter,
// cards with a title band). The start, win and lose screens, the settings panel, the exit
// dialog, the HUD and the shop are one family: dark-glass panels, white cards, violet, gold and
// green accents, bold white labels.
#include <string>

#include "content/Layout.h"

namespace engine { class FocusScope; }
namespace game { class CoinsPanel; class ScalableButton; }

namespace content {

struct Palette {
    // Labels, and the shadow under a plain (lip-less) button.
    static inline const glm::vec4 Text{1, 1, 1, 1};
    static inline const glm::vec4 TextRim{0.08f, 0.06f, 0.16f, 0.6f};  // under white labels
    static inline const glm::vec4 Shadow{0, 0, 0, 0.35f};

    // Dialogs: the veil over the game, the card on it and the ink of its words.
    static inline const glm::vec4 Veil{0.04f, 0.06f, 0.16f, 0.62f};
    static inline const glm::vec4 LoseVeil{0.16f, 0.02f, 0.05f, 0.62f};
    static inline const glm::vec4 Card{1.0f, 0.98f, 0.94f, 1};
    static inline const glm::vec4 CardShadow{0, 0, 0, 0.28f};
    static inline const glm::vec4 Ink{0.2f, 0.18f, 0.34f, 1};
    static inline const glm::vec4 Divider{0.2f, 0.18f, 0.34f, 0.12f};

    // Accents; a button's lip is the darker tone under its face.
    static inline const glm::vec4 Indigo{0.42f, 0.32f, 0.98f, 1};  // title bands, the current level, the podium
    static inline const glm::vec4 Red{0.94f, 0.27f, 0.33f, 1};
    static inline const glm::vec4 RedLip{0.64f, 0.12f, 0.18f, 1};
    static inline const glm::vec4 Green{0.22f, 0.8f, 0.36f, 1};
    static inline const glm::vec4 GreenLip{0.1f, 0.54f, 0.22f, 1};
    static inline const glm::vec4 Orange{1.0f, 0.58f, 0.14f, 1};
    static inline const glm::vec4 OrangeLip{0.78f, 0.36f, 0.04f, 1};
    static inline const glm::vec4 Violet{0.62f, 0.36f, 0.96f, 1};
    static inline const glm::vec4 VioletLip{0.36f, 0.18f, 0.66f, 1};
    static inline const glm::vec4 Grey{0.72f, 0.71f, 0.76f, 1};
    static inline const glm::vec4 GreyLip{0.5f, 0.49f, 0.55f, 1};
    static inline const glm::vec4 Disabled{0.6f, 0.6f, 0.66f, 1};  // a button that cannot be pressed now

    // Gold: coins, the progress fill, the reward's glow.
    static inline const glm::vec4 Gold{1.0f, 0.8f, 0.16f, 1};
    static inline const glm::vec4 GoldDeep{0.86f, 0.55f, 0.04f, 1};
    static inline const glm::vec4 GoldLight{1.0f, 0.93f, 0.55f, 1};
    static inline const glm::vec4 Glow{1.0f, 0.86f, 0.3f, 0.35f};

    // Dark glass over the arena: the coin counter and the HUD's panels.
    static inline const glm::vec4 Glass{0.06f, 0.08f, 0.2f, 0.6f};
    static inline const glm::vec4 GlassTrack{0.02f, 0.03f, 0.1f, 0.55f};
    static inline const glm::vec4 BadgeRim{1, 1, 1, 0.9f};

    // The shop: a deep violet room, pale cards, green for the worn skin, yellow for the roulette.
    static inline const glm::vec4 ShopBack{0.17f, 0.13f, 0.4f, 1};
    static inline const glm::vec4 ShopBackLow{0.11f, 0.08f, 0.28f, 1};
    static inline const glm::vec4 Spot{0.55f, 0.45f, 1.0f, 0.22f};
    static inline const glm::vec4 PodiumTop{0.62f, 0.52f, 1.0f, 1};
    static inline const glm::vec4 ShopCard{0.95f, 0.94f, 1.0f, 1};
    static inline const glm::vec4 ShopCardShade{0.08f, 0.05f, 0.2f, 0.45f};
    static inline const glm::vec4 Silhouette{0.3f, 0.26f, 0.52f, 1};
    static inline const glm::vec4 Selected{0.25f, 0.88f, 0.4f, 1};
    static inline const glm::vec4 Highlight{1.0f, 0.82f, 0.18f, 1};
    static inline const glm::vec4 LockBadge{0.16f, 0.12f, 0.34f, 1};

    // The keys' focus ring: bright yellow with a dark edge, seen on violet, green and white alike.
    static inline const glm::vec4 Focus{1.0f, 0.9f, 0.2f, 1};
};

// The shapes the screens paint with, made once per process (drawn at a nominal 256 px).
struct UiShapes {
    engine::SpritePtr Solid = Shape("Solid", engine::SpriteKind::Solid);
    engine::SpritePtr Disc = Shape("Disc", engine::SpriteKind::Circle);
    engine::SpritePtr Card = Shape("Card", engine::SpriteKind::RoundedRect, 64);
    engine::SpritePtr Band = Shape("Band", engine::SpriteKind::RoundedRect, 46);
    engine::SpritePtr Pill = Shape("Pill", engine::SpriteKind::RoundedRect, 85);
    engine::SpritePtr Small = Shape("SmallRound", engine::SpriteKind::RoundedRect, 38);
    engine::SpritePtr Chip = Shape("Chip", engine::SpriteKind::RoundedRect, 6);
    engine::SpritePtr CoinRim = Shape("CoinRim", engine::SpriteKind::Ring, 7);
    engine::SpritePtr ThinRing = Shape("ThinRing", engine::SpriteKind::Ring, 5);
    engine::SpritePtr Halo = Shape("Halo", engine::SpriteKind::Ring, 14);  // the reward's glow, the tutorial's stick
    static const UiShapes& Get();
};

// A bold label centred in a new rect; lines of a longer text stand 1.1 sizes apart.
engine::Text& Label(engine::SceneObject& parent, const std::string& name, const RectLayout& layout, const std::string& text,
                    float size, glm::vec4 color = Palette::Text);

// A chunky button: a darker lip 12 units under a face of `shape` that the game's button shrinks
// when held. `face` is set to the face's object (for its label and icons).
game::ScalableButton& ChunkyButton(engine::SceneObject& parent, const std::string& name, const RectLayout& layout,
                                   const engine::SpritePtr& shape, glm::vec4 color, glm::vec4 lip,
                                   engine::SceneObject*& face);

// A gold coin drawn inside `o`, which gives the size: a disc with a deep rim, an inner ring and a
// small highlight.
void CoinFace(engine::SceneObject& o);

// The coin balance pinned to the top-right corner of `parent`: a glass panel with the number and
// a coin where the flying coins aim, (-15, -38) from the corner.
game::CoinsPanel& CoinCounter(engine::SceneObject& parent, const std::string& name);

// A card on a veil: a soft shadow 18 units under it, the card, and a band of `bandColor` at its top
// for the title, `bandHeight` tall. `band` is set to the band's object.
engine::SceneObject& Card(engine::SceneObject& parent, glm::vec2 size, glm::vec2 offset, glm::vec4 bandColor,
                          float bandHeight, engine::SceneObject*& band);

// The keys' focus order of the screen or dialog on `root`, with the ring every screen shares: a
// rounded yellow frame that stands FocusRingMargin units outside the focused button (or its
// frame). Add the buttons in the order Tab walks them; the first is focused at every opening.
constexpr float FocusRingMargin = 16;
engine::FocusScope& FocusOrder(engine::SceneObject& root, const std::string& name);

}  // namespace content
