#pragma once
// The GL renderer's state, shared by its two source files: GlRenderer.cpp (the frame, the
// background, effects, target textures, read-back) and GlMeshPass.cpp (gathering and culling
// the renderers, the opaque and transparent mesh passes).
#include "engine/render/gl/GlRenderer.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlUi.h"

namespace engine {

class ParticleSystem;
class Renderer;
struct RenderTexture;

namespace gl {

struct ParticleInstance {
    glm::vec4 PosSize;
    glm::vec4 Color;
    glm::vec4 Info;
};

// How the particle shader lays an instance's quad (its Info.x).
inline constexpr float ModeBillboard = 0, ModeFlat = 1, ModeBlob = 2;

// Straight alpha over what is there; the framebuffer's alpha gathers coverage.
inline void BlendOver() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace gl

struct GlRenderer::Impl {
    // The mesh program, and twins for calls whose every slot in the pass is unlit (the sky
    // dome: the same colours without the lighting, which a software rasteriser otherwise pays
    // for on every pixel of the sky) and for skinned meshes (only they pay for the bones).
    struct MeshProgram {
        gl::Shader Shader;
        GLint ViewProj = -1, Bones = -1, Base = -1, Emission = -1, Shade = -1, Pass = -1;
        GLint LightDir = -1, LightColor = -1, Sky = -1, Ground = -1, CamPos = -1;
        bool Build(const char* name, bool skinned, const char* fragment);
    };
    MeshProgram Lit, Unlit, LitSkinned, UnlitSkinned;
    const MeshProgram* Current = nullptr;  // the program in use during a view's mesh passes
    GLenum ViewFront = GL_CCW;  // how the view winds the outward faces of an unmirrored model
    GLenum Culling = 0;  // the front face while back faces are culled, 0 while both sides draw
    gl::Shader ParticleShader, BackgroundShader;
    bool Ok = false;
    struct {
        GLint ViewProj, Right, Up;
    } PU{};
    GLint BgTop = -1, BgBottom = -1;

    gl::MeshCache Meshes;
    struct Target {
        std::weak_ptr<RenderTexture> Source;
        glm::ivec2 Size{0};
        GLuint Fbo = 0, Color = 0, Depth = 0;
    };
    std::unordered_map<const RenderTexture*, Target> Targets;
    GLuint InstanceVbo = 0;
    GLuint QuadVbo = 0, ParticleVao = 0, ParticleVbo = 0;
    GLuint EmptyVao = 0;
    long long Frame = 0;
    gl::Ui Ui;

    // One camera's view of the scene for a frame.
    struct View {
        const Camera& Cam;
        glm::mat4 ViewProj;
        glm::vec3 CamPos;
        bool Effects;  // particles, stains and blob shadows lie on the default layer
    };
    // A draw call: one skinned renderer, or the static renderers sharing a mesh and materials.
    struct Item {
        gl::MeshGpu* Gpu = nullptr;
        const Renderer* Source = nullptr;
        const std::vector<glm::mat4>* Bones = nullptr;
        size_t FirstInstance = 0;
        size_t Instances = 0;
        bool Opaque = false, Transparent = false;
        bool UnlitOpaque = false, UnlitTransparent = false;  // every slot of that pass is unlit
        bool Mirrored = false;  // its model turns the winding over (a negative scale)
        float Distance = 0;
        float ScreenShare = 0;  // of the view, by its box, at most (of its instances)
        int Triangles = 0;
    };
    // Per-frame scratch, kept to avoid reallocating.
    std::vector<Renderer*> Renderers;
    std::vector<ParticleSystem*> Systems;
    std::vector<Item> Items;
    std::map<std::vector<const void*>, size_t> Groups;  // mesh and materials -> item
    std::vector<std::pair<size_t, glm::mat4>> Statics;   // item, model
    std::vector<glm::mat4> Instances;
    std::vector<gl::ParticleInstance> ParticleData;
    std::vector<const Item*> Order;

    static void ReleaseTarget(Target& t) {
        if (t.Fbo) glDeleteFramebuffers(1, &t.Fbo);
        if (t.Color) glDeleteTextures(1, &t.Color);
        if (t.Depth) glDeleteRenderbuffers(1, &t.Depth);
        t.Fbo = t.Color = t.Depth = 0;
    }

    ~Impl() {
        for (auto& [k, t] : Targets) ReleaseTarget(t);
        GLuint b[] = {InstanceVbo, QuadVbo, ParticleVbo};
        glDeleteBuffers(3, b);
        GLuint v[] = {ParticleVao, EmptyVao};
        glDeleteVertexArrays(2, v);
    }

    void DrawBackground(const Light& L, Stats& stats);
    // Gather and cull: the view's items, their instance matrices and the blob shadows.
    void Gather(Scene& scene, const View& view, const Light& L, Stats& stats);
    void GatherRenderer(Renderer& r, const View& view, const Light& L, Stats& stats);
    void AddBlobShadow(glm::vec3 lo, glm::vec3 hi, const Light& L);
    void UploadInstances();
    void SetLighting(const View& view, const Light& L, glm::vec3 lightDir);
    void DrawItem(const Item& it, int pass, Stats& stats);
    // Back faces culled (front faces wound `front`), or both sides drawn (0).
    void SetCulling(GLenum front);
    // With `background`, its gradient fills what the big surfaces and the sky leave.
    void DrawOpaque(Stats& stats, const Light* background);
    void GatherParticles(Scene& scene, Stats& stats);
    void DrawEffects(const View& view, Stats& stats);
    void DrawTransparent(Stats& stats);
};

}  // namespace engine
