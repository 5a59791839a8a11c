/*
 * Packs a glyph table and its square of texels into one flat byte string and unpacks it again.
 * Encode writes the header fields, the glyph records and the texels, and the hash last because it
 * covers all that follows the header. Decode tests side, length, magic, header fields, hash and
 * then each glyph, and hands results to the caller only after the last test. Both sides share the
 * same offsets and field order, so a change to one must be made in the other.
 */
#include "engine/render/gl/FontAtlasFile.h"

#include <cmath>
#include <cstring>

namespace engine::gl::FontAtlasFile {

namespace {

// The bits of a float as a word and back (the browser build's C++ library has no std::bit_cast).
uint32_t BitsOf(float v) {
    // Copying the bytes keeps the exact bit pattern without the undefined behaviour of reading a
    // float through an integer pointer.
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
float FloatOf(uint32_t u) {
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

constexpr char kMagic[8] = {'B', 'Z', 'F', 'A', 'T', 'L', 'A', 'S'};
constexpr uint32_t kEmptyFlag = 1;

// Shifting the value out lowest byte first gives the same file on any host: 1024 becomes 00 04 00
// 00. The string must already be long enough, as nothing grows here.
void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t Get32(std::string_view in, size_t at) {
    uint32_t v = 0;
    // Going through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise extend its sign over the higher bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}
uint64_t Get64(std::string_view in, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}

void Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
}

// A glyph's numbers as the atlas builder makes them: finite, the box inside the atlas with its
// corners in order, and a drawn glyph's quad the size of its box (the renderer maps one onto the
// other, so a mismatch stretches texels of a neighbour into the label).
bool Sound(const FontGlyph& g, int atlasSide) {
    const float side = static_cast<float>(atlasSide);
    auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };  // false for NaN
    const float px[] = {g.Offset.x, g.Offset.y, g.Size.x, g.Size.y, g.Advance};
    for (float v : px)
        if (!within(v, -side, side)) return false;
    const float uv[] = {g.UV0.x, g.UV0.y, g.UV1.x, g.UV1.y};
    for (float v : uv)
        if (!within(v, 0, 1)) return false;
    if (g.UV0.x > g.UV1.x || g.UV0.y > g.UV1.y) return false;
    if (g.Empty) return true;
    // Scales the box to texels for the comparison: U from 0.25 to 0.28125 on a side of 1024 is 32
    // texels, so Size.x must be within 0.001 of 32.
    const glm::vec2 box = (g.UV1 - g.UV0) * side;
    return g.Size.x > 0 && g.Size.y > 0 && std::fabs(box.x - g.Size.x) < 1e-3f && std::fabs(box.y - g.Size.y) < 1e-3f;
}

}  // namespace

// Passing an earlier result as h continues that hash, so two buffers hashed in turn give the same
// value as their bytes joined.
uint64_t Fnv1a(const unsigned char* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string Encode(const std::vector<FontGlyph>& glyphs, const std::vector<unsigned char>& atlas, int side) {
    if (side < 1 || side > kMaxSide || glyphs.size() != kGlyphCount || atlas.size() != static_cast<size_t>(side) * static_cast<size_t>(side))
        return {};
    const size_t total = FileBytes(side);
    // The zero fill also supplies the word at offset 20, which is not written below and which
    // Decode requires to be zero.
    std::string out(total, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    Put32(out, 8, kVersion);
    Put32(out, 12, static_cast<uint32_t>(side));
    Put32(out, 16, static_cast<uint32_t>(kGlyphCount));
    size_t at = kHeaderBytes;
    for (const FontGlyph& g : glyphs) {
        // Nine floats and the flag word make the 40 bytes of kGlyphBytes.
        const float f[] = {g.UV0.x, g.UV0.y, g.UV1.x, g.UV1.y, g.Offset.x, g.Offset.y, g.Size.x, g.Size.y, g.Advance};
        for (float v : f) {
            Put32(out, at, BitsOf(v));
            at += 4;
        }
        Put32(out, at, g.Empty ? kEmptyFlag : 0);
        at += 4;
    }
    std::memcpy(out.data() + at, atlas.data(), atlas.size());
    const auto* body = reinterpret_cast<const unsigned char*>(out.data()) + kHeaderBytes;
    Put64(out, 24, Fnv1a(body, total - kHeaderBytes));
    return out;
}

bool Decode(std::string_view in, std::vector<FontGlyph>& glyphs, std::vector<unsigned char>& atlas, std::string* why, int side) {
    if (side < 1 || side > kMaxSide) {
        Fail(why, "no atlas of side " + std::to_string(side));
        return false;
    }
    const size_t total = FileBytes(side);
    // An exact length is required before anything is read, which keeps every fixed offset below
    // inside the input. For side 1024 it is 32 + 256 * 40 + 1048576 = 1058848 bytes.
    if (in.size() != total) {
        Fail(why, std::to_string(in.size()) + " bytes, not " + std::to_string(total));
        return false;
    }
    if (std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) {
        Fail(why, "not a font atlas file");
        return false;
    }
    if (Get32(in, 8) != kVersion || Get32(in, 12) != static_cast<uint32_t>(side) ||
        Get32(in, 16) != static_cast<uint32_t>(kGlyphCount) || Get32(in, 20) != 0) {
        Fail(why, "another version or layout");
        return false;
    }
    const auto* body = reinterpret_cast<const unsigned char*>(in.data()) + kHeaderBytes;
    if (Fnv1a(body, total - kHeaderBytes) != Get64(in, 24)) {
        Fail(why, "its content does not match its checksum");
        return false;
    }
    // Glyphs are read into a local table so that a bad one halfway through leaves the caller's
    // vectors untouched.
    std::vector<FontGlyph> table(kGlyphCount);
    size_t at = kHeaderBytes;
    for (size_t i = 0; i < kGlyphCount; ++i) {
        float f[9];
        for (float& v : f) {
            v = FloatOf(Get32(in, at));
            at += 4;
        }
        const uint32_t flags = Get32(in, at);
        at += 4;
        FontGlyph& g = table[i];
        g.UV0 = {f[0], f[1]};
        g.UV1 = {f[2], f[3]};
        g.Offset = {f[4], f[5]};
        g.Size = {f[6], f[7]};
        g.Advance = f[8];
        g.Empty = flags == kEmptyFlag;
        // Unknown flag bits are refused, since Empty could not hold them and encoding again would
        // lose them.
        if ((flags & ~kEmptyFlag) != 0 || !Sound(g, side)) {
            Fail(why, "glyph " + std::to_string(i) + " lies outside the atlas or is not a glyph");
            return false;
        }
    }
    glyphs = std::move(table);
    // Here at is 10272, just past the glyph table, and the length check guarantees that exactly
    // side * side texels remain.
    atlas.assign(in.begin() + static_cast<std::ptrdiff_t>(at), in.end());
    return true;
}

}  // namespace engine::gl::FontAtlasFile
