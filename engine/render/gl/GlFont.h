#pragma once
// GlFont: the UI font, a TTF found through fontconfig (a bold sans) and rasterised once with
// stb_truetype into a signed-distance atlas. Distance glyphs stay sharp at every size the
// canvas scales text to, and give the renderer an outline for free. The atlas is cached in the
// data directory (cache/font-<hash>.atlas, the hash of the font file and the atlas settings; the
// file's own layout and checks are in FontAtlasFile.h).
//
// Covers printable ASCII and Latin-1; other code points draw as '?'. Metrics are per pixel of
// font height (ScaleForPixelHeight), so a label of FontSize s is s units from its ascender to
// its descender.
#include "engine/render/gl/FontAtlasFile.h"
#include "engine/render/gl/GlApi.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::gl {

class Font {
public:
    using Glyph = FontGlyph;

    Font() = default;
    Font(const Font&) = delete;
    ~Font();

    // Finds the font (the pattern is a fontconfig name such as "DejaVu Sans:bold"), builds the
    // atlas and uploads it. False, with a warning logged, when no font file can be read.
    bool Load(const std::string& pattern);
    // Does everything of Load but the upload on a worker thread: finding, reading and the atlas
    // need no GL, so they can be done while the window opens. The next Load of the same pattern
    // takes the result (waiting for it if need be); a call while one is still waiting to be
    // taken does nothing.
    static void PrepareAhead(const std::string& pattern);
    // Waits for a read ahead that no Load took and drops it: the worker reads the data
    // directory's name and logs, which must outlive it, so a run that ends early calls this.
    static void ForgetAhead();
    bool Loaded() const { return m_Texture != 0; }
    const std::string& File() const { return m_File; }

    GLuint Texture() const { return m_Texture; }
    float AtlasPixelHeight() const { return m_PixelHeight; }
    float Ascent() const { return m_Ascent; }    // atlas px above the baseline
    float Descent() const { return m_Descent; }  // atlas px below the baseline (positive)
    float SdfPixelRange() const { return m_Range; }  // atlas px a full 0..1 value step covers, each side
    const Glyph& Get(uint32_t codepoint) const;
    float Kerning(uint32_t a, uint32_t b) const;  // atlas px

    // Decodes UTF-8, replacing malformed bytes by '?'.
    static void Decode(const std::string& utf8, std::vector<uint32_t>& out);
    // Width of a line in atlas px.
    float LineWidth(const std::vector<uint32_t>& cps) const;

private:
    bool Read(const std::string& pattern, std::vector<unsigned char>& atlas);  // Load but the upload and the cache write
    void TakeFrom(Font& other);  // its font, not its texture
    void BuildAtlas(std::vector<unsigned char>& atlas);  // rasterises m_Glyphs and the atlas
    void Upload(const std::vector<unsigned char>& atlas);

    std::string m_File;
    std::vector<unsigned char> m_Data;
    void* m_Info = nullptr;  // stbtt_fontinfo, kept for kerning
    float m_Scale = 1;
    float m_PixelHeight = 48;
    float m_Ascent = 0, m_Descent = 0, m_Range = 6;
    std::vector<Glyph> m_Glyphs;  // index: code point (0..255)
    std::string m_CachePath;      // where the atlas is kept between runs
    bool m_Unsaved = false;       // built by Read, not yet written there
    GLuint m_Texture = 0;
};

}  // namespace engine::gl
