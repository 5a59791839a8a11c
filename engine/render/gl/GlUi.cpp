/*
 * Turns the canvases' images and texts into textured triangles in screen pixels and sends them to
 * GL in batches. Draw lays out each root canvas and hands its graphics to AddImage or AddText,
 * which append vertices to m_Verts and OR the shader features they need into m_BatchFeatures;
 * Flush uploads and draws what is queued. A batch has one sprite texture, so Draw flushes before
 * changing m_BatchTexture. The font stays on texture unit 0 and sprites use unit 1 throughout.
 * Init must have succeeded before Draw, because Flush falls back on the full program it builds.
 */
#include "engine/render/gl/GlUi.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace engine::gl {

namespace {

// The values reach UiFragment as the float Shape.x and are compared there with literal numbers, so
// a change here needs the same change in the shader.
enum ShapeKind { KindSolid = 0, KindRounded = 1, KindCircle = 2, KindRing = 3, KindGlyph = 4, KindTexture = 5 };

// Clamping comes first so that an out-of-range colour saturates instead of wrapping: 1.2 gives
// 255, and 0.5 gives 127.5, rounded to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Local rect units of one element to screen pixels, the way its canvas is seen.
struct Mapping {
    glm::mat4 M{1};
    const Camera* Cam = nullptr;
    glm::vec2 operator()(glm::vec2 p) const {
        return RectTransformUtility::WorldToScreenPoint(Cam, glm::vec3(M * glm::vec4(p, 0, 1)));
    }
};

// The matrix and camera are looked up once per element, and then each corner or glyph point goes
// through the same mapping.
Mapping MappingFor(const RectTransform& rt, const Canvas& canvas) {
    Mapping m;
    m.M = rt.LocalToWorld();
    m.Cam = RectTransformUtility::ConversionCamera(rt, canvas.EventCamera());
    return m;
}

}  // namespace

// Needs the GL context still current. m_Sprites holds just the textures uploaded from pixels, so
// render targets and textures that sprites brought with them are not deleted here.
Ui::~Ui() {
    if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
    if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
    if (m_White) glDeleteTextures(1, &m_White);
    for (auto& [k, s] : m_Sprites) glDeleteTextures(1, &s.Texture);
}

// Returns the program for a feature set, building it on first use, or null if it did not build.
// Built is set before the attempt, so a failed variant is remembered and not compiled again each
// frame. Features 5 (fill and glyph) give a fragment shader with HAS_FILL and HAS_GLYPH defined.
const Ui::Program* Ui::ProgramFor(unsigned features) {
    Program& p = m_Programs[features % FeatureSets];
    if (p.Built) return p.Built->Program() ? &p : nullptr;
    std::string fragment = shaders::UiFragment, defines;
    // The order follows the bits of Feature: name k belongs to 1 << k.
    const char* names[] = {"HAS_FILL", "HAS_SHAPES", "HAS_GLYPH", "HAS_TEXTURE"};
    for (unsigned k = 0; k < 4; ++k)
        if (features & (1u << k)) defines += std::string("#define ") + names[k] + "\n";
    // GLSL wants #version before anything else but comments and white space, so the defines cannot
    // simply be put in front.
    fragment.insert(fragment.find('\n') + 1, defines);  // after the version line
    p.Built = std::make_unique<Shader>();
    if (!p.Built->Build("ui", shaders::UiVertex, fragment.c_str())) return nullptr;
    p.Screen = p.Built->Uniform("u_Screen");
    // glUniform1i writes to the program in use, hence Use first. The sampler units are kept by the
    // program and need setting just this once.
    p.Built->Use();
    glUniform1i(p.Built->Uniform("u_Font"), 0);
    glUniform1i(p.Built->Uniform("u_Sprite"), 1);
    return &p;
}

bool Ui::Init() {
    // Every variant compiles when first needed; the one with everything must build now.
    if (!ProgramFor(FeatureSets - 1)) return false;
    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    glGenBuffers(1, &m_Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    const GLsizei stride = sizeof(Vertex);
    // The locations, component counts and order must match the layout declarations in UiVertex.
    // Colour is the one normalised attribute: its bytes 0 to 255 arrive as 0.0 to 1.0.
    VertexAttribute(0, 2, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Pos));
    VertexAttribute(1, 2, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Local));
    VertexAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(Vertex, Color));
    VertexAttribute(3, 4, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Shape));
    VertexAttribute(4, 4, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Fill));
    VertexAttribute(5, 2, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, UV));
    VertexAttribute(6, 4, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Outline));
    glBindVertexArray(0);
    // The white texel stands in wherever a sampler has no texture of its own: on unit 1 for a
    // batch without sprites, on unit 0 when the font did not load.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_Font.Load(FontPattern);  // without it text is skipped, the rest still draws
    return true;
}

// Finds the GL texture of a sprite: its render target's, its own, or one uploaded here from its
// pixels and cached. Zero means there is nothing to sample yet, or too little pixel data.
GLuint Ui::SpriteTexture(const std::shared_ptr<const Sprite>& s) {
    if (s->RenderTarget) return s->RenderTarget->Handle;
    if (!s->HasPixels()) return s->Texture;
    auto it = m_Sprites.find(s.get());
    if (it != m_Sprites.end()) {
        // The key is a bare address, which a new sprite may reuse after the old one is freed. The
        // expired weak pointer tells the two apart, and the old upload is then replaced.
        if (!it->second.Source.expired()) return it->second.Texture;
        glDeleteTextures(1, &it->second.Texture);
        m_Sprites.erase(it);
    }
    const int w = static_cast<int>(s->Size.x), h = static_cast<int>(s->Size.y);
    const std::vector<uint8_t>& pixels = s->PixelData();
    // Four bytes a pixel: a 64 by 32 sprite needs at least 8192, and with fewer glTexImage2D would
    // read past the end of the vector.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return 0;
    SpriteTex t;
    t.Source = s;
    glGenTextures(1, &t.Texture);
    // Uploaded on the sprites' unit: unit 0 holds the font for the text already queued in the
    // batch, and the batch's own sprite is bound again on its flush.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.Texture);
    // Pixels are bottom row first, which is also GL's order, so v = 0 is the bottom.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps and would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    m_Sprites.emplace(s.get(), t);
    return t.Texture;
}

// Draws the queued quads in one call and empties the queue; with nothing queued it does nothing.
// m_BatchTexture is kept, so later quads with the same sprite need no flush.
void Ui::Flush(int& calls) {
    if (m_Verts.empty()) return;
    const Program* program = ProgramFor(m_BatchFeatures);
    // Init has already built the full variant, so this second lookup finds a program.
    if (!program) program = ProgramFor(FeatureSets - 1);
    program->Built->Use();
    glUniform2f(program->Screen, m_ScreenSize.x, m_ScreenSize.y);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_BatchTexture ? m_BatchTexture : m_White);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    // Respecifying the whole store, rather than writing into it, leaves earlier draws of the frame
    // with the data they were issued with.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Verts.size() * sizeof(Vertex)), m_Verts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Verts.size()));
    ++calls;
    m_Verts.clear();
    m_BatchFeatures = 0;
}

int Ui::Draw(glm::ivec2 screen) {
    int calls = 0;
    std::vector<Canvas*> canvases;
    Canvas::RootCanvases(canvases);
    if (canvases.empty()) return 0;
    m_ScreenSize = glm::vec2(screen);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_Font.Loaded() ? m_Font.Texture() : m_White);
    glBindVertexArray(m_Vao);
    std::vector<Graphic*> graphics;
    for (Canvas* c : canvases) {
        // Layout runs before the graphics are gathered and measured, since AddImage and AddText
        // read the rects as they stand.
        c->Layout();
        c->GraphicsInDrawOrder(graphics);
        for (Graphic* g : graphics) {
            if (!g->GetRectTransform()) continue;
            if (auto* img = dynamic_cast<Image*>(g)) {
                const SpritePtr& s = img->GetSprite();
                GLuint tex = s && s->Kind == SpriteKind::Texture ? SpriteTexture(s) : 0;
                if (!tex && s && s->RenderTarget) continue;  // its camera has not drawn yet
                // Elements without a texture never break the batch. Sprite A, a solid quad, text
                // and A again go in one call; A, B, A takes three. The flush must precede the
                // assignment, or the waiting quads would be drawn with the new texture.
                if (tex && tex != m_BatchTexture) {
                    Flush(calls);
                    m_BatchTexture = tex;
                }
                AddImage(*img, *c, tex != 0);
            } else if (auto* text = dynamic_cast<Text*>(g)) {
                AddText(*text, *c);
            }
        }
        Flush(calls);
    }
    glBindVertexArray(0);
    return calls;
}

void Ui::AddImage(const Image& img, const Canvas& canvas, bool textured) {
    const glm::vec4 color = img.DrawColor();
    if (color.a < 0.003f) return;  // an invisible catcher of taps costs a full-screen fill otherwise
    const RectTransform& rt = *img.GetRectTransform();
    const SpritePtr& sprite = img.GetSprite();
    RectF r = rt.Rect();
    // Shrinks the longer side about the rect's centre. A 200 by 100 rect with a square sprite has
    // 2 > 1, so its width becomes 100 and X moves in by 50.
    if (img.PreserveAspect() && sprite && sprite->Size.x > 0 && sprite->Size.y > 0 && r.Width > 0 && r.Height > 0) {
        const float aspect = sprite->Size.x / sprite->Size.y;
        const glm::vec2 c = r.Center();
        if (r.Width / r.Height > aspect) r.Width = r.Height * aspect;
        else r.Height = r.Width / aspect;
        r.X = c.x - r.Width * 0.5f;
        r.Y = c.y - r.Height * 0.5f;
    }
    // Also guards the divisions by width and height below.
    if (r.Width <= 0 || r.Height <= 0) return;
    if (img.Type() == ImageType::Filled && img.FillAmount() <= 0) return;
    const Mapping map = MappingFor(rt, canvas);
    // Bottom left, top left, top right, bottom right; the local and uv arrays below use the same
    // order.
    const glm::vec2 corners[4] = {map(r.Min()), map({r.X, r.Y + r.Height}), map(r.Max()), map({r.X + r.Width, r.Y})};
    // Pixels per unit along the bottom and left edges, taken as lengths so that a rotated element
    // measures correctly.
    const float sx = glm::length(corners[3] - corners[0]) / r.Width;
    const float sy = glm::length(corners[1] - corners[0]) / r.Height;
    const glm::vec2 halfPx(r.Width * sx * 0.5f, r.Height * sy * 0.5f);

    float kind = KindSolid, param = 0;
    if (sprite) {
        switch (sprite->Kind) {
            case SpriteKind::Solid: kind = KindSolid; break;
            case SpriteKind::Circle: kind = KindCircle; break;
            // Param is in rect units and the shader wants pixels, so it is scaled by the mean of
            // both axes: 10 units at 2 px per unit become 20.
            case SpriteKind::Ring: kind = KindRing; param = sprite->Param * 0.5f * (sx + sy); break;
            case SpriteKind::RoundedRect: kind = KindRounded; param = sprite->Param * 0.5f * (sx + sy); break;
            case SpriteKind::Texture: kind = textured ? KindTexture : KindSolid; break;
        }
    }
    glm::vec4 fill(0);
    // A full image needs no cut, so it leaves the fill code out of the batch's shader. Method 3 is
    // the radial cut, which starts at the top: amount 0.25 clockwise keeps the upper right
    // quarter. The shader reads the origin for methods 1 and 2 and the direction for 3.
    if (img.Type() == ImageType::Filled && img.FillAmount() < 1) {
        const int method = img.GetFillMethod() == FillMethod::Horizontal ? 1 : img.GetFillMethod() == FillMethod::Vertical ? 2 : 3;
        fill = {static_cast<float>(method), img.FillAmount(), img.FillOrigin() == 1 ? 1.0f : 0.0f, img.FillClockwise() ? 1.0f : 0.0f};
    }
    const glm::vec4 shape(kind, halfPx.x, halfPx.y, param);
    if (fill.x != 0) m_BatchFeatures |= FeatureFill;
    const int shapeKind = static_cast<int>(kind);
    if (shapeKind == KindRounded || shapeKind == KindCircle || shapeKind == KindRing) m_BatchFeatures |= FeatureShapes;
    if (shapeKind == KindTexture) m_BatchFeatures |= FeatureTexture;
    const glm::vec2 local[4] = {{-halfPx.x, -halfPx.y}, {-halfPx.x, halfPx.y}, {halfPx.x, halfPx.y}, {halfPx.x, -halfPx.y}};
    const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].Pos = corners[i];
        v[i].Local = local[i];
        for (int k = 0; k < 4; ++k) v[i].Color[k] = Byte(color[k]);
        v[i].Shape = shape;
        v[i].Fill = fill;
        v[i].UV = uv[i];
        v[i].Outline = glm::vec4(0);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) m_Verts.push_back(v[i]);
}

void Ui::AddText(const Text& text, const Canvas& canvas) {
    if (!m_Font.Loaded() || text.GetText().empty()) return;
    const glm::vec4 color = text.DrawColor();
    if (color.a < 0.003f) return;
    const RectTransform& rt = *text.GetRectTransform();
    const RectF r = rt.Rect();
    const Mapping map = MappingFor(rt, canvas);
    const glm::vec2 o = map({0, 0});
    // The mean of the two axes, as glyph distances can carry only one scale.
    const float scale = 0.5f * (glm::length(map({1, 0}) - o) + glm::length(map({0, 1}) - o));  // px per unit
    const std::vector<std::string> lines = text.Lines();
    float size = text.FontSize();
    if (text.ShrinkToFit()) {
        float widest = 0;
        for (const std::string& line : lines) {
            Font::Decode(line, m_Codepoints);
            widest = std::max(widest, m_Font.LineWidth(m_Codepoints) * size / m_Font.AtlasPixelHeight());
        }
        // Width grows in proportion to size, so one step is enough: a 300 unit line at size 30 in
        // a 200 unit rect gives 20. Height plays no part.
        if (widest > r.Width && widest > 0) size *= r.Width / widest;
    }
    const float k = size / m_Font.AtlasPixelHeight();  // units per atlas px
    const float lineStep = size * text.LineSpacing();
    const float blockH = (m_Font.Ascent() + m_Font.Descent()) * k + lineStep * static_cast<float>(lines.size() - 1);
    const int a = static_cast<int>(text.Alignment());
    // Relies on the alignment values running row by row from the upper left: 5 gives column 2, row
    // 1, the middle right.
    const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // y points up. In a rect from 0 to 100 with a block 40 high, top is 100, 70 or 40.
    float top = row == 0 ? r.Y + r.Height : row == 1 ? r.Y + r.Height * 0.5f + blockH * 0.5f : r.Y + blockH;

    m_BatchFeatures |= FeatureGlyph;
    // size * scale is the font size in pixels, so the width is a fraction of it: 0.05 of 40 px
    // gives 2 px. Thin rims are raised to 1 px to stay visible.
    const float outline = text.OutlineWidth() > 0 ? std::max(1.0f, size * scale * text.OutlineWidth()) : 0.0f;
    const glm::vec4 outlineColor = text.OutlineColor();
    const float weight = text.Bold() ? 0.8f : 0.0f;
    // The quads first, then the passes: with an outline, every glyph's rim is drawn before any
    // glyph's fill, so a letter's rim never lies over its neighbour's fill where the two meet.
    std::vector<GlyphQuad>& quads = m_Quads;
    quads.clear();
    for (size_t li = 0; li < lines.size(); ++li) {
        Font::Decode(lines[li], m_Codepoints);
        const float width = m_Font.LineWidth(m_Codepoints) * k;
        float pen = col == 0 ? r.X : col == 1 ? r.X + (r.Width - width) * 0.5f : r.X + r.Width - width;
        const float baseline = top - m_Font.Ascent() * k - lineStep * static_cast<float>(li);
        for (size_t i = 0; i < m_Codepoints.size(); ++i) {
            const Font::Glyph& g = m_Font.Get(m_Codepoints[i]);
            if (!g.Empty) {
                // Grown by the outline so the rim is not clipped at the quad's edge.
                const float x0 = pen + g.Offset.x * k, x1 = x0 + g.Size.x * k;
                // Offset.y counts downwards from the baseline. With k 0.5, offset -30 and height
                // 40, the quad runs from 15 above it to 5 below.
                const float y1 = baseline - g.Offset.y * k, y0 = y1 - g.Size.y * k;
                quads.push_back({{map({x0, y0}), map({x0, y1}), map({x1, y1}), map({x1, y0})},
                                 {{g.UV0.x, g.UV1.y}, {g.UV0.x, g.UV0.y}, {g.UV1.x, g.UV0.y}, {g.UV1.x, g.UV1.y}}});
            }
            // Empty glyphs such as spaces get no quad but still move the pen.
            pen += g.Advance * k;
            if (i + 1 < m_Codepoints.size()) pen += m_Font.Kerning(m_Codepoints[i], m_Codepoints[i + 1]) * k;
        }
    }
    auto pass = [&](glm::vec4 tint, float rim, glm::vec4 rimColor) {
        uint8_t c8[4];
        for (int i = 0; i < 4; ++i) c8[i] = Byte(tint[i]);
        // For glyphs, Shape holds screen px per atlas px, the atlas distance range and the rim in
        // px, in the order UiFragment reads them.
        const glm::vec4 shape(KindGlyph, k * scale, m_Font.SdfPixelRange(), rim);
        for (const GlyphQuad& qd : quads) {
            Vertex v[4];
            for (int q = 0; q < 4; ++q) {
                v[q].Pos = qd.P[q];
                v[q].Local = glm::vec2(0);
                std::copy_n(c8, 4, v[q].Color);
                v[q].Shape = shape;
                // Method 0 keeps glyphs uncut when an image in the same batch turns HAS_FILL on; y
                // then carries the extra weight in atlas px, not a fill amount.
                v[q].Fill = glm::vec4(0, weight, 0, 0);
                v[q].UV = qd.UV[q];
                v[q].Outline = rimColor;
            }
            for (int q : {0, 1, 2, 0, 2, 3}) m_Verts.push_back(v[q]);
        }
    };
    if (outline > 0) {
        // The rim pass: glyph and rim in the rim's colour at the rim's strength; the fill pass
        // then lays the letters over it, their edges blending into the rim as one pass would.
        pass(glm::vec4(glm::vec3(outlineColor), color.a * outlineColor.a), outline, glm::vec4(glm::vec3(outlineColor), 1));
        pass(color, 0, glm::vec4(0));
    } else {
        // With a rim of 0 the shader takes its plain branch, so the outline colour has no effect.
        pass(color, 0, outlineColor);
    }
}

}  // namespace engine::gl
