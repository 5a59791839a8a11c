// Particle quads as the GL backend draws them, read back from an offscreen framebuffer: a flat
// particle lies in its plane (seen from an angle, its disc is squashed by the view's slant), a
// billboard faces the camera (a round disc from any angle).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "tests/core/Fixture.h"
#include "tests/render/GlContext.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr int Side = GlContext::Side;

// The extent in pixels of what is drawn in the particles' pure red.
struct Extent {
    int Width = 0, Height = 0;
    float Ratio() const { return Width > 0 ? static_cast<float>(Height) / static_cast<float>(Width) : 0.0f; }
};

Extent RedExtent(const std::vector<uint8_t>& rgba) {
    int x0 = Side, x1 = -1, y0 = Side, y1 = -1;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * Side + x) * 4];
            if (p[0] < 200 || p[1] > 60 || p[2] > 60) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    return {x1 - x0 + 1, y1 - y0 + 1};
}

class ParticleDrawTest : public GlSceneTest {
protected:
    // A camera `elevation` degrees above the horizon, looking at the origin from `azimuth`
    // degrees round the y axis (0: from -z), and one big red particle at the origin.
    Extent Draw(ParticleSystem::RenderModeType mode, glm::vec3 normal, glm::vec2 speed, float elevation, float azimuth) {
        SceneObject& camObj = scene->CreateObject("Camera");
        camObj.SetTag("MainCamera");
        camObj.AddComponent<Camera>().SetFieldOfView(40);
        const float e = glm::radians(elevation), a = glm::radians(azimuth);
        camObj.GetTransform().SetPosition(glm::vec3(-std::sin(a) * std::cos(e), std::sin(e), -std::cos(a) * std::cos(e)) * 8.0f);
        camObj.GetTransform().LookAt({0, 0, 0});

        auto& ps = scene->CreateObject("Effect").AddComponent<ParticleSystem>();
        ps.BurstCount = 1;
        ps.Lifetime = {10, 10};
        ps.StartSpeed = speed;
        ps.StartSize = {2, 2};
        ps.StartColor = ps.EndColor = {1, 0, 0, 1};
        ps.Gravity = 0;
        ps.Radius = 0;
        ps.RenderMode = mode;
        ps.PlaneNormal = normal;
        scene->Load();
        Step(1);
        EXPECT_EQ(ps.Particles().size(), 1u);
        renderer->Render();
        EXPECT_GE(renderer->LastFrame().Particles, 1);
        return RedExtent(renderer->ReadPixels());
    }
};

TEST_F(ParticleDrawTest, FlatQuadsLieInTheirPlaneAndBillboardsFaceTheCamera) {
    using Mode = ParticleSystem::RenderModeType;
    const glm::vec3 up(0, 1, 0);
    struct Case {
        const char* Name;
        Mode RenderMode;
        glm::vec3 Normal;
        glm::vec2 Speed;  // a creeping stain, or a spark that holds still
        float Elevation, Azimuth;
        float Ratio;  // the disc's screen height over its width
    };
    const Case cases[] = {
        // On the floor, a disc seen from e degrees up is squashed to about sin(e).
        {"stain seen from 45 degrees up", Mode::Flat, up, {0, 0.12f}, 45, 0, std::sin(glm::radians(45.0f))},
        {"stain seen from 20 degrees up, from the side", Mode::Flat, up, {0, 0.12f}, 20, 90, std::sin(glm::radians(20.0f))},
        {"stain with a downward normal", Mode::Flat, -up, {0, 0.12f}, 30, 30, std::sin(glm::radians(30.0f))},
        // A wall facing -z, seen level and 60 degrees round from its face: squashed across.
        {"blot on a wall", Mode::Flat, {0, 0, -1}, {0, 0}, 0, 60, 1 / std::cos(glm::radians(60.0f))},
        {"still billboard seen from 45 degrees up", Mode::Billboard, up, {0, 0}, 45, 0, 1},
        {"still billboard seen from 70 degrees up", Mode::Billboard, up, {0, 0}, 70, 120, 1},
        {"moving billboard seen from 20 degrees up", Mode::Billboard, up, {0, 0.12f}, 20, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SceneTest::SetUp();  // a fresh scene for each; the renderer stays
        const Extent ext = Draw(c.RenderMode, c.Normal, c.Speed, c.Elevation, c.Azimuth);
        ASSERT_GT(ext.Width, 20);
        ASSERT_GT(ext.Height, 20);
        // Perspective and the disc's soft rim blur the figure by a few pixels.
        EXPECT_NEAR(ext.Ratio(), c.Ratio, 0.08f * c.Ratio) << ext.Width << "x" << ext.Height;
    }
}

}  // namespace
