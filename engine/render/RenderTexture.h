#pragma once
// RenderTexture: a picture a camera draws into instead of the screen, for the UI to show (a
// Sprite whose RenderTarget is this texture). The backend owns the GL objects and writes Handle
// when it first draws; until then Handle is 0 and an image showing it draws nothing. Size is in
// pixels; make it larger than the image shows it for smooth edges (the UI samples it linearly).
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace engine {

struct RenderTexture {
    glm::ivec2 Size{512, 512};
    uint32_t Handle = 0;  // backend colour texture; 0 until drawn
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
