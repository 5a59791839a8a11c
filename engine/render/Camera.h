#pragma once
// Camera: a perspective view of the scene from its object's pose. It is math and state only;
// the GL backend reads ViewMatrix() and ProjectionMatrix() to draw.
//
// Camera space follows the engine's axes: +x is the camera's Right(), +y its Up(), +z its
// Forward(), the direction it looks along. The object's scale is ignored.
// Screen space is pixels with the origin at the bottom left (as engine::Input reports touches);
// x grows towards the camera's right. The screen size is Input::ScreenSize().
//
// WorldToScreenPoint returns z = the distance along the view direction (camera-space z). A point
// behind the camera has z < 0 and its x, y are the mirrored projection: callers that place
// something on screen test z first.
//
// What a camera draws: the renderers whose Layer bit is set in CullingMask (all layers by
// default). A camera with a TargetTexture draws into that texture, cleared to BackgroundColor,
// before the screen is drawn, and never counts as the main camera; particles and blob shadows
// belong to the default layer and are drawn only by cameras that see it.
#include <glm/glm.hpp>

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class Camera final : public ComponentT<Camera> {
public:
    struct Ray {
        glm::vec3 Origin{0};
        glm::vec3 Direction{0, 0, 1};  // unit length
        glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
    };

    // The scene's main camera: the first enabled camera on an active object tagged
    // "MainCamera", else the first enabled camera on an active object; null when there is none.
    // Looked up on every call, so it follows cameras that are switched on and off.
    static Camera* Main();

    float FieldOfView() const { return m_FieldOfView; }  // vertical, degrees
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float Near() const { return m_Near; }
    void SetNear(float d) { m_Near = d; }
    float Far() const { return m_Far; }
    void SetFar(float d) { m_Far = d; }

    static glm::vec2 ScreenSize();  // Input::ScreenSize(), never zero in either axis
    float Aspect() const;           // screen width / height

    // World to camera space (+z forward, see above). Rigid: rotation and translation only.
    glm::mat4 ViewMatrix() const;
    // Camera space to GL clip space: +z forward maps to depth in [-1, 1] between Near and Far.
    glm::mat4 ProjectionMatrix(float aspect) const;

    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // Inverse of WorldToScreenPoint: screen x, y and camera-space depth z back to a world point.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // The ray from the near plane through a screen point, pointing away from the camera.
    Ray ScreenPointToRay(glm::vec2 screen) const;

    uint32_t CullingMask = 0xFFFFFFFFu;
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && ((CullingMask >> layer) & 1u) != 0; }
    RenderTexturePtr TargetTexture;
    glm::vec4 BackgroundColor{0, 0, 0, 0};  // what a target texture is cleared to

private:
    float m_FieldOfView = 60.0f;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
};

}  // namespace engine
