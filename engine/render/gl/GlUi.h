#pragma once
// GlUi: draws the scene's canvases, bottom canvas first, each element in hierarchy order.
// Images become one quad whose shape (solid, rounded rect, circle, ring) and fill cut the
// fragment shader computes in screen pixels; text becomes one quad per glyph from the font's
// distance atlas. Quads of a canvas go in one call until an element needs another texture.
#include "engine/render/gl/GlApi.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/GlFont.h"
#include "engine/render/gl/GlShader.h"

namespace engine {
struct Sprite;
class Image;
class Text;
class Canvas;
}

namespace engine::gl {

class Ui {
public:
    struct Vertex {
        glm::vec2 Pos;
        glm::vec2 Local;
        uint8_t Color[4];
        glm::vec4 Shape;
        glm::vec4 Fill;
        glm::vec2 UV;
        glm::vec4 Outline;  // a glyph's rim colour
    };

    static constexpr const char* FontPattern = "DejaVu Sans:bold";

    Ui() = default;
    Ui(const Ui&) = delete;
    ~Ui();
    bool Init();
    // Draws every active root canvas; returns the draw calls made.
    int Draw(glm::ivec2 screen);

private:
    void AddImage(const Image& img, const Canvas& canvas, bool textured);
    void AddText(const Text& text, const Canvas& canvas);
    void Flush(int& calls);
    GLuint SpriteTexture(const std::shared_ptr<const Sprite>& s);

    // What the quads of a batch need of the fragment shader; each set has its own program.
    enum Feature : unsigned { FeatureFill = 1, FeatureShapes = 2, FeatureGlyph = 4, FeatureTexture = 8, FeatureSets = 16 };
    struct Program {
        std::unique_ptr<Shader> Built;
        GLint Screen = -1;
    };
    const Program* ProgramFor(unsigned features);

    Program m_Programs[FeatureSets];  // a variant that does not build (logged once) gives way to the full one
    glm::vec2 m_ScreenSize{1};
    unsigned m_BatchFeatures = 0;  // of the quads waiting in m_Verts
    GLuint m_Vao = 0, m_Vbo = 0, m_White = 0;
    Font m_Font;
    std::vector<Vertex> m_Verts;
    GLuint m_BatchTexture = 0;  // the sprite texture of the quads waiting in m_Verts
    struct SpriteTex {
        std::weak_ptr<const Sprite> Source;
        GLuint Texture = 0;
    };
    std::unordered_map<const Sprite*, SpriteTex> m_Sprites;
    std::vector<uint32_t> m_Codepoints;
    struct GlyphQuad {
        glm::vec2 P[4], UV[4];  // screen corners and atlas corners of one glyph
    };
    std::vector<GlyphQuad> m_Quads;  // one text's glyphs, kept to spare the allocations
};

}  // namespace engine::gl
