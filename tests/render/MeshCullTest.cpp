// Back faces of closed meshes: which meshes the renderer takes as closed and facing outwards
// (only those have their back faces skipped), and what that looks like read back from an
// offscreen framebuffer: from outside a closed box its near face shows, mirrored or not; from
// inside it nothing of it shows, while an open box and a see-through closed one still show
// their far wall.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlRenderer.h"
#include "tests/core/Fixture.h"
#include "tests/render/GlContext.h"

using namespace engine;
using namespace engine::test;

namespace {

enum Face { Left, Right, Down, Up, Near, Far };  // -x, +x, -y, +y, -z, +z

struct BoxOptions {
    float Half = 1;
    glm::vec3 Centre{0};
    bool SharedCorners = false;  // one vertex per corner instead of one per face corner
    bool InsideOut = false;
    bool SplitSubMeshes = false;  // the last three faces in a second sub-mesh
    int SkipFace = -1;
    int FlipTriangle = -1;  // its winding turned over
    bool DropTriangle = false;  // the last triangle left out
};

// A box wound counter-clockwise seen from outside; face colours: near green, far red, the rest
// black.
void AddBox(Mesh& m, const BoxOptions& o) {
    if (m.SubMeshes.empty()) m.SubMeshes.resize(2);
    const auto corner = [&](glm::vec3 p) -> uint32_t {
        p = o.Centre + p * o.Half;
        if (o.SharedCorners)
            for (size_t i = 0; i < m.Positions.size(); ++i)
                if (m.Positions[i] == p) return static_cast<uint32_t>(i);
        m.Positions.push_back(p);
        m.Normals.push_back(glm::vec3(0, 1, 0));
        m.Colors.push_back(glm::vec4(0, 0, 0, 1));
        return static_cast<uint32_t>(m.Positions.size() - 1);
    };
    for (int f = 0; f < 6; ++f) {
        if (f == o.SkipFace) continue;
        const int axis = f / 2;
        const float sign = f % 2 ? 1.0f : -1.0f;
        glm::vec3 c(0), u(0), v(0);
        c[axis] = sign;
        u[(axis + 1) % 3] = 1;
        v[(axis + 2) % 3] = 1;
        // (p1 - p0) x (p2 - p0) = 4 u x v, the +axis direction: outward on the positive side.
        uint32_t p[4] = {corner(c - u - v), corner(c + u - v), corner(c + u + v), corner(c - u + v)};
        const glm::vec4 colour = f == Near ? glm::vec4(0, 1, 0, 1) : f == Far ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 0, 1);
        for (uint32_t i : p) m.Colors[i] = colour;
        if ((sign < 0) != o.InsideOut) std::swap(p[1], p[3]);
        auto& list = m.SubMeshes[o.SplitSubMeshes && f >= 3 ? 1 : 0];
        for (uint32_t i : {p[0], p[1], p[2], p[0], p[2], p[3]}) list.push_back(i);
    }
    auto& first = m.SubMeshes[0];
    if (o.FlipTriangle >= 0) std::swap(first[3 * o.FlipTriangle + 1], first[3 * o.FlipTriangle + 2]);
    if (o.DropTriangle) first.resize(first.size() - 3);
    if (m.SubMeshes[1].empty()) m.SubMeshes.resize(1);
}

Mesh Boxes(std::initializer_list<BoxOptions> boxes) {
    Mesh m;
    for (const BoxOptions& o : boxes) AddBox(m, o);
    return m;
}

Mesh OneFace() {
    Mesh m = Boxes({{}});
    m.SubMeshes[0].resize(6);
    return m;
}

TEST(ClosedOutwardTest, OnlyMeshesWhosePartsAllCloseAndFaceOutwards) {
    struct Case {
        const char* Name;
        Mesh Shape;
        bool Closed;
    };
    const Case cases[] = {
        {"a box with a vertex per face corner (hard edges)", Boxes({{}}), true},
        {"a box with shared corners", Boxes({{.SharedCorners = true}}), true},
        {"a box across two sub-meshes", Boxes({{.SplitSubMeshes = true}}), true},
        {"two boxes apart", Boxes({{}, {.Centre = {5, 0, 0}}}), true},
        {"a box turned inside out", Boxes({{.InsideOut = true}}), false},
        {"a box and an inside-out box", Boxes({{}, {.Centre = {5, 0, 0}, .InsideOut = true}}), false},
        {"a box without a face", Boxes({{.SkipFace = Near}}), false},
        {"a box without a triangle", Boxes({{.SharedCorners = true, .DropTriangle = true}}), false},
        {"a box with one triangle turned over", Boxes({{.SharedCorners = true, .FlipTriangle = 2}}), false},
        {"a box with one triangle twice", [] {
             Mesh m = Boxes({{.SharedCorners = true}});
             auto& idx = m.SubMeshes[0];
             idx.insert(idx.end(), idx.begin(), idx.begin() + 3);
             return m;
         }(), false},
        {"a single face", OneFace(), false},
        {"no triangles", Mesh{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(gl::ClosedOutward(c.Shape), c.Closed) << c.Name;
}

class MeshCullTest : public GlSceneTest {
protected:
    // The colour at the middle of the screen with the camera at `eye` looking down +z at `shape`.
    glm::ivec3 Centre(Mesh shape, glm::vec3 eye, glm::vec3 scale = glm::vec3(1), bool transparent = false) {
        SceneTest::SetUp();  // a fresh scene for each; the renderer stays
        SceneObject& camObj = scene->CreateObject("Camera");
        camObj.SetTag("MainCamera");
        camObj.AddComponent<Camera>().SetFieldOfView(40);
        camObj.GetTransform().SetPosition(eye);
        camObj.GetTransform().LookAt(eye + glm::vec3(0, 0, 1));
        SceneObject& box = scene->CreateObject("Box");
        box.GetTransform().SetLocalScale(scale);
        box.AddComponent<MeshFilter>().SharedMesh = std::make_shared<Mesh>(std::move(shape));
        auto& r = box.AddComponent<MeshRenderer>();
        auto mat = Material::Create("Box", glm::vec4(1, 1, 1, transparent ? 0.5f : 1.0f));
        mat->Unlit = true;
        mat->Transparent = transparent;
        r.Materials = {mat};
        r.ShadowCasting = false;
        scene->Load();
        Step(1);
        renderer->Render();
        EXPECT_EQ(renderer->LastFrame().Renderers, 1);
        const std::vector<uint8_t> px = renderer->ReadPixels();
        const size_t at = (static_cast<size_t>(GlContext::Side / 2) * GlContext::Side + GlContext::Side / 2) * 4;
        return {px[at], px[at + 1], px[at + 2]};
    }
};

bool Green(glm::ivec3 c) { return c.r < 40 && c.g > 215 && c.b < 40; }
bool Red(glm::ivec3 c) { return c.r > 215 && c.g < 40 && c.b < 40; }

TEST_F(MeshCullTest, OutsideAClosedBoxItsNearFaceShowsPlainOrMirrored) {
    const glm::vec3 eye(0, 0, -6);
    EXPECT_PRED1(Green, Centre(Boxes({{}}), eye));
    EXPECT_PRED1(Green, Centre(Boxes({{}}), eye, {-1, 1, 1}));  // the winding turned over
    EXPECT_PRED1(Red, Centre(Boxes({{}}), eye, {1, 1, -1}));  // mirrored front to back: the far face comes near
}

TEST_F(MeshCullTest, InsideAClosedBoxNothingOfItShowsButOpenOrSeeThroughBoxesDo) {
    const glm::vec3 eye(0, 0, 0);
    const glm::ivec3 closed = Centre(Boxes({{.Half = 3}}), eye);
    EXPECT_FALSE(Red(closed)) << closed.r << " " << closed.g << " " << closed.b;
    EXPECT_GT(closed.b, 200);  // the background gradient
    EXPECT_PRED1(Red, Centre(Boxes({{.Half = 3, .SkipFace = Near}}), eye));  // not closed: both sides
    const glm::ivec3 glass = Centre(Boxes({{.Half = 3}}), eye, glm::vec3(1), true);
    EXPECT_GT(glass.r, closed.r + 60);  // half the far wall's red over the background
    EXPECT_LT(glass.b, 200);
}

}  // namespace
