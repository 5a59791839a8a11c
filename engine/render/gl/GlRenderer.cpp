#include "engine/render/gl/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/gl/GlFont.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlUi.h"
#include "engine/render/gl/StbApi.h"

namespace engine {

static_assert(GlRenderer::MaxSlots == gl::MeshCache::MaxSlots && GlRenderer::MaxBones == gl::MeshCache::MaxBones);

namespace {

struct ParticleInstance {
    glm::vec4 PosSize;
    glm::vec4 Color;
    glm::vec4 Info;
};

// True when the box lies wholly outside one plane of the view volume.
bool Culled(const glm::mat4& vp, glm::vec3 lo, glm::vec3 hi) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c = vp * glm::vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1);
        outside[0] += c.x < -c.w;
        outside[1] += c.x > c.w;
        outside[2] += c.y < -c.w;
        outside[3] += c.y > c.w;
        outside[4] += c.z < -c.w;
        outside[5] += c.z > c.w;
    }
    for (int k : outside)
        if (k == 8) return true;
    return false;
}

// The share of the view that the box's projection covers at most: its screen rectangle clipped
// to the view, or all of it when the box reaches behind the camera.
float ScreenShare(const glm::mat4& vp, glm::vec3 lo, glm::vec3 hi) {
    glm::vec2 a(1), b(-1);
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c = vp * glm::vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1);
        if (c.w <= 1e-6f) return 1;
        const glm::vec2 p = glm::vec2(c) / c.w;
        a = glm::min(a, p);
        b = glm::max(b, p);
    }
    const glm::vec2 size = glm::clamp(b, -1.0f, 1.0f) - glm::clamp(a, -1.0f, 1.0f);
    return std::max(0.0f, size.x) * std::max(0.0f, size.y) / 4;
}

// How the particle shader lays an instance's quad (its Info.x).
constexpr float ModeBillboard = 0, ModeFlat = 1, ModeBlob = 2;

// A plane's unit normal turned to the upper side (y >= 0): a plane is the same either way, and
// the shader rebuilds y from x and z. A zero normal means the floor.
glm::vec3 PlaneNormalUp(glm::vec3 n) {
    const float len = glm::length(n);
    if (!(len > 1e-6f)) return {0, 1, 0};
    n /= len;
    return n.y < 0 ? -n : n;
}

void BlendOver() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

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
    std::vector<ParticleInstance> ParticleData;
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
    // With `background`, its gradient fills what the big surfaces and the sky leave.
    void DrawOpaque(Stats& stats, const Light* background);
    void GatherParticles(Scene& scene, Stats& stats);
    void DrawEffects(const View& view, Stats& stats);
    void DrawTransparent(Stats& stats);
};

bool GlRenderer::Impl::MeshProgram::Build(const char* name, bool skinned, const char* fragment) {
    std::string vertex = gl::shaders::MeshVertex;
    if (skinned) vertex.insert(vertex.find('\n') + 1, "#define SKINNED\n");  // after the version line
    if (!Shader.Build(name, vertex.c_str(), fragment)) return false;
    ViewProj = Shader.Uniform("u_ViewProj");
    Bones = Shader.Uniform("u_Bones");
    Base = Shader.Uniform("u_Base");
    Emission = Shader.Uniform("u_Emission");
    Shade = Shader.Uniform("u_Shade");
    Pass = Shader.Uniform("u_Pass");
    LightDir = Shader.Uniform("u_LightDir");
    LightColor = Shader.Uniform("u_LightColor");
    Sky = Shader.Uniform("u_Sky");
    Ground = Shader.Uniform("u_Ground");
    CamPos = Shader.Uniform("u_CamPos");
    return true;
}

GlRenderer::GlRenderer() : m(std::make_unique<Impl>()) {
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
    glGenVertexArrays(1, &m->EmptyVao);
    // Particles: a unit quad shared by every instance.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &m->ParticleVao);
    glBindVertexArray(m->ParticleVao);
    glGenBuffers(1, &m->QuadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m->QuadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &m->ParticleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m->ParticleVbo);
    for (GLuint k = 0; k < 3; ++k) {
        glEnableVertexAttribArray(1 + k);
        glVertexAttribPointer(1 + k, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>(k * sizeof(glm::vec4)));
        glVertexAttribDivisor(1 + k, 1);
    }
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::Ready() const { return m->Ok; }

void GlRenderer::SetFramebufferSize(glm::ivec2 pixels) { m_Size = glm::max(pixels, glm::ivec2(1)); }

void GlRenderer::Render() {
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
    const glm::vec3 lightDir = light ? -light->GetTransform().Forward() : glm::normalize(glm::vec3(-0.4f, 1.0f, -0.5f));

    // Cameras that draw into textures first, so the canvases below show this frame's pictures.
    glDisable(GL_CULL_FACE);  // surfaces are drawn from both sides
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    RenderTargets(*scene, L, lightDir);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));

    glViewport(0, 0, m_Size.x, m_Size.y);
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

// The gradient lies on the far plane: drawn after the opaque pass (depth tested, not written), it
// fills only what nothing covers, instead of the whole screen under the sky and arena.
void GlRenderer::Impl::DrawBackground(const Light& L, Stats& stats) {
    glEnable(GL_DEPTH_TEST);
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
    I.Gather(scene, view, L, m_Stats);
    I.SetLighting(view, L, lightDir);
    I.DrawOpaque(m_Stats, background ? &L : nullptr);
    if (view.Effects) I.GatherParticles(scene, m_Stats);
    I.DrawEffects(view, m_Stats);
    I.DrawTransparent(m_Stats);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::Impl::Gather(Scene& scene, const View& view, const Light& L, Stats& stats) {
    Renderers.clear();
    Items.clear();
    Groups.clear();
    Statics.clear();
    Instances.clear();
    ParticleData.clear();
    scene.FindObjectsOfType<Renderer>(Renderers);
    for (Renderer* r : Renderers)
        if (r->IsVisible() && view.Cam.Sees(r->Layer)) GatherRenderer(*r, view, L, stats);
    UploadInstances();
}

// One renderer: culled against the view, then its own item (skinned) or a share of the item of
// the static renderers with its mesh and materials (one instanced call).
void GlRenderer::Impl::GatherRenderer(Renderer& r, const View& view, const Light& L, Stats& stats) {
    MeshPtr mesh = r.RenderMesh();
    if (mesh->Positions.empty()) return;
    auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&r);
    glm::vec3 lo, hi;
    r.WorldBounds(lo, hi);
    const glm::vec3 restLo = lo, restHi = hi;
    glm::mat4 model = r.GetTransform().LocalToWorld();
    if (skinned) {
        if (Transform* root = skinned->RootBone.Get()) model = root->LocalToWorld();
        // Poses reach past the rest shape's box; widen it so a raised arm is not cut.
        glm::vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f * 1.4f + 0.2f;
        lo = c - e;
        hi = c + e;
    }
    if (Culled(view.ViewProj, lo, hi)) return;
    bool opaque = false, transparent = false, lit = false, litTransparent = false;
    const size_t slots = std::min<size_t>(mesh->SubMeshes.size(), MaxSlots);
    for (size_t s = 0; s < slots; ++s) {
        const Material* mat = r.MaterialFor(s).get();
        if (!mat) continue;
        (mat->Transparent ? transparent : opaque) = true;
        (mat->Transparent ? litTransparent : lit) |= !mat->Unlit;
    }
    if (!opaque && !transparent) return;
    if (mesh->SubMeshes.size() > static_cast<size_t>(MaxSlots))
        Log::ErrorOnce("gl-slots:" + mesh->Name, "renderer: mesh ", mesh->Name, " has more than ", MaxSlots,
                       " sub-meshes; the rest are not drawn");
    ++stats.Renderers;
    if (view.Effects && r.ShadowCasting && lit && L.ShadowStrength > 0) AddBlobShadow(restLo, restHi, L);

    gl::MeshGpu* gpu = Meshes.Upload(mesh, InstanceVbo);
    Item item;
    item.Gpu = gpu;
    item.Source = &r;
    item.Opaque = opaque;
    item.Transparent = transparent;
    item.UnlitOpaque = !lit;
    item.UnlitTransparent = !litTransparent;
    // What surrounds the camera (the sky dome) is the farthest thing there is, whatever its
    // centre: drawn after the rest of the opaque pass, its hidden pixels fail the depth test.
    const bool around = glm::all(glm::greaterThanEqual(view.CamPos, lo)) && glm::all(glm::lessThanEqual(view.CamPos, hi));
    item.Distance = around ? std::numeric_limits<float>::max() : glm::length(((lo + hi) * 0.5f) - view.CamPos);
    item.ScreenShare = ScreenShare(view.ViewProj, lo, hi);
    item.Triangles = static_cast<int>(gpu->Indices / 3);
    if (skinned) {
        item.Bones = &skinned->Skinning();
        item.Instances = 1;
        Items.push_back(item);
        Statics.emplace_back(Items.size() - 1, model);
        return;
    }
    std::vector<const void*> key{mesh.get()};
    for (auto& mat : r.Materials) key.push_back(mat.get());
    auto [it, fresh] = Groups.emplace(std::move(key), Items.size());
    if (fresh) Items.push_back(item);
    else {
        Items[it->second].Distance = std::min(Items[it->second].Distance, item.Distance);
        Items[it->second].ScreenShare = std::max(Items[it->second].ScreenShare, item.ScreenShare);
    }
    Items[it->second].Instances++;
    Statics.emplace_back(it->second, model);
}

// A soft blob under what stands on the floor, fading with its height above it.
void GlRenderer::Impl::AddBlobShadow(glm::vec3 lo, glm::vec3 hi, const Light& L) {
    const float radius = 0.5f * std::max(hi.x - lo.x, hi.z - lo.z);
    const float height = lo.y - L.ShadowPlaneY;
    if (radius > L.BlobMaxRadius || height < -0.25f || height > L.BlobMaxHeight) return;
    const float fade = 1.0f - std::max(0.0f, height) / L.BlobMaxHeight;
    glm::vec3 c = (lo + hi) * 0.5f;
    ParticleData.push_back({glm::vec4(c.x, L.ShadowPlaneY + 0.02f, c.z, radius * 2.4f),
                            glm::vec4(0.1f, 0.08f, 0.2f, L.ShadowStrength * fade), glm::vec4(ModeBlob, 0, 0, 0)});
}

// The instance matrices laid out item by item, in one buffer for every call of the view.
void GlRenderer::Impl::UploadInstances() {
    std::vector<size_t> next(Items.size());
    size_t total = 0;
    for (size_t i = 0; i < Items.size(); ++i) {
        Items[i].FirstInstance = total;
        next[i] = total;
        total += Items[i].Instances;
    }
    Instances.resize(total);
    for (auto& [item, model] : Statics) Instances[next[item]++] = model;
    glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Instances.size() * sizeof(glm::mat4)), Instances.data(),
                 GL_STREAM_DRAW);
}

void GlRenderer::Impl::SetLighting(const View& view, const Light& L, glm::vec3 lightDir) {
    const glm::vec3 dir = glm::normalize(lightDir), lc = L.Color * L.Intensity;
    const glm::vec3 sky = L.SkyColor * L.AmbientIntensity, ground = L.GroundColor * L.AmbientIntensity;
    for (const MeshProgram* P : {&Unlit, &UnlitSkinned, &LitSkinned, &Lit}) {
        P->Shader.Use();
        glUniformMatrix4fv(P->ViewProj, 1, GL_FALSE, glm::value_ptr(view.ViewProj));
        glUniform3fv(P->LightDir, 1, glm::value_ptr(dir));
        glUniform3fv(P->LightColor, 1, glm::value_ptr(lc));
        glUniform3fv(P->Sky, 1, glm::value_ptr(sky));
        glUniform3fv(P->Ground, 1, glm::value_ptr(ground));
        glUniform3fv(P->CamPos, 1, glm::value_ptr(view.CamPos));
    }
    Current = &Lit;
}

// One call: the item's material table, its bones, its instances; `pass` 0 opaque, 1 transparent.
void GlRenderer::Impl::DrawItem(const Item& it, int pass, Stats& stats) {
    glm::vec4 base[MaxSlots], emission[MaxSlots], shade[MaxSlots];
    const Mesh* mesh = it.Gpu->Source.lock().get();
    const size_t subs = mesh ? mesh->SubMeshes.size() : 0;
    for (int s = 0; s < MaxSlots; ++s) {
        const Material* mat = static_cast<size_t>(s) < subs ? it.Source->MaterialFor(static_cast<size_t>(s)).get() : nullptr;
        if (!mat) {
            base[s] = glm::vec4(0);
            emission[s] = glm::vec4(0, 0, 0, 4);
            shade[s] = glm::vec4(0);
            continue;
        }
        base[s] = mat->BaseColor;
        if (!mat->Transparent) base[s].a = 1;
        emission[s] = glm::vec4(mat->Emission, (mat->Unlit ? 1.0f : 0.0f) + (mat->Transparent ? 2.0f : 0.0f));
        shade[s] = glm::vec4(mat->Metallic, mat->Smoothness, 0, 0);
    }
    const bool skin = it.Bones && !it.Bones->empty() && it.Gpu->Skinned;
    const bool unlit = pass == 0 ? it.UnlitOpaque : it.UnlitTransparent;
    const MeshProgram& P = skin ? (unlit ? UnlitSkinned : LitSkinned) : (unlit ? Unlit : Lit);
    if (Current != &P) {
        P.Shader.Use();
        Current = &P;
    }
    glUniform4fv(P.Base, MaxSlots, glm::value_ptr(base[0]));
    glUniform4fv(P.Emission, MaxSlots, glm::value_ptr(emission[0]));
    glUniform4fv(P.Shade, MaxSlots, glm::value_ptr(shade[0]));
    glUniform1i(P.Pass, pass);
    if (skin) {
        const GLsizei n = static_cast<GLsizei>(std::min<size_t>(it.Bones->size(), MaxBones));
        glUniformMatrix4fv(P.Bones, n, GL_FALSE, glm::value_ptr((*it.Bones)[0]));
    }
    glBindVertexArray(it.Gpu->Vao);
    glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(it.FirstInstance * sizeof(glm::mat4) + k * sizeof(glm::vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, it.Gpu->Indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(it.Instances));
    ++stats.DrawCalls;
    stats.Triangles += it.Triangles * static_cast<int>(it.Instances);
}

// Opaque front to back so the depth test rejects hidden fragments early. But the big surfaces
// (the floor, front to back among themselves), what surrounds the camera (the sky) and the
// background gradient go first, then a flush: a rasteriser that works on threads of its own
// (software GL) fills them while the many small triangles of the rest are being set up, instead
// of waiting for the whole frame. The small ones are nearer than the sky and the gradient and
// overwrite them as before; only a surface meeting a big one at exactly equal depth could come
// out differently (the later wins a tie), and none in the game does.
void GlRenderer::Impl::DrawOpaque(Stats& stats, const Light* background) {
    constexpr float Big = 0.25f;  // of the view
    Order.clear();
    for (auto& it : Items)
        if (it.Opaque) Order.push_back(&it);
    std::sort(Order.begin(), Order.end(), [](auto* a, auto* b) { return a->Distance < b->Distance; });
    const auto small = std::stable_partition(Order.begin(), Order.end(), [](const Item* it) {
        return it->ScreenShare >= Big || it->Distance == std::numeric_limits<float>::max();
    });
    auto setUp = [this] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        Current = nullptr;  // the gradient's program may stand in between
    };
    setUp();
    for (auto i = Order.begin(); i != small; ++i) DrawItem(**i, 0, stats);
    if (background) DrawBackground(*background, stats);
    glFlush();
    setUp();
    for (auto i = small; i != Order.end(); ++i) DrawItem(**i, 0, stats);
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
        uint32_t n = 0;
        for (const auto& p : ps->Particles()) {
            glm::vec3 pos = glm::vec3(local * glm::vec4(p.Position, 1));
            // Flat quads are lifted off their plane a little, each by a hair more than the one
            // before, so overlapping blots do not flicker against the surface or each other.
            if (flat) pos += normal * (0.01f + 0.0005f * static_cast<float>(n % 16));
            // A fixed angle per particle keeps flat blots from all lining up.
            const float angle = static_cast<float>((n * 2654435761u) % 628u) * 0.01f;
            ParticleData.push_back({glm::vec4(pos, p.Size), p.Color,
                                    glm::vec4(flat ? ModeFlat : ModeBillboard, angle, normal.x, normal.z)});
            ++n;
        }
        stats.Particles += static_cast<int>(n);
    }
}

// Particles, flat blots and blob shadows: alpha blended over the opaque scene, depth tested only.
void GlRenderer::Impl::DrawEffects(const View& view, Stats& stats) {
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

// Transparent surfaces back to front.
void GlRenderer::Impl::DrawTransparent(Stats& stats) {
    Order.clear();
    for (auto& it : Items)
        if (it.Transparent) Order.push_back(&it);
    if (Order.empty()) return;
    std::sort(Order.begin(), Order.end(), [](auto* a, auto* b) { return a->Distance > b->Distance; });
    BlendOver();
    glDepthMask(GL_FALSE);
    Current = nullptr;  // the effects changed the program
    for (auto* it : Order) DrawItem(*it, 1, stats);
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
        if (t.Source.lock().get() != &rt || t.Size != size || !t.Fbo) {
            Impl::ReleaseTarget(t);
            t.Source = c->TargetTexture;
            t.Size = size;
            glGenTextures(1, &t.Color);
            glBindTexture(GL_TEXTURE_2D, t.Color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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
        rt.Handle = t.Color;
    }
    // Textures whose owners let them go.
    for (auto it = I.Targets.begin(); it != I.Targets.end();) {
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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom; images start at the top.
    std::vector<uint8_t> flipped(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + static_cast<long>(static_cast<size_t>(y) * row), row,
                    flipped.begin() + static_cast<long>(static_cast<size_t>(h - 1 - y) * row));
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return flipped;
}

bool GlRenderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    return gl::stb::WritePng(path, width, height, rgba.data());
}

}  // namespace engine
