#include "engine/render/gl/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/gl/GlFont.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlUi.h"
#include "engine/render/gl/StbApi.h"

namespace engine {

namespace {

struct Vertex {
    glm::vec3 Position;
    glm::vec3 Normal;
    uint8_t Color[4];
    float Slot;
    uint8_t BoneIndex[4];
    uint8_t BoneWeight[4];
};

struct ParticleInstance {
    glm::vec4 PosSize;
    glm::vec4 Color;
    glm::vec4 Info;
};

struct MeshGpu {
    std::weak_ptr<Mesh> Source;
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLsizei Indices = 0;
    bool Skinned = false;
};

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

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

}  // namespace

struct GlRenderer::Impl {
    gl::Shader MeshShader, ParticleShader, BackgroundShader;
    bool Ok = false;
    struct {
        GLint ViewProj, Skinned, Bones, Base, Emission, Shade, Pass, LightDir, LightColor, Sky, Ground, CamPos;
    } U{};
    struct {
        GLint ViewProj, Right, Up;
    } PU{};
    GLint BgTop = -1, BgBottom = -1;

    std::unordered_map<const Mesh*, MeshGpu> Meshes;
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

    // Per-frame scratch, kept to avoid reallocating.
    struct Item {
        MeshGpu* Gpu = nullptr;
        const Renderer* Source = nullptr;
        const std::vector<glm::mat4>* Bones = nullptr;
        size_t FirstInstance = 0;
        size_t Instances = 0;
        bool Opaque = false, Transparent = false;
        float Distance = 0;
        int Triangles = 0;
    };
    std::vector<Renderer*> Renderers;
    std::vector<ParticleSystem*> Systems;
    std::vector<Item> Items;
    std::vector<glm::mat4> Instances;
    std::vector<ParticleInstance> ParticleData;

    static void ReleaseTarget(Target& t) {
        if (t.Fbo) glDeleteFramebuffers(1, &t.Fbo);
        if (t.Color) glDeleteTextures(1, &t.Color);
        if (t.Depth) glDeleteRenderbuffers(1, &t.Depth);
        t.Fbo = t.Color = t.Depth = 0;
    }

    ~Impl() {
        for (auto& [k, t] : Targets) ReleaseTarget(t);
        for (auto& [k, g] : Meshes) Release(g);
        GLuint b[] = {InstanceVbo, QuadVbo, ParticleVbo};
        glDeleteBuffers(3, b);
        GLuint v[] = {ParticleVao, EmptyVao};
        glDeleteVertexArrays(2, v);
    }

    static void Release(MeshGpu& g) {
        glDeleteVertexArrays(1, &g.Vao);
        glDeleteBuffers(1, &g.Vbo);
        glDeleteBuffers(1, &g.Ibo);
        g = MeshGpu{};
    }

    MeshGpu* Upload(const MeshPtr& mesh) {
        auto it = Meshes.find(mesh.get());
        if (it != Meshes.end()) {
            if (!it->second.Source.expired()) return &it->second;
            Release(it->second);
            Meshes.erase(it);
        }
        const Mesh& m = *mesh;
        const size_t n = m.Positions.size();
        std::vector<Vertex> verts(n);
        for (size_t i = 0; i < n; ++i) {
            Vertex& v = verts[i];
            v.Position = m.Positions[i];
            v.Normal = i < m.Normals.size() ? m.Normals[i] : glm::vec3(0, 1, 0);
            glm::vec4 c = i < m.Colors.size() ? m.Colors[i] : glm::vec4(1);
            for (int k = 0; k < 4; ++k) v.Color[k] = Byte(c[k]);
            v.Slot = 255;
            if (i < m.Bones.size()) {
                for (int k = 0; k < 4; ++k) {
                    v.BoneIndex[k] = static_cast<uint8_t>(std::min<uint32_t>(m.Bones[i].Index[k], MaxBones - 1));
                    v.BoneWeight[k] = Byte(m.Bones[i].Weight[k]);
                }
            } else {
                for (int k = 0; k < 4; ++k) v.BoneIndex[k] = v.BoneWeight[k] = 0;
                v.BoneWeight[0] = 255;
            }
        }
        // A vertex shared by two sub-meshes is copied so each copy can name its own slot.
        std::vector<uint32_t> indices;
        std::unordered_map<uint64_t, uint32_t> copies;
        for (size_t s = 0; s < m.SubMeshes.size(); ++s) {
            const float slot = s < static_cast<size_t>(MaxSlots) ? static_cast<float>(s) : 255.0f;
            for (uint32_t i : m.SubMeshes[s]) {
                if (i >= n) continue;
                if (verts[i].Slot == 255 || verts[i].Slot == slot) {
                    verts[i].Slot = slot;
                    indices.push_back(i);
                    continue;
                }
                const uint64_t key = (static_cast<uint64_t>(i) << 8) | s;
                auto c = copies.find(key);
                if (c == copies.end()) {
                    Vertex v = verts[i];
                    v.Slot = slot;
                    verts.push_back(v);
                    c = copies.emplace(key, static_cast<uint32_t>(verts.size() - 1)).first;
                }
                indices.push_back(c->second);
            }
        }
        MeshGpu g;
        g.Source = mesh;
        g.Indices = static_cast<GLsizei>(indices.size());
        g.Skinned = m.IsSkinned();
        glGenVertexArrays(1, &g.Vao);
        glBindVertexArray(g.Vao);
        glGenBuffers(1, &g.Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.Ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(Vertex);
        auto attr = [&](GLuint loc, GLint size, GLenum type, GLboolean norm, size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, type, norm, stride, reinterpret_cast<const void*>(offset));
        };
        attr(0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, Position));
        attr(1, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, Normal));
        attr(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, Color));
        attr(3, 1, GL_FLOAT, GL_FALSE, offsetof(Vertex, Slot));
        attr(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(Vertex, BoneIndex));
        attr(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, BoneWeight));
        glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
        for (GLuint k = 0; k < 4; ++k) {
            glEnableVertexAttribArray(6 + k);
            glVertexAttribDivisor(6 + k, 1);
        }
        glBindVertexArray(0);
        return &Meshes.emplace(mesh.get(), g).first->second;
    }

    // Drops the buffers of meshes nobody holds any more.
    void Sweep() {
        for (auto it = Meshes.begin(); it != Meshes.end();) {
            if (it->second.Source.expired()) {
                Release(it->second);
                it = Meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlRenderer::GlRenderer() : m(std::make_unique<Impl>()) {
    m->Ok = m->MeshShader.Build("mesh", gl::shaders::MeshVertex, gl::shaders::MeshFragment) &&
            m->ParticleShader.Build("particles", gl::shaders::ParticleVertex, gl::shaders::ParticleFragment) &&
            m->BackgroundShader.Build("background", gl::shaders::BackgroundVertex, gl::shaders::BackgroundFragment) &&
            m->Ui.Init();
    if (!m->Ok) return;
    auto& s = m->MeshShader;
    m->U = {s.Uniform("u_ViewProj"), s.Uniform("u_Skinned"), s.Uniform("u_Bones"), s.Uniform("u_Base"),
            s.Uniform("u_Emission"), s.Uniform("u_Shade"), s.Uniform("u_Pass"), s.Uniform("u_LightDir"),
            s.Uniform("u_LightColor"), s.Uniform("u_Sky"), s.Uniform("u_Ground"), s.Uniform("u_CamPos")};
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
    if (I.Frame % 120 == 0) I.Sweep();

    static const Light fallback;
    const Light* light = scene->FindObjectOfType<Light>();
    if (light && !light->IsActiveAndEnabled()) light = nullptr;
    const Light& L = light ? *light : fallback;
    const glm::vec3 lightDir = light ? -light->GetTransform().Forward() : glm::normalize(glm::vec3(-0.4f, 1.0f, -0.5f));

    // Cameras that draw into textures first, so the canvases below show this frame's pictures.
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    RenderTargets(*scene, L, lightDir);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));

    glViewport(0, 0, m_Size.x, m_Size.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.7f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Background gradient.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    I.BackgroundShader.Use();
    glUniform3fv(I.BgTop, 1, glm::value_ptr(L.BackgroundTop));
    glUniform3fv(I.BgBottom, 1, glm::value_ptr(L.BackgroundBottom));
    glBindVertexArray(I.EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_Stats.DrawCalls;

    Camera* cam = Camera::Main();
    if (cam) DrawView(*scene, *cam, m_Size, L, lightDir);

    // The canvases over everything.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_Stats.DrawCalls += I.Ui.Draw(m_Size);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawView(Scene& scene, const Camera& cam, glm::ivec2 size, const Light& L, glm::vec3 lightDir) {
    Impl& I = *m;
    // Effects (particles, stains, blob shadows) lie on the default layer.
    const bool effects = cam.Sees(DefaultLayer);
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const glm::mat4 view = cam.ViewMatrix();
    const glm::mat4 vp = cam.ProjectionMatrix(aspect) * view;
    const glm::vec3 camPos = cam.GetTransform().Position();

    // Gather: static renderers sharing a mesh and material list become one instanced item.
    I.Renderers.clear();
    I.Items.clear();
    I.Instances.clear();
    I.ParticleData.clear();
    scene.FindObjectsOfType<Renderer>(I.Renderers);
    std::map<std::vector<const void*>, size_t> groups;
    std::vector<std::pair<size_t, glm::mat4>> statics;  // item, model
    for (Renderer* r : I.Renderers) {
        if (!r->IsVisible() || !cam.Sees(r->Layer)) continue;
        MeshPtr mesh = r->RenderMesh();
        if (mesh->Positions.empty()) continue;
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r);
        glm::vec3 lo, hi;
        r->WorldBounds(lo, hi);
        const glm::vec3 restLo = lo, restHi = hi;
        glm::mat4 model = r->GetTransform().LocalToWorld();
        if (skinned) {
            if (Transform* root = skinned->RootBone.Get()) model = root->LocalToWorld();
            // Poses reach past the rest shape's box; widen it so a raised arm is not cut.
            glm::vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f * 1.4f + 0.2f;
            lo = c - e;
            hi = c + e;
        }
        if (Culled(vp, lo, hi)) continue;
        bool opaque = false, transparent = false, lit = false;
        const size_t slots = std::min<size_t>(mesh->SubMeshes.size(), MaxSlots);
        for (size_t s = 0; s < slots; ++s) {
            const Material* mat = r->MaterialFor(s).get();
            if (!mat) continue;
            (mat->Transparent ? transparent : opaque) = true;
            lit |= !mat->Unlit && !mat->Transparent;
        }
        if (!opaque && !transparent) continue;
        if (mesh->SubMeshes.size() > static_cast<size_t>(MaxSlots))
            Log::ErrorOnce("gl-slots:" + mesh->Name, "renderer: mesh ", mesh->Name, " has more than ", MaxSlots,
                           " sub-meshes; the rest are not drawn");
        ++m_Stats.Renderers;

        // Blob shadow under what stands on the floor.
        if (effects && r->ShadowCasting && lit && L.ShadowStrength > 0) {
            const float radius = 0.5f * std::max(restHi.x - restLo.x, restHi.z - restLo.z);
            const float height = restLo.y - L.ShadowPlaneY;
            if (radius <= L.BlobMaxRadius && height >= -0.25f && height <= L.BlobMaxHeight) {
                const float fade = 1.0f - std::max(0.0f, height) / L.BlobMaxHeight;
                glm::vec3 c = (restLo + restHi) * 0.5f;
                I.ParticleData.push_back({glm::vec4(c.x, L.ShadowPlaneY + 0.02f, c.z, radius * 2.4f),
                                          glm::vec4(0.1f, 0.08f, 0.2f, L.ShadowStrength * fade), glm::vec4(ModeBlob, 0, 0, 0)});
            }
        }

        MeshGpu* gpu = I.Upload(mesh);
        Impl::Item item;
        item.Gpu = gpu;
        item.Source = r;
        item.Opaque = opaque;
        item.Transparent = transparent;
        item.Distance = glm::length(((lo + hi) * 0.5f) - camPos);
        item.Triangles = static_cast<int>(gpu->Indices / 3);
        if (skinned) {
            item.Bones = &skinned->Skinning();
            item.Instances = 1;
            I.Items.push_back(item);
            statics.emplace_back(I.Items.size() - 1, model);
            continue;
        }
        std::vector<const void*> key{mesh.get()};
        for (auto& mat : r->Materials) key.push_back(mat.get());
        auto [it, fresh] = groups.emplace(std::move(key), I.Items.size());
        if (fresh) I.Items.push_back(item);
        else I.Items[it->second].Distance = std::min(I.Items[it->second].Distance, item.Distance);
        I.Items[it->second].Instances++;
        statics.emplace_back(it->second, model);
    }
    // Lay the instance matrices out item by item.
    {
        std::vector<size_t> next(I.Items.size());
        size_t total = 0;
        for (size_t i = 0; i < I.Items.size(); ++i) {
            I.Items[i].FirstInstance = total;
            next[i] = total;
            total += I.Items[i].Instances;
        }
        I.Instances.resize(total);
        for (auto& [item, model] : statics) I.Instances[next[item]++] = model;
    }
    glBindBuffer(GL_ARRAY_BUFFER, I.InstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(I.Instances.size() * sizeof(glm::mat4)), I.Instances.data(),
                 GL_STREAM_DRAW);

    I.MeshShader.Use();
    glUniformMatrix4fv(I.U.ViewProj, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(I.U.LightDir, 1, glm::value_ptr(glm::normalize(lightDir)));
    const glm::vec3 lc = L.Color * L.Intensity;
    glUniform3fv(I.U.LightColor, 1, glm::value_ptr(lc));
    const glm::vec3 sky = L.SkyColor * L.AmbientIntensity, ground = L.GroundColor * L.AmbientIntensity;
    glUniform3fv(I.U.Sky, 1, glm::value_ptr(sky));
    glUniform3fv(I.U.Ground, 1, glm::value_ptr(ground));
    glUniform3fv(I.U.CamPos, 1, glm::value_ptr(camPos));

    auto drawItem = [&](const Impl::Item& it, int pass) {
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
        glUniform4fv(I.U.Base, MaxSlots, glm::value_ptr(base[0]));
        glUniform4fv(I.U.Emission, MaxSlots, glm::value_ptr(emission[0]));
        glUniform4fv(I.U.Shade, MaxSlots, glm::value_ptr(shade[0]));
        glUniform1i(I.U.Pass, pass);
        const bool skin = it.Bones && !it.Bones->empty() && it.Gpu->Skinned;
        glUniform1i(I.U.Skinned, skin ? 1 : 0);
        if (skin) {
            const GLsizei n = static_cast<GLsizei>(std::min<size_t>(it.Bones->size(), MaxBones));
            glUniformMatrix4fv(I.U.Bones, n, GL_FALSE, glm::value_ptr((*it.Bones)[0]));
        }
        glBindVertexArray(it.Gpu->Vao);
        glBindBuffer(GL_ARRAY_BUFFER, I.InstanceVbo);
        for (GLuint k = 0; k < 4; ++k)
            glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<const void*>(it.FirstInstance * sizeof(glm::mat4) + k * sizeof(glm::vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, it.Gpu->Indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(it.Instances));
        ++m_Stats.DrawCalls;
        m_Stats.Triangles += it.Triangles * static_cast<int>(it.Instances);
    };

    // Opaque front to back so the depth test rejects hidden fragments early.
    std::vector<const Impl::Item*> order;
    for (auto& it : I.Items)
        if (it.Opaque) order.push_back(&it);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->Distance < b->Distance; });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    for (auto* it : order) drawItem(*it, 0);

    // Particles, stains and blobs: alpha blended over the opaque scene, depth tested only.
    I.Systems.clear();
    if (effects) scene.FindObjectsOfType<ParticleSystem>(I.Systems);
    const glm::vec3 right = cam.GetTransform().Right(), up = cam.GetTransform().Up();
    const size_t firstParticle = I.ParticleData.size();
    for (ParticleSystem* ps : I.Systems) {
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
            I.ParticleData.push_back({glm::vec4(pos, p.Size), p.Color,
                                      glm::vec4(flat ? ModeFlat : ModeBillboard, angle, normal.x, normal.z)});
            ++n;
        }
        m_Stats.Particles += static_cast<int>(n);
    }
    // Blobs first, then flat blots, then the rest, so what lies on the floor is under what flies.
    std::stable_sort(I.ParticleData.begin() + static_cast<long>(firstParticle), I.ParticleData.end(),
                     [](const ParticleInstance& a, const ParticleInstance& b) { return a.Info.x > b.Info.x; });
    if (!I.ParticleData.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        I.ParticleShader.Use();
        glUniformMatrix4fv(I.PU.ViewProj, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3fv(I.PU.Right, 1, glm::value_ptr(right));
        glUniform3fv(I.PU.Up, 1, glm::value_ptr(up));
        glBindVertexArray(I.ParticleVao);
        glBindBuffer(GL_ARRAY_BUFFER, I.ParticleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(I.ParticleData.size() * sizeof(ParticleInstance)),
                     I.ParticleData.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(I.ParticleData.size()));
        ++m_Stats.DrawCalls;
    }

    // Transparent surfaces back to front.
    order.clear();
    for (auto& it : I.Items)
        if (it.Transparent) order.push_back(&it);
    if (!order.empty()) {
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->Distance > b->Distance; });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        I.MeshShader.Use();
        for (auto* it : order) drawItem(*it, 1);
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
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
        DrawView(scene, *c, size, L, lightDir);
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
