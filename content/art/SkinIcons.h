#pragma once
// SkinIcons: the shop's pictures of the skins, drawn from the skins themselves. Each icon is a
// bust of the fighter mesh in that skin's materials with its accessories, turned a little to the
// side, shaded like the game's toon lighting and ringed by a dark sticker outline, on a clear
// background. A small software rasteriser draws them on the CPU (supersampled, depth tested),
// so the icons exist headless too and always match what the player will wear.
//
//   std::vector<IconImage> icons = RenderSkinIcons(PlayerSkins(), 256);  // ~10 ms for nine
#include <cstdint>
#include <future>
#include <vector>

#include "content/art/Skins.h"
#include "engine/ui/Sprite.h"

namespace content {

struct IconImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // Width * Height * 4 bytes, bottom row first, straight alpha
    // The pixel at (x, y), y from the bottom.
    const uint8_t* At(int x, int y) const { return &Rgba[(static_cast<size_t>(y) * Width + x) * 4]; }
};

IconImage RenderSkinIcon(const SkinDesc& skin, int size);
std::vector<IconImage> RenderSkinIcons(const std::vector<SkinDesc>& skins, int size);

// The icon as a sprite that draws itself when it is first shown (a third of a headless start
// went on drawing nine icons nobody sees). The skin is copied, so the sprite stands alone.
engine::SpritePtr SkinIconSprite(const SkinDesc& skin, int size);

// Draws the icons among `icons` that are not drawn yet on a worker thread, one after the other,
// so that the shop finds them ready when it first opens instead of stalling a frame for about
// 90 ms; a sprite shown before its turn waits for its own icon only. Call it on the thread that shows the
// sprites, before that thread could ask for them. The worker reads the fighter's shared meshes,
// which live until the program's end: whoever starts it must wait for the returned drawing before
// returning from main (IconsDrawing::wait), or the worker may outlive them. Where there are no
// threads it does nothing (the drawing is not valid()) and the icons are drawn when first shown.
using IconsDrawing = std::shared_future<size_t>;  // how many icons the worker drew
[[nodiscard]] IconsDrawing DrawSkinIconsAhead(const std::vector<engine::SpritePtr>& icons);

}  // namespace content
