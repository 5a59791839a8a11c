/*
 * Draws a frame of a scene with OpenGL: cameras with a target texture first, then the main
 * camera's view or a bare gradient, then the canvases. A view takes one path whatever it draws
 * into: gather the draw items, set the lighting, then draw opaque surfaces, effects and
 * transparent surfaces. Views share the same scratch lists, instance buffers and GL state, so one
 * must be finished before the next is gathered. The constructor needs a current GL context; if a
 * shader or the UI fails to start, Render draws nothing. The finished pixels can be read back and
 * written as a PNG.
 */
#include "engine/render/gl/GlRendererImpl.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/StbApi.h"

namespace engine {

// The material and bone tables are sized here and in the mesh cache separately; changing one limit
// alone stops the build.
static_assert(GlRenderer::MaxSlots == gl::MeshCache::MaxSlots && GlRenderer::MaxBones == gl::MeshCache::MaxBones);

using gl::BlendOver;
using gl::ParticleInstance;

namespace {

// A plane's unit normal turned to the upper side (y >= 0): a plane is the same either way, and
// the shader rebuilds y from x and z. A zero normal means the floor.
glm::vec3 PlaneNormalUp(glm::vec3 n) {
    const float len = glm::length(n);
    // Written as a negated comparison so that a NaN length also ends up as the floor. Otherwise
    // (0, -2, 0) becomes (0, -1, 0) and is then turned to (0, 1, 0).
    if (!(len > 1e-6f)) return {0, 1, 0};
    n /= len;
    return n.y < 0 ? -n : n;
}

}  // namespace

GlRenderer::GlRenderer() : m(std::make_unique<Impl>()) {
    // The chain stops at the first failure. The buffer and array names then stay 0, which the GL
    // delete calls in Impl's destructor ignore.
    m->Ok = m->Lit.Build("mesh", false, gl::shaders::MeshFragment) &&
            m->Unlit.Build("mesh-unlit", false, gl::shaders::MeshFragmentUnlit) &&
            m->LitSkinned.Build("mesh-skinned", true, gl::shaders::MeshFragment) &&
            m->UnlitSkinned.Build("mesh-skinned-unlit", true, gl::shaders::MeshFragmentUnlit) &&
            m->ParticleShader.Build("particles", gl::shaders::ParticleVertex, gl::shaders::ParticleFragment) &&
            m->BackgroundShader.Build("background", gl::shaders::BackgroundVertex, gl::shaders::BackgroundFragment) &&
            m->Ui.Init();
    if (!m->Ok) return;
    m->PU = {m->ParticleShader.Uniform("u_ViewProj"), m->ParticleShader.Uniform("u_Right"), m->ParticleShader.Uniform("u_Up")};
    m->BgTop = m->BackgroundShader.Uniform("u_Top");
    m->BgBottom = m->BackgroundShader.Uniform("u_Bottom");

    glGenBuffers(1, &m->InstanceVbo);
    // A core context refuses to draw without a bound vertex array, so the background, which has no
    // vertex attributes, binds this empty one.
    glGenVertexArrays(1, &m->EmptyVao);
    // Particles: a unit quad shared by every instance.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &m->ParticleVao);
    glBindVertexArray(m->ParticleVao);
    glGenBuffers(1, &m->QuadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m->QuadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The call records the buffer bound at this moment, so QuadVbo has to be bound before it and
    // ParticleVbo only after it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &m->ParticleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m->ParticleVbo);
    // Attributes 1 to 3 are the three vec4 of a ParticleInstance, at byte offsets 0, 16 and 32.
    // The divisor of 1 moves them on once per instance, while the quad's corners in attribute 0
    // advance per vertex.
    for (GLuint k = 0; k < 3; ++k) {
        glEnableVertexAttribArray(1 + k);
        glVertexAttribPointer(1 + k, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>(k * sizeof(glm::vec4)));
        glVertexAttribDivisor(1 + k, 1);
    }
    glBindVertexArray(0);
}

// Defined here because unique_ptr needs the complete Impl to delete it. Impl's destructor calls
// GL, so the context must still be current.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Ready() const { return m->Ok; }

// At least one pixel each way, so a window of (0, 0) cannot make DrawView divide by a zero height.
void GlRenderer::SetFramebufferSize(glm::ivec2 pixels) { m_Size = glm::max(pixels, glm::ivec2(1)); }

void GlRenderer::PrepareAhead() { gl::Font::PrepareAhead(gl::Ui::FontPattern); }
void GlRenderer::ForgetAhead() { gl::Font::ForgetAhead(); }

void GlRenderer::Render() {
    // Reset before the early returns, so a frame that draws nothing reports zeros rather than the
    // previous frame's counts.
    m_Stats = {};
    if (!m->Ok) return;
    Scene* scene = Scene::Current();
    if (!scene) return;
    Impl& I = *m;
    ++I.Frame;
    if (I.Frame % 120 == 0) I.Meshes.Sweep();

    static const Light fallback;
    const Light* light = scene->FindObjectOfType<Light>();
    if (light && !light->IsActiveAndEnabled()) light = nullptr;
    const Light& L = light ? *light : fallback;
    // Points from the surfaces towards the light, hence the minus before its forward axis.
    const glm::vec3 lightDir = light ? -light->GetTransform().Forward() : glm::normalize(glm::vec3(-0.4f, 1.0f, -0.5f));

    // Cameras that draw into textures first, so the canvases below show this frame's pictures.
    glDisable(GL_CULL_FACE);  // surfaces are drawn from both sides
    GLint screen = 0;
    // The caller's framebuffer need not be 0, and RenderTargets binds its own, so the binding is
    // saved and put back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    RenderTargets(*scene, L, lightDir);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));

    glViewport(0, 0, m_Size.x, m_Size.y);
    // glClear obeys both the scissor box and the depth mask; left over from earlier drawing,
    // either could keep part of the old frame or its depth.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.7f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera* cam = Camera::Main();
    if (cam) DrawView(*scene, *cam, m_Size, L, lightDir, true);
    else I.DrawBackground(L, m_Stats);

    // The canvases over everything.
    glDisable(GL_DEPTH_TEST);
    BlendOver();
    m_Stats.DrawCalls += I.Ui.Draw(m_Size);
    glDisable(GL_BLEND);
}

// The gradient lies on the far plane: drawn once the sky and the big surfaces are in (depth
// tested, not written), it fills only what they leave, instead of the whole screen under them.
void GlRenderer::Impl::DrawBackground(const Light& L, Stats& stats) {
    glEnable(GL_DEPTH_TEST);
    // The far plane's depth equals the cleared value of 1, so a strict less-than test would reject
    // the gradient everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    BackgroundShader.Use();
    glUniform3fv(BgTop, 1, glm::value_ptr(L.BackgroundTop));
    glUniform3fv(BgBottom, 1, glm::value_ptr(L.BackgroundBottom));
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.DrawCalls;
}

void GlRenderer::DrawView(Scene& scene, const Camera& cam, glm::ivec2 size, const Light& L, glm::vec3 lightDir,
                          bool background) {
    Impl& I = *m;
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const Impl::View view{cam, cam.ProjectionMatrix(aspect) * cam.ViewMatrix(), cam.GetTransform().Position(),
                          cam.Sees(DefaultLayer)};
    // The order matters: Gather empties ParticleData and adds the blob shadows, so GatherParticles
    // has to come later, and SetLighting sets the uniforms and the winding that DrawItem relies
    // on.
    I.Gather(scene, view, L, m_Stats);
    I.SetLighting(view, L, lightDir);
    I.DrawOpaque(m_Stats, background ? &L : nullptr);
    if (view.Effects) I.GatherParticles(scene, m_Stats);
    I.DrawEffects(view, m_Stats);
    I.DrawTransparent(m_Stats);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Every playing particle as a quad instance, after the blob shadows gathered with the renderers.
void GlRenderer::Impl::GatherParticles(Scene& scene, Stats& stats) {
    Systems.clear();
    scene.FindObjectsOfType<ParticleSystem>(Systems);
    for (ParticleSystem* ps : Systems) {
        if (!ps->IsActiveAndEnabled() || ps->Particles().empty()) continue;
        const bool flat = ps->RenderMode == ParticleSystem::RenderModeType::Flat;
        const glm::vec3 normal = flat ? PlaneNormalUp(ps->PlaneNormal) : glm::vec3(0, 1, 0);
        const glm::mat4 local = ps->WorldSpace ? glm::mat4(1) : ps->GetTransform().LocalToWorld();
        // Restarts for each system. The lift of flat quads repeats every 16 particles, running
        // from 0.01 to 0.0175.
        uint32_t n = 0;
        for (const auto& p : ps->Particles()) {
            glm::vec3 pos = glm::vec3(local * glm::vec4(p.Position, 1));
            // Flat quads are lifted off their plane a little, each by a hair more than the one
            // before, so overlapping blots do not flicker against the surface or each other.
            if (flat) pos += normal * (0.01f + 0.0005f * static_cast<float>(n % 16));
            // A fixed angle per particle keeps flat blots from all lining up.
            const float angle = static_cast<float>((n * 2654435761u) % 628u) * 0.01f;
            // The angle lies between 0 and 6.27, just under a full turn in radians. The product
            // wraps at 32 bits by design: particle 0 gets 0, particle 1 gets 2654435761 % 628 =
            // 337, so 3.37.
            ParticleData.push_back({glm::vec4(pos, p.Size), p.Color,
                                    glm::vec4(flat ? gl::ModeFlat : gl::ModeBillboard, angle, normal.x, normal.z)});
            ++n;
        }
        // Added up over the frame's views, so a system drawn by two cameras counts twice.
        stats.Particles += static_cast<int>(n);
    }
}

// Particles, flat blots and blob shadows: alpha blended over the opaque scene, depth tested only.
void GlRenderer::Impl::DrawEffects(const View& view, Stats& stats) {
    // The sort below goes by mode, highest first: 0, 2, 1, 2 becomes 2, 2, 1, 0. Being stable, it
    // keeps the gathering order within a mode.
    if (ParticleData.empty()) return;
    // Blobs first, then flat blots, then the rest, so what lies on the floor is under what flies.
    std::stable_sort(ParticleData.begin(), ParticleData.end(),
                     [](const ParticleInstance& a, const ParticleInstance& b) { return a.Info.x > b.Info.x; });
    BlendOver();
    glDepthMask(GL_FALSE);
    ParticleShader.Use();
    glUniformMatrix4fv(PU.ViewProj, 1, GL_FALSE, glm::value_ptr(view.ViewProj));
    glUniform3fv(PU.Right, 1, glm::value_ptr(view.Cam.GetTransform().Right()));
    glUniform3fv(PU.Up, 1, glm::value_ptr(view.Cam.GetTransform().Up()));
    glBindVertexArray(ParticleVao);
    glBindBuffer(GL_ARRAY_BUFFER, ParticleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ParticleData.size() * sizeof(ParticleInstance)),
                 ParticleData.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(ParticleData.size()));
    ++stats.DrawCalls;
}

void GlRenderer::RenderTargets(Scene& scene, const Light& L, glm::vec3 lightDir) {
    Impl& I = *m;
    std::vector<Camera*> cams;
    scene.FindObjectsOfType<Camera>(cams);
    for (Camera* c : cams) {
        if (!c->IsActiveAndEnabled() || !c->TargetTexture) continue;
        RenderTexture& rt = *c->TargetTexture;
        const glm::ivec2 size = glm::max(rt.Size, glm::ivec2(1));
        Impl::Target& t = I.Targets[&rt];
        // The map is keyed by address, which a new texture may reuse after an old one is freed;
        // the weak pointer tells them apart. A missing framebuffer means a new entry or a failed
        // attempt, which is tried again next frame.
        if (t.Source.lock().get() != &rt || t.Size != size || !t.Fbo) {
            Impl::ReleaseTarget(t);
            t.Source = c->TargetTexture;
            t.Size = size;
            glGenTextures(1, &t.Color);
            glBindTexture(GL_TEXTURE_2D, t.Color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps; with only level 0 present the texture
            // would be incomplete and could not be sampled.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glGenRenderbuffers(1, &t.Depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.Depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
            glGenFramebuffers(1, &t.Fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.Color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.Depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::ErrorOnce("gl-target", "renderer: a camera's target texture cannot be drawn into; it stays empty");
                Impl::ReleaseTarget(t);
                // The colour texture was just deleted, so the handle must not go on naming it.
                rt.Handle = 0;
                continue;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        const glm::vec4 bg = c->BackgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        DrawView(scene, *c, size, L, lightDir, false);
        // The handle is only lent: Targets owns the texture and deletes it on a resize or once the
        // RenderTexture is gone.
        rt.Handle = t.Color;
    }
    // Textures whose owners let them go.
    for (auto it = I.Targets.begin(); it != I.Targets.end();) {
        // Only an expired owner frees a target, so one whose camera is merely inactive keeps its
        // last picture.
        if (it->second.Source.expired()) {
            Impl::ReleaseTarget(it->second);
            it = I.Targets.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<uint8_t> GlRenderer::ReadPixels() const {
    const int w = m_Size.x, h = m_Size.y;
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Rows are packed without padding: at width 3 a row is 12 bytes, which an alignment of 8 would
    // stretch to 16, past the buffer's end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom; images start at the top.
    std::vector<uint8_t> flipped(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // Row y lands in row h - 1 - y: with three rows, 0 goes to 2 and 1 stays.
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + static_cast<long>(static_cast<size_t>(y) * row), row,
                    flipped.begin() + static_cast<long>(static_cast<size_t>(h - 1 - y) * row));
    // Blending leaves coverage in the alpha channel, which would make the saved image partly
    // see-through.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return flipped;
}

bool GlRenderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The PNG writer gets a bare pointer without a length, so the size is checked first: 2 by 2
    // pixels need exactly 16 bytes.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    return gl::stb::WritePng(path, width, height, rgba.data());
}

}  // namespace engine
