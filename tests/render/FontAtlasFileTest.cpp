// The cached font atlas file: what it writes reads back exactly, and anything it would not have
// written (another size or header, a checksum that does not hold, a glyph outside the atlas) is
// refused, so a damaged cache is rebuilt instead of drawing labels from garbage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/gl/FontAtlasFile.h"

using namespace engine::gl;
namespace F = engine::gl::FontAtlasFile;

namespace {

// Two drawn glyphs side by side in the top row, a space, and texels that are not all alike.
struct Fixture {
    std::vector<FontGlyph> Glyphs = std::vector<FontGlyph>(F::kGlyphCount);
    std::vector<unsigned char> Atlas = std::vector<unsigned char>(F::kAtlasSide * F::kAtlasSide);
    Fixture() {
        const float side = F::kAtlasSide;
        Glyphs[' '].Advance = 13;
        FontGlyph& a = Glyphs['A'];
        a = {{1 / side, 1 / side}, {31 / side, 41 / side}, {-6, -40}, {30, 40}, 29.5f, false};
        FontGlyph& b = Glyphs['B'];
        b = {{32 / side, 1 / side}, {60 / side, 41 / side}, {-5, -40}, {28, 40}, 28.25f, false};
        for (size_t i = 0; i < Atlas.size(); ++i) Atlas[i] = static_cast<unsigned char>((i * 31) >> 3);
    }
};

// Glyph i's field k (0..8 the numbers in file order, 9 the flags) in a file's bytes.
size_t FieldAt(size_t glyph, size_t field) { return F::kHeaderBytes + glyph * F::kGlyphBytes + field * 4; }
void PutFloat(std::string& bytes, size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }  // little-endian machines
void PutU32(std::string& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
// What the writer would have put in the header for this content: the damage below is then found
// by the checks on the glyphs, not by the checksum.
void Reseal(std::string& bytes) {
    const uint64_t h = F::Fnv1a(reinterpret_cast<const unsigned char*>(bytes.data()) + F::kHeaderBytes, bytes.size() - F::kHeaderBytes);
    std::memcpy(bytes.data() + 24, &h, 8);
}

TEST(FontAtlasFile, WhatIsWrittenReadsBackExactly) {
    Fixture f;
    const std::string bytes = F::Encode(f.Glyphs, f.Atlas);
    ASSERT_EQ(bytes.size(), F::kFileBytes);
    EXPECT_EQ(bytes.substr(0, 8), "BZFATLAS");
    std::vector<FontGlyph> glyphs;
    std::vector<unsigned char> atlas;
    std::string why;
    ASSERT_TRUE(F::Decode(bytes, glyphs, atlas, &why)) << why;
    ASSERT_EQ(glyphs.size(), F::kGlyphCount);
    for (size_t i = 0; i < F::kGlyphCount; ++i) {
        const FontGlyph &x = glyphs[i], &y = f.Glyphs[i];
        EXPECT_TRUE(x.UV0 == y.UV0 && x.UV1 == y.UV1 && x.Offset == y.Offset && x.Size == y.Size && x.Advance == y.Advance &&
                    x.Empty == y.Empty)
            << "glyph " << i;
    }
    EXPECT_TRUE(atlas == f.Atlas);
    EXPECT_EQ(F::Encode(glyphs, atlas), bytes) << "the same content must give the same file";
}

TEST(FontAtlasFile, EncodeTakesOnlyAWholeTableAndAtlas) {
    Fixture f;
    EXPECT_EQ(F::Encode(std::vector<FontGlyph>(10), f.Atlas), "");
    EXPECT_EQ(F::Encode(f.Glyphs, f.Atlas, 0), "");
    EXPECT_EQ(F::Encode(f.Glyphs, f.Atlas, 512), "") << "an atlas of another side";
    f.Atlas.pop_back();
    EXPECT_EQ(F::Encode(f.Glyphs, f.Atlas), "");
}

// The side is the reader's: a file written for a smaller atlas is refused by the game's reader,
// and read by one that asks for that side, whose atlas then bounds the glyph boxes.
TEST(FontAtlasFile, TheReaderSaysWhichAtlasSideItTakes) {
    Fixture f;
    const int side = 64;
    std::vector<unsigned char> small(side * side, 9);
    std::vector<FontGlyph> glyphs = f.Glyphs;  // boxes in texels of the game's atlas: 1..60 px
    for (FontGlyph& g : glyphs) {
        g.UV0 *= float(F::kAtlasSide) / side;
        g.UV1 *= float(F::kAtlasSide) / side;
    }
    const std::string bytes = F::Encode(glyphs, small, side);
    ASSERT_EQ(bytes.size(), F::FileBytes(side));
    std::vector<FontGlyph> read;
    std::vector<unsigned char> atlas;
    std::string why;
    EXPECT_FALSE(F::Decode(bytes, read, atlas, &why));
    EXPECT_TRUE(F::Decode(bytes, read, atlas, &why, side)) << why;
    EXPECT_TRUE(atlas == small);
    EXPECT_FALSE(F::Decode(bytes, read, atlas, &why, 0));
    EXPECT_FALSE(F::Decode(bytes, read, atlas, &why, F::kMaxSide + 1));
    // The same boxes in a 32-texel atlas run past its edge.
    for (FontGlyph& g : glyphs) {
        g.UV0 *= 2.0f;
        g.UV1 *= 2.0f;
    }
    const std::string past = F::Encode(glyphs, std::vector<unsigned char>(32 * 32), 32);
    ASSERT_FALSE(past.empty());
    EXPECT_FALSE(F::Decode(past, read, atlas, &why, 32));
    EXPECT_NE(why.find("glyph 65"), std::string::npos) << why;
}

TEST(FontAtlasFile, AnythingItWouldNotHaveWrittenIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const size_t A = 'A';
    struct Case {
        const char* Name;
        std::function<void(std::string&)> Damage;
        const char* Why;  // part of the reason given
    };
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "bytes"},
        {"one byte short", [](std::string& b) { b.pop_back(); }, "bytes"},
        {"one byte more", [](std::string& b) { b.push_back('\0'); }, "bytes"},
        {"zeroed in place", [](std::string& b) { b.assign(b.size(), '\0'); }, "not a font atlas"},
        {"another magic", [](std::string& b) { b[0] = 'X'; }, "not a font atlas"},
        {"another version", [](std::string& b) { PutU32(b, 8, 1); }, "version"},
        {"another atlas side", [](std::string& b) { PutU32(b, 12, 2048); }, "version"},
        {"another glyph count", [](std::string& b) { PutU32(b, 16, 128); }, "version"},
        {"reserved word set", [](std::string& b) { PutU32(b, 20, 1); }, "version"},
        {"a texel changed", [](std::string& b) { b[b.size() - 1000] ^= 0x40; }, "checksum"},
        {"a glyph number changed", [A](std::string& b) { PutFloat(b, FieldAt(A, 8), 30); }, "checksum"},
        {"the checksum changed", [](std::string& b) { b[24] ^= 1; }, "checksum"},
        // Damage the checksum is resealed over: the glyph checks must catch it themselves.
        {"NaN advance", [&](std::string& b) { PutFloat(b, FieldAt(A, 8), nan); Reseal(b); }, "glyph 65"},
        {"infinite offset", [&](std::string& b) { PutFloat(b, FieldAt(A, 4), -inf); Reseal(b); }, "glyph 65"},
        {"offset far outside", [&](std::string& b) { PutFloat(b, FieldAt(A, 5), 1e9f); Reseal(b); }, "glyph 65"},
        {"UV past the atlas", [&](std::string& b) { PutFloat(b, FieldAt(A, 2), 1.5f); Reseal(b); }, "glyph 65"},
        {"negative UV", [&](std::string& b) { PutFloat(b, FieldAt(A, 1), -0.01f); Reseal(b); }, "glyph 65"},
        {"corners swapped", [&](std::string& b) {
             const std::string uv0 = b.substr(FieldAt(A, 0), 8);
             b.replace(FieldAt(A, 0), 8, b.substr(FieldAt(A, 2), 8));
             b.replace(FieldAt(A, 2), 8, uv0);
             Reseal(b);
         }, "glyph 65"},
        {"quad larger than its box", [&](std::string& b) { PutFloat(b, FieldAt(A, 6), 31); Reseal(b); }, "glyph 65"},
        {"drawn glyph of no size", [&](std::string& b) {
             PutFloat(b, FieldAt(A, 2), 1 / 1024.0f); PutFloat(b, FieldAt(A, 3), 1 / 1024.0f);
             PutFloat(b, FieldAt(A, 6), 0); PutFloat(b, FieldAt(A, 7), 0); Reseal(b);
         }, "glyph 65"},
        {"unknown flag", [&](std::string& b) { PutU32(b, FieldAt(A, 9), 2); Reseal(b); }, "glyph 65"},
        {"empty space past the atlas", [&](std::string& b) { PutFloat(b, FieldAt(' ', 8), 5000); Reseal(b); }, "glyph 32"},
    };
    Fixture f;
    const std::string good = F::Encode(f.Glyphs, f.Atlas);
    for (const Case& c : cases) {
        std::string bytes = good;
        c.Damage(bytes);
        std::vector<FontGlyph> glyphs = {FontGlyph{}};
        std::vector<unsigned char> atlas = {7};
        std::string why;
        EXPECT_FALSE(F::Decode(bytes, glyphs, atlas, &why)) << c.Name;
        EXPECT_NE(why.find(c.Why), std::string::npos) << c.Name << ": " << why;
        EXPECT_EQ(glyphs.size(), 1u) << c.Name << ": a refused file changed the table";
        EXPECT_TRUE(atlas == std::vector<unsigned char>{7}) << c.Name << ": a refused file changed the atlas";
    }
}

}  // namespace
