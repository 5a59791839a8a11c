#pragma once
// CameraFollower: sits on the scene camera and keeps it at a fixed offset from the player,
// climbing (and pulling back half as much) while the player grows or carries a bigger saw, and
// swinging into a close-up of the dancing player at a win.
//
// Suspended from construction until the level set-up calls Init with the new player's Grower and
// the camera's offset from the spawn point; suspended again at a win until the next Init. A lost
// level keeps it following the cut (inactive) player where it stood.
//
// The step runs in LateUpdate, after every fighter has moved this frame. Height is compared in
// world space, so a fighter's own height (a fall) counts too; the extra height changes at most
// 1 unit a second and takes effect in the next frame's placement.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Grower;
class SawCollector;

class CameraFollower : public engine::ComponentT<CameraFollower> {
public:
    static constexpr float Tilt = 45;           // degrees down while following
    static constexpr float HeightDeadBand = 0.1f;
    // Heights are sums of floats (spawn height, offset, growth, half the saw's size), so a
    // difference that is 0.1 in decimals comes out a few ulps either side of it; this much slack
    // keeps such a difference inside the band instead of nudging the camera by one frame's step.
    static constexpr float HeightTolerance = 1e-4f;
    static constexpr float HeightRate = 1;      // units a second
    static constexpr float BackPerHeight = 0.5f;
    static constexpr float CloseUpDown = 12.25f;
    static constexpr float CloseUpForward = 11.5f;
    static constexpr float CloseUpTilt = 35;
    static constexpr float CloseUpDuration = 1;

    // Called by the level set-up for every new player.
    void Init(Grower* player, glm::vec3 startOffset);
    // The height the followed fighter stands at when Init hands him over: the camera never
    // follows him below it (a fall off the edge is seen from the rim).
    float FloorY() const { return m_FloorY; }

    Grower* Target() const;
    glm::vec3 StartOffset() const { return m_StartOffset; }
    float OffsetY() const { return m_OffsetY; }
    bool Stopped() const { return m_Stop; }
    // The camera's offset from the followed fighter: each unit of extra height is also half a
    // unit further back.
    glm::vec3 Offset() const;
    // The height the camera settles at: one unit per growth level, half the loaded saw's growth.
    float TargetY() const;

protected:
    void LateUpdate() override;

private:
    void OnLevelPassed();

    engine::Ref<Grower> m_Grower;
    engine::Ref<SawCollector> m_SawCollector;
    glm::vec3 m_StartOffset{0};
    bool m_Stop = true;
    float m_OffsetY = 0;
    float m_FloorY = 0;
};

}  // namespace game
