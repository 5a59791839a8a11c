#pragma once
// The UI font's atlas as it is kept between runs (cache/font-<hash>.atlas in the data
// directory): a header, the glyph table and the atlas texels.
//
//   0   8 bytes  magic "BZFATLAS"
//   8   u32      format version
//   12  u32      atlas side in texels
//   16  u32      glyph count
//   20  u32      zero
//   24  u64      FNV-1a 64 of everything after the header
//   32  glyphs   per glyph: UV0, UV1, Offset, Size (two f32 each), Advance (f32), flags (u32:
//                1 = empty)
//   ..  atlas    side * side texels, one byte each, rows from the top
//
// Numbers are little-endian. The file name already tells which font and settings it was built
// from; the hash tells whether the bytes are the ones written. A file changed or damaged in
// place (a disk error, a crash of the file system, a person's editor) is refused instead of
// drawing every label from garbage until the cache is deleted by hand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine::gl {

struct FontGlyph {
    glm::vec2 UV0{0}, UV1{0};  // atlas corners (u, v), v down from the top row
    glm::vec2 Offset{0};       // from the pen on the baseline to the quad's top left, in atlas px (y down)
    glm::vec2 Size{0};         // quad size in atlas px
    float Advance = 0;         // atlas px
    bool Empty = true;         // a space: advance only
};

namespace FontAtlasFile {

constexpr int kAtlasSide = 1024;     // the game's atlas; the format takes any side up to kMaxSide
constexpr int kMaxSide = 4096;
constexpr size_t kGlyphCount = 256;  // code points 0..255
constexpr uint32_t kVersion = 2;
constexpr size_t kHeaderBytes = 32;
constexpr size_t kGlyphBytes = 40;
constexpr size_t FileBytes(int side) {
    return kHeaderBytes + kGlyphCount * kGlyphBytes + static_cast<size_t>(side) * static_cast<size_t>(side);
}
constexpr size_t kFileBytes = FileBytes(kAtlasSide);

// The file's bytes for a glyph table of kGlyphCount glyphs and an atlas of side * side texels;
// nothing for a table or atlas of another size.
std::string Encode(const std::vector<FontGlyph>& glyphs, const std::vector<unsigned char>& atlas, int side = kAtlasSide);

// Reads a file's bytes back, for an atlas of the given side. False, with the reason in `why`,
// for anything Encode would not have written: another size, magic, version or layout, a hash
// that does not match, a glyph whose numbers are not finite, whose box lies outside the atlas or
// whose quad does not match its box; `glyphs` and `atlas` are then left as they were. On
// success every glyph's box is within the atlas, and Encode gives the same bytes back.
bool Decode(std::string_view bytes, std::vector<FontGlyph>& glyphs, std::vector<unsigned char>& atlas, std::string* why = nullptr,
            int side = kAtlasSide);

uint64_t Fnv1a(const unsigned char* p, size_t n, uint64_t h = 1469598103934665603ull);

}  // namespace FontAtlasFile

}  // namespace engine::gl
