#pragma once
// GlRenderer: the scene layer that draws each frame (SceneSystem::Render) into the current GL
// framebuffer: background, every visible Renderer lit by the scene's Light, blob shadows, every
// playing ParticleSystem, then every Canvas on top. Cameras with a target texture draw into it
// first (the layers they see only), so an image on a canvas can show a live 3D view.
//
//   auto renderer = std::make_unique<engine::GlRenderer>();  // a GL 3.3 core context is current
//   renderer->SetFramebufferSize({w, h});  // on start and whenever the window changes
//   scene.AddSystem(std::move(renderer));  // Scene::Frame renders in its render phase; the
//                                          // scene frees it, so free the scene before the context
//
// A view is drawn in phases: gather and cull (renderers into draw items, blob shadows), opaque
// items front to back, effects (particles and shadows), transparent items back to front; the
// canvases go over the screen's view last.
//
// Invariants:
// - Meshes are uploaded once and freed with their Mesh (see GlMeshCache.h).
// - One draw call per skinned renderer and one per group of static renderers sharing a mesh
//   and material list (instanced). A renderer's sub-meshes go in the same call: each vertex
//   carries its sub-mesh slot and the materials are a uniform table (at most MaxSlots).
//   Transparent materials take a second call after the opaque ones.
// - Particles, floor stains and blob shadows are one instanced call; each canvas is one call
//   per run of elements that share a texture.
// - Colours are shown as given: a material's BaseColor is what a fully lit surface shows.
#include "engine/render/gl/GlApi.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"

namespace engine {

class Camera;
class Light;

class GlRenderer final : public SceneSystem {
public:
    static constexpr int MaxSlots = 8;    // materials a renderer can show in one call
    static constexpr int MaxBones = 48;   // bones a skinned mesh can have

    struct Stats {
        int DrawCalls = 0;
        int Triangles = 0;
        int Renderers = 0;  // drawn this frame
        int Particles = 0;
    };

    // Starts what a renderer needs that takes no GL (the UI font and its atlas) on a worker
    // thread, before there is a context to make one in; the first renderer made takes it.
    static void PrepareAhead();
    // Waits for what PrepareAhead started and no renderer took, and drops it (before the
    // program ends: the worker uses what lives until then).
    static void ForgetAhead();

    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Ready() const;  // shaders built; false means the context lacks what is needed
    void SetFramebufferSize(glm::ivec2 pixels);
    glm::ivec2 FramebufferSize() const { return m_Size; }

    void Render() override;
    const Stats& LastFrame() const { return m_Stats; }

    // The current framebuffer as RGBA8, top row first, alpha forced opaque.
    std::vector<uint8_t> ReadPixels() const;
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

private:
    // One camera's view of the scene into the bound framebuffer of `size` pixels, with the
    // light's background gradient where nothing is drawn when `background` is set.
    void DrawView(Scene& scene, const Camera& cam, glm::ivec2 size, const Light& light, glm::vec3 lightDir,
                  bool background);
    // Every active camera with a target texture draws into it.
    void RenderTargets(Scene& scene, const Light& light, glm::vec3 lightDir);

    struct Impl;
    std::unique_ptr<Impl> m;
    glm::ivec2 m_Size{540, 960};
    Stats m_Stats;
};

}  // namespace engine
