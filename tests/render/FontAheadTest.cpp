// The UI font read ahead on a worker (before there is a GL context) and handed to the first
// Load of its pattern: that font must be the one a plain Load gives, every metric, glyph and
// atlas texel of it, since the hand-over moves it from one object to another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/render/gl/GlFont.h"
#include "engine/render/gl/GlUi.h"
#include "tests/render/GlContext.h"

using namespace engine;
using namespace engine::test;

namespace {

std::vector<unsigned char> Texels(const gl::Font& f) {
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, f.Texture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
}

void ExpectSameFont(const gl::Font& a, const gl::Font& b) {
    EXPECT_EQ(a.File(), b.File());
    EXPECT_EQ(a.AtlasPixelHeight(), b.AtlasPixelHeight());
    EXPECT_EQ(a.Ascent(), b.Ascent());
    EXPECT_EQ(a.Descent(), b.Descent());
    EXPECT_EQ(a.SdfPixelRange(), b.SdfPixelRange());
    for (uint32_t cp = 0; cp < 300; ++cp) {
        const gl::Font::Glyph &x = a.Get(cp), &y = b.Get(cp);
        EXPECT_TRUE(x.UV0 == y.UV0 && x.UV1 == y.UV1 && x.Offset == y.Offset && x.Size == y.Size && x.Advance == y.Advance &&
                    x.Empty == y.Empty)
            << "code point " << cp;
    }
    for (const char* pair : {"AV", "To", "Wa", "LT", "ab"}) EXPECT_EQ(a.Kerning(pair[0], pair[1]), b.Kerning(pair[0], pair[1])) << pair;
    std::vector<uint32_t> line;
    gl::Font::Decode("Tap to play", line);
    EXPECT_EQ(a.LineWidth(line), b.LineWidth(line));
    EXPECT_TRUE(Texels(a) == Texels(b)) << "the atlas textures differ";
}

TEST(FontAhead, AFontReadAheadIsTheFontALoadReads) {
    GlContext& gl = GlContext::Get();
    ASSERT_NE(gl.Context, nullptr) << "no offscreen GL context: " << gl.Error;
    gl::Font plain;
    ASSERT_TRUE(plain.Load(gl::Ui::FontPattern));
    ASSERT_GT(plain.Kerning('A', 'V') * plain.Kerning('A', 'V'), 0) << "the pairs below must kern for the check to mean something";

    gl::Font::PrepareAhead(gl::Ui::FontPattern);
    gl::Font ahead;
    ASSERT_TRUE(ahead.Load(gl::Ui::FontPattern));
    ExpectSameFont(ahead, plain);

    // Read ahead for another pattern, it is left for that pattern; this Load reads its own.
    gl::Font::PrepareAhead("DejaVu Sans");
    gl::Font bold;
    ASSERT_TRUE(bold.Load(gl::Ui::FontPattern));
    ExpectSameFont(bold, plain);
    gl::Font regular;
    ASSERT_TRUE(regular.Load("DejaVu Sans"));
    EXPECT_NE(regular.File(), plain.File()) << "the regular face, read ahead, not the bold one";

    // A read ahead that is forgotten is waited for and dropped; the next Load reads its own.
    gl::Font::PrepareAhead("DejaVu Sans");
    gl::Font::ForgetAhead();
    gl::Font again;
    ASSERT_TRUE(again.Load("DejaVu Sans"));
    ExpectSameFont(again, regular);
}

// The atlas built ahead is kept in the data directory only by the Load that takes it: a run that
// ends first (the window did not open) leaves no data directory behind.
TEST(FontAhead, TheAtlasIsKeptOnlyOnceALoadTakesIt) {
    GlContext& gl = GlContext::Get();
    ASSERT_NE(gl.Context, nullptr) << "no offscreen GL context: " << gl.Error;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("buzzcut-font-ahead-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Files::SetDataDirectory(dir.string());
    auto kept = [&] { return fs::exists(dir / "cache") && !fs::is_empty(dir / "cache"); };

    gl::Font::PrepareAhead(gl::Ui::FontPattern);
    gl::Font::ForgetAhead();
    EXPECT_FALSE(fs::exists(dir)) << "a forgotten read wrote into the data directory";

    gl::Font::PrepareAhead(gl::Ui::FontPattern);
    gl::Font font;
    ASSERT_TRUE(font.Load(gl::Ui::FontPattern));
    EXPECT_TRUE(kept()) << "the built atlas was not kept";

    gl::Font again;  // now read from the cache, and the same font
    ASSERT_TRUE(again.Load(gl::Ui::FontPattern));
    ExpectSameFont(again, font);
    Files::SetDataDirectory("");
    fs::remove_all(dir);
}

}  // namespace
