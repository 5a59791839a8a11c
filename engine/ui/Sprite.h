#pragma once
// Sprite: a picture an Image shows, shared between every Image that shows it (hold a SpritePtr).
// Either a texture the backend owns (Texture id, optionally with Pixels to upload) or a shape the
// backend draws itself (Kind other than Texture), so generated art needs no image files.
// Generated pictures that take long to draw (the shop's skin icons) are given as Draw instead of
// Pixels: the backend asks for PixelData() when it first shows the sprite, so a run that never
// shows it (headless, or a shop never opened) never pays for it.
// Border is the 9-slice inset in pixels of Size (left, bottom, right, top): a Sliced image keeps
// those margins at their pixel size and stretches only the middle.
#include <glm/glm.hpp>

#include "engine/render/RenderTexture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class SpriteKind {
    Texture,      // Texture / Pixels
    Solid,        // a filled rectangle
    Circle,       // a filled disc inscribed in the rect
    Ring,         // a circle outline, Param = thickness in pixels
    RoundedRect,  // Param = corner radius in pixels
};

struct Sprite {
    std::string Name;
    SpriteKind Kind = SpriteKind::Texture;
    uint32_t Texture = 0;          // backend handle; 0 until uploaded
    // Optional RGBA8, Size.x * Size.y * 4 bytes, bottom row first; filled by Draw on first use.
    mutable std::vector<uint8_t> Pixels;
    mutable std::function<std::vector<uint8_t>()> Draw;  // makes Pixels; run at most once
    glm::vec2 Size{0};             // pixels; what SetNativeSize and PreserveAspect use
    glm::vec4 Border{0};           // left, bottom, right, top
    float Param = 0;
    // A camera's picture (Kind Texture): drawn from the texture the camera rendered this frame;
    // nothing is drawn before its first render.
    std::shared_ptr<const RenderTexture> RenderTarget;

    bool HasBorder() const { return Border != glm::vec4(0); }
    bool HasPixels() const { return !Pixels.empty() || Draw; }
    // The pixels, drawn now if they were left to Draw (on the thread that shows the sprite).
    const std::vector<uint8_t>& PixelData() const {
        if (Draw) {
            auto draw = std::move(Draw);
            Draw = nullptr;
            Pixels = draw();
        }
        return Pixels;
    }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
