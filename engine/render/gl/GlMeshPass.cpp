#include "engine/render/gl/GlRendererImpl.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderers.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

using gl::BlendOver;

namespace {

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

}  // namespace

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
    item.Mirrored = glm::determinant(glm::mat3(model)) < 0;
    if (skinned) {
        item.Bones = &skinned->Skinning();
        item.Instances = 1;
        Items.push_back(item);
        Statics.emplace_back(Items.size() - 1, model);
        return;
    }
    std::vector<const void*> key{mesh.get()};
    for (auto& mat : r.Materials) key.push_back(mat.get());
    if (item.Mirrored) key.push_back(nullptr);  // a call culls with one winding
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
                            glm::vec4(0.1f, 0.08f, 0.2f, L.ShadowStrength * fade), glm::vec4(gl::ModeBlob, 0, 0, 0)});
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
    // How an unmirrored model's outward faces (counter-clockwise seen from outside) are wound
    // on the screen: a view transform that turns orientation over (a right-handed view with a
    // GL projection) keeps them counter-clockwise; this engine's camera, which looks down +z,
    // turns them clockwise.
    ViewFront = glm::determinant(view.ViewProj) < 0 ? GL_CCW : GL_CW;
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
    // A closed mesh's back faces lie behind its front ones: the opaque pass skips them, which
    // a software rasteriser would otherwise set up, bin and often shade (the floor's underside
    // first). The transparent pass shows the far side through the near one, so draws both.
    const GLenum front = it.Mirrored ? (ViewFront == GL_CCW ? GL_CW : GL_CCW) : ViewFront;
    SetCulling(pass == 0 && it.Gpu->Closed ? front : 0);
    glBindVertexArray(it.Gpu->Vao);
    glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(it.FirstInstance * sizeof(glm::mat4) + k * sizeof(glm::vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, it.Gpu->Indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(it.Instances));
    ++stats.DrawCalls;
    stats.Triangles += it.Triangles * static_cast<int>(it.Instances);
}

void GlRenderer::Impl::SetCulling(GLenum front) {
    if (front == Culling) return;
    if (!front) glDisable(GL_CULL_FACE);
    else {
        if (!Culling) glEnable(GL_CULL_FACE);
        glFrontFace(front);
    }
    Culling = front;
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
    SetCulling(0);  // the effects and the canvases draw both sides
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

}  // namespace engine
