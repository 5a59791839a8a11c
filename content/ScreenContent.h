#pragma once
// The end-of-level screens on the canvas: the win screen (its card, collect button, reward icon,
// hidden reward-ad button and confetti), the lose screen with its restart button, the coin
// counter in the top-right corner, and the pool of flying coin icons with their template.
// Also the ad facade these screens call. Build after the scene's camera exists: the coin pool
// converts world positions through it.
#include "content/Layout.h"

namespace content {

// Adds the screens as the canvas's next children (above what is already there) and registers
// the "screens" dump section: {"win": content shown, "lose": shown, "coins": counter's number}.
void BuildScreenContent(engine::Scene& scene, engine::SceneObject& canvas);

}  // namespace content
