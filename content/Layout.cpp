#include "content/Layout.h"

#include <cmath>

#include "content/UiKit.h"  // the palette
#include "engine/maths/Maths.h"

namespace content {

using namespace engine;

glm::vec3 Arena::PropSpot(int i) {
    // Two staggered rings: the inner one at 45 % of the radius, the outer at 75 %. The inner ring
    // is turned a quarter step (15 degrees) so that no spot lands on the player's spawn point
    // behind the middle, nor right in front of a saw spawn point (those sit at 30 + 60k degrees).
    bool outer = i % 2 == 1;
    float r = Radius * (outer ? 0.75f : 0.45f);
    float a = (static_cast<float>(i) / PropSpotCount) * 6.2831853f + (outer ? 0.26f : 0.2618f);
    return {r * engine::maths::Sin(a), 0, r * engine::maths::Cos(a)};
}

SceneObject& MakeCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    SceneObject& o = scene.CreateObject(name);
    Canvas& c = o.AddComponent<Canvas>();
    c.SetRenderMode(RenderMode::ScreenSpaceOverlay);
    c.SetScaleMode(ScaleMode::ScaleWithScreenSize);
    c.SetReferenceResolution({1080, 1920});
    // Every screen, portrait or landscape, gets at least the reference's 1080 x 1920 units, so
    // nothing laid out for the reference runs off a wider or flatter screen.
    c.SetScreenMatchMode(ScreenMatchMode::Expand);
    c.SetSortingOrder(sortingOrder);
    return o;
}

SceneObject& MakeRect(SceneObject& parent, const std::string& name, const RectLayout& s) {
    SceneObject& o = parent.AddChild(name);
    RectTransform& r = o.AddComponent<RectTransform>();
    r.SetAnchors(s.AnchorMin, s.AnchorMax);
    r.SetPivot(s.Pivot);
    r.SetSizeDelta(s.Size);
    r.SetAnchoredPosition(s.Position);
    return o;
}

Text& MakeLabel(SceneObject& o, const std::string& text, float size, glm::vec4 color) {
    Text& t = o.AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetAlignment(TextAnchor::MiddleCenter);
    // White labels get a dark rim so they read over the bright sky and arena.
    if (color == Palette::Text) t.SetOutline(Palette::TextRim, 0.07f);
    return t;
}

SpritePtr Shape(const char* name, SpriteKind kind, float param) {
    auto s = std::make_shared<Sprite>();
    s->Name = name;
    s->Kind = kind;
    s->Size = {256, 256};
    s->Param = param;
    return s;
}

Image& Paint(SceneObject& o, const SpritePtr& sprite, glm::vec4 color, bool catchesTaps) {
    Image& img = o.AddComponent<Image>();
    img.SetSprite(sprite);
    img.SetColor(color);
    img.SetRaycastTarget(catchesTaps);
    return img;
}

SpritePtr PixelSprite(const char* name, int w, int h, const std::function<glm::vec4(glm::vec2)>& f) {
    auto s = std::make_shared<Sprite>();
    s->Name = name;
    s->Kind = SpriteKind::Texture;
    s->Size = {static_cast<float>(w), static_cast<float>(h)};
    s->Draw = [w, h, f] {  // when first shown: a run that never shows it never draws it
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const glm::vec4 c = f({(x + 0.5f) / static_cast<float>(w), (y + 0.5f) / static_cast<float>(h)});
                uint8_t* px = &pixels[(static_cast<size_t>(y) * w + x) * 4];  // bottom row first
                for (int i = 0; i < 4; ++i) px[i] = static_cast<uint8_t>(std::lround(glm::clamp(c[i], 0.0f, 1.0f) * 255));
            }
        return pixels;
    };
    return s;
}

MeshRenderer& AddMesh(SceneObject& o, MeshPtr mesh, std::vector<MaterialPtr> materials) {
    o.AddComponent<MeshFilter>().SharedMesh = std::move(mesh);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.Materials = std::move(materials);
    return r;
}

}  // namespace content
