#include "content/art/SkinIcons.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <limits>

#include "content/art/CpuSkinning.h"
#include "content/art/Fighter.h"

namespace content {

namespace {

// The framing, in the fighter's space: a bust from the chest up, with room above the head for
// the tallest accessory (horns, ears, the halo), turned a quarter of the way to its left.
constexpr float FrameCentreY = 1.47f;
constexpr float FrameHalf = 0.55f;
constexpr float Yaw = -28.0f;     // degrees about +y
constexpr float Pitch = 8.0f;     // degrees, looking slightly down
constexpr int Supersample = 2;
constexpr float OutlinePart = 0.028f;  // outline width as a part of the icon's size
const glm::vec3 OutlineColor{0.11f, 0.09f, 0.22f};
const glm::vec3 LightDir = glm::normalize(glm::vec3(-0.45f, 0.75f, 0.55f));  // towards the light, view space
const glm::vec3 Sky{0.62f, 0.64f, 0.78f}, Ground{0.34f, 0.3f, 0.36f};

// Depth-tested, shaded afterwards: each pixel keeps the nearest surface's normal and material,
// so the lighting runs once per visible pixel, not once per covered one.
struct Raster {
    int W, H;
    std::vector<float> Depth;
    std::vector<glm::vec3> Normal;
    std::vector<const MaterialDesc*> Material;
    Raster(int w, int h)
        : W(w), H(h), Depth(static_cast<size_t>(w) * h, std::numeric_limits<float>::infinity()),
          Normal(static_cast<size_t>(w) * h, glm::vec3(0)), Material(static_cast<size_t>(w) * h, nullptr) {}
};

struct ShadedVertex {
    glm::vec3 P;  // x, y in raster pixels, z the depth (smaller is nearer)
    glm::vec3 N;  // view space: +x right, +y up, +z towards the viewer
};

glm::vec3 Shade(glm::vec3 base, glm::vec3 emission, float smooth, glm::vec3 n) {
    n = glm::normalize(n);
    if (n.z < 0) n.z = -n.z * 0.2f;  // a back face seen through a gap: light it as if facing us
    // The game's toon terms: a soft band terminator over a hemisphere ambient, a small highlight.
    const float ndl = glm::dot(n, LightDir);
    const float t = std::clamp((ndl + 0.15f) / 0.7f, 0.0f, 1.0f);
    const float diff = 0.55f * t * t * (3 - 2 * t) + 0.45f * std::max(ndl, 0.0f);
    const glm::vec3 hemi = glm::mix(Ground, Sky, n.y * 0.5f + 0.5f);
    const glm::vec3 v{0, 0, 1};
    const glm::vec3 h = glm::normalize(LightDir + v);
    const float specular = std::pow(std::max(glm::dot(n, h), 0.0f), 8.0f + 88.0f * smooth) * (0.04f + 0.6f * smooth) * (ndl > 0);
    const float rim = std::pow(1.0f - std::max(glm::dot(n, v), 0.0f), 4.0f) * 0.22f;
    return glm::min(base * (hemi + glm::vec3(0.95f) * diff) + glm::vec3(specular) + rim * Sky + emission, glm::vec3(1));
}

void DrawTriangle(Raster& r, const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c, const MaterialDesc& m) {
    const float area = (b.P.x - a.P.x) * (c.P.y - a.P.y) - (b.P.y - a.P.y) * (c.P.x - a.P.x);
    if (std::fabs(area) < 1e-8f) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.P.x, b.P.x, c.P.x}))));
    const int x1 = std::min(r.W - 1, static_cast<int>(std::ceil(std::max({a.P.x, b.P.x, c.P.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.P.y, b.P.y, c.P.y}))));
    const int y1 = std::min(r.H - 1, static_cast<int>(std::ceil(std::max({a.P.y, b.P.y, c.P.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float w0 = ((b.P.x - px) * (c.P.y - py) - (b.P.y - py) * (c.P.x - px)) / area;
            const float w1 = ((c.P.x - px) * (a.P.y - py) - (c.P.y - py) * (a.P.x - px)) / area;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * a.P.z + w1 * b.P.z + w2 * c.P.z;
            const size_t i = static_cast<size_t>(y) * r.W + x;
            if (z >= r.Depth[i]) continue;
            r.Depth[i] = z;
            r.Normal[i] = w0 * a.N + w1 * b.N + w2 * c.N;
            r.Material[i] = &m;
        }
}

// The fighter's parts shared by every icon: the mesh and the bones' rest matrices.
struct Body {
    engine::Mesh Mesh = MakeFighterMesh();
    SkeletonData Skeleton = MakeFighterSkeleton();
    std::vector<glm::mat4> Bones = WorldMatrices(Skeleton, RestPose(Skeleton));
    static const Body& Get() {
        static const Body b;
        return b;
    }
};

void DrawMesh(Raster& r, const engine::Mesh& mesh, const glm::mat4& model, const glm::mat4& view,
              const std::vector<MaterialDesc>& materials) {
    const glm::mat4 mv = view * model;
    const glm::mat3 nm = glm::mat3(mv);  // rigid with uniform scale: fine for normals
    const float scale = static_cast<float>(r.H) / (2 * FrameHalf);
    std::vector<ShadedVertex> v(mesh.Positions.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const glm::vec3 p = glm::vec3(mv * glm::vec4(mesh.Positions[i], 1));
        v[i].P = {r.W * 0.5f + p.x * scale, r.H * 0.5f + p.y * scale, -p.z};
        v[i].N = nm * (i < mesh.Normals.size() ? mesh.Normals[i] : glm::vec3(0, 1, 0));
    }
    for (size_t s = 0; s < mesh.SubMeshes.size() && s < materials.size(); ++s) {
        const auto& idx = mesh.SubMeshes[s];
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size()) continue;
            DrawTriangle(r, v[idx[t]], v[idx[t + 1]], v[idx[t + 2]], materials[s]);
        }
    }
}

// The squared distance from each pixel to the nearest pixel at least half covered (a large
// value where there is none): the lower envelope of parabolas along each column, then along each
// row, as in the classic linear-time Euclidean distance transform.
void Transform1D(const float* f, int n, float* d, std::vector<int>& v, std::vector<float>& z) {
    constexpr float Inf = 1e20f;
    v.assign(static_cast<size_t>(n), 0);
    z.assign(static_cast<size_t>(n) + 1, 0);
    int k = 0;
    v[0] = 0;
    z[0] = -Inf;
    z[1] = Inf;
    for (int q = 1; q < n; ++q) {
        float sv;
        while (true) {
            const int p = v[static_cast<size_t>(k)];
            sv = ((f[q] + static_cast<float>(q * q)) - (f[p] + static_cast<float>(p * p))) / static_cast<float>(2 * q - 2 * p);
            if (sv > z[static_cast<size_t>(k)] || k == 0) break;
            --k;
        }
        if (sv <= z[static_cast<size_t>(k)]) {  // k == 0 and the new parabola wins everywhere
            v[0] = q;
            z[0] = -Inf;
            z[1] = Inf;
            continue;
        }
        ++k;
        v[static_cast<size_t>(k)] = q;
        z[static_cast<size_t>(k)] = sv;
        z[static_cast<size_t>(k) + 1] = Inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int p = v[static_cast<size_t>(k)];
        d[q] = static_cast<float>((q - p) * (q - p)) + f[p];
    }
}

std::vector<float> SquaredDistanceToCovered(const std::vector<glm::vec4>& img, int size) {
    constexpr float Far = 1e12f;
    std::vector<float> grid(img.size());
    for (size_t i = 0; i < img.size(); ++i) grid[i] = img[i].a >= 0.5f ? 0.0f : Far;
    std::vector<float> f(static_cast<size_t>(size)), d(static_cast<size_t>(size));
    std::vector<int> v;
    std::vector<float> z;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * size + x];
        Transform1D(f.data(), size, d.data(), v, z);
        for (int y = 0; y < size; ++y) grid[static_cast<size_t>(y) * size + x] = d[static_cast<size_t>(y)];
    }
    for (int y = 0; y < size; ++y) {
        float* row = &grid[static_cast<size_t>(y) * size];
        std::copy(row, row + size, f.begin());
        Transform1D(f.data(), size, row, v, z);
    }
    return grid;
}

}  // namespace

IconImage RenderSkinIcon(const SkinDesc& skin, int size) {
    const Body& body = Body::Get();
    const int big = size * Supersample;
    Raster r(big, big);
    // View space: +x right, +y up, +z towards the viewer, who stands in front of the fighter
    // (it faces +z). It is turned by the yaw and tipped towards the viewer by the pitch, so the
    // bust is seen from a little above.
    glm::mat4 view = glm::rotate(glm::mat4(1), glm::radians(Pitch), glm::vec3(1, 0, 0));
    view = glm::rotate(view, glm::radians(Yaw), glm::vec3(0, 1, 0));
    view = glm::translate(view, glm::vec3(0, -FrameCentreY, 0));

    std::vector<MaterialDesc> mats(skin.Materials.begin(), skin.Materials.end());
    DrawMesh(r, body.Mesh, glm::mat4(1), view, mats);
    for (const AccessoryDesc& acc : skin.Accessories) {
        const int bone = body.Skeleton.Find(acc.Bone);
        const glm::mat4 at = bone >= 0 ? body.Bones[static_cast<size_t>(bone)] : glm::mat4(1);
        if (acc.Mesh) DrawMesh(r, *acc.Mesh, at, view, acc.Materials);
    }

    // Down to the icon's size: a box filter over each supersampled block, colours weighted by
    // coverage so the edges keep the colour of what covers them.
    std::vector<glm::vec4> small(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            glm::vec3 sum(0);
            float cover = 0;
            for (int j = 0; j < Supersample; ++j)
                for (int i = 0; i < Supersample; ++i) {
                    const size_t at = static_cast<size_t>(y * Supersample + j) * big + x * Supersample + i;
                    const MaterialDesc* m = r.Material[at];
                    if (!m) continue;
                    sum += Shade(glm::vec3(m->Color), m->Emission, m->Smoothness, r.Normal[at]);
                    cover += 1;
                }
            const float n = static_cast<float>(Supersample * Supersample);
            small[static_cast<size_t>(y) * size + x] = cover > 0 ? glm::vec4(sum / cover, cover / n) : glm::vec4(0);
        }

    // The sticker outline: the shape grown by a few pixels in the outline colour, under it. The
    // distance from every pixel to the nearest covered one comes from an exact distance
    // transform (one pass down the columns, one along the rows), so this costs the same whatever
    // the outline's width.
    const float radius = std::max(1.5f, OutlinePart * static_cast<float>(size));
    std::vector<float> dist = SquaredDistanceToCovered(small, size);
    IconImage out;
    out.Width = out.Height = size;
    out.Rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const glm::vec4 top = small[static_cast<size_t>(y) * size + x];
            const float d = std::sqrt(dist[static_cast<size_t>(y) * size + x]);
            const float ring = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            const float a = top.a + ring * (1 - top.a);
            const glm::vec3 c = a > 0 ? (glm::vec3(top) * top.a + OutlineColor * ring * (1 - top.a)) / a : glm::vec3(0);
            uint8_t* px = &out.Rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
            px[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return out;
}

engine::SpritePtr SkinIconSprite(const SkinDesc& skin, int size) {
    auto s = std::make_shared<engine::Sprite>();
    s->Name = "SkinIcon";
    s->Kind = engine::SpriteKind::Texture;
    s->Size = {static_cast<float>(size), static_cast<float>(size)};
    s->Draw = [skin, size] { return RenderSkinIcon(skin, size).Rgba; };
    return s;
}

IconsDrawing DrawSkinIconsAhead(const std::vector<engine::SpritePtr>& icons) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)icons;
    return {};
#else
    using Pixels = std::vector<uint8_t>;
    // One promise per icon, so that a sprite shown early waits for its own picture only (the
    // start screen shows the first icon in its first frame), not for the whole set.
    struct Job {
        std::function<Pixels()> Draw;
        std::promise<Pixels> Done;
    };
    std::vector<Job> jobs;
    for (const engine::SpritePtr& s : icons) {
        if (!s || !s->Draw) continue;  // Draw is mutable: a sprite draws itself once
        Job& job = jobs.emplace_back();
        job.Draw = std::move(s->Draw);
        s->Draw = [mine = job.Done.get_future().share()] { return mine.get(); };
    }
    if (jobs.empty()) return {};
    return std::async(std::launch::async, [jobs = std::move(jobs)]() mutable {
               for (Job& job : jobs) {
                   try {
                       job.Done.set_value(job.Draw());
                   } catch (...) {
                       job.Done.set_exception(std::current_exception());
                   }
               }
               return jobs.size();
           })
        .share();
#endif
}

std::vector<IconImage> RenderSkinIcons(const std::vector<SkinDesc>& skins, int size) {
    std::vector<IconImage> out;
    out.reserve(skins.size());
    for (const SkinDesc& s : skins) out.push_back(RenderSkinIcon(s, size));
    return out;
}

}  // namespace content
