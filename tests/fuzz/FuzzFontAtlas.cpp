// Fuzz target: the font atlas cache loader, from the bytes on disk to the glyph table the UI
// draws from. The game's atlas is a megabyte, too big to mutate a million times, so the input
// describes a file of a small atlas (the format is the same for every side). The first byte
// picks the side (1..64 texels) and how far in the input starts:
//   even: the input is the whole file as it lies on disk;
//   odd:  the input is the header and glyph table (cut or padded with zeros to their size),
//         followed by texels of the input's own, and the checksum is made to match here, so
//         that mutations reach the glyph checks instead of dying at the checksum.
// The file is written to a scratch data directory and read back the way the game reads it.
// Whatever the loader accepts must be drawable: every glyph's box inside the atlas, a drawn
// glyph's quad the size of its box, and the same bytes written again from what was read.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/gl/FontAtlasFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace F = engine::gl::FontAtlasFile;

namespace {

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void CheckDrawable(const std::vector<engine::gl::FontGlyph>& glyphs, const std::vector<unsigned char>& atlas, int side) {
    FUZZ_CHECK(glyphs.size() == F::kGlyphCount);
    FUZZ_CHECK(atlas.size() == static_cast<size_t>(side) * static_cast<size_t>(side));
    const float s = static_cast<float>(side);
    for (const auto& g : glyphs) {
        FUZZ_CHECK(Finite(g.UV0) && Finite(g.UV1) && Finite(g.Offset) && Finite(g.Size) && std::isfinite(g.Advance));
        FUZZ_CHECK(std::fabs(g.Offset.x) <= s && std::fabs(g.Offset.y) <= s && std::fabs(g.Advance) <= s);
        // The box's texels, as the sampler reaches them: inside the atlas, corners in order.
        const glm::vec2 lo = g.UV0 * s, hi = g.UV1 * s;
        FUZZ_CHECK(lo.x >= 0 && lo.y >= 0 && hi.x <= s && hi.y <= s && lo.x <= hi.x && lo.y <= hi.y);
        if (!g.Empty) FUZZ_CHECK(g.Size.x > 0 && g.Size.y > 0 && std::fabs(hi.x - lo.x - g.Size.x) < 1e-2f && std::fabs(hi.y - lo.y - g.Size.y) < 1e-2f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        engine::Log::SetQuiet(true);
        engine::Files::SetDataDirectory(fuzz::ScratchDirectory("font_atlas"));
        return engine::Files::PathIn("cache/font-fuzz.atlas");
    }();
    if (size == 0) return 0;
    const int side = 1 + (data[0] >> 1) % 64;
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // Header and table from the input, then the texels: the input's rest, repeated or cut.
        const size_t head = F::FileBytes(0);
        std::string texels = file.size() > head ? file.substr(head) : std::string();
        file.resize(head, '\0');
        const size_t want = F::FileBytes(side) - head;
        std::string atlas(want, '\0');
        for (size_t i = 0; !texels.empty() && i < want; ++i) atlas[i] = texels[i % texels.size()];
        file += atlas;
        const uint64_t h = F::Fnv1a(reinterpret_cast<const unsigned char*>(file.data()) + F::kHeaderBytes, file.size() - F::kHeaderBytes);
        for (int i = 0; i < 8; ++i) file[24 + static_cast<size_t>(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
    }
    FUZZ_CHECK(engine::Files::WriteAtomic(path, file));
    const auto read = engine::Files::Read(path, F::FileBytes(side));
    std::vector<engine::gl::FontGlyph> glyphs;
    std::vector<unsigned char> atlas;
    if (!read || !F::Decode(*read, glyphs, atlas, nullptr, side)) return 0;
    FUZZ_CHECK(*read == file);
    CheckDrawable(glyphs, atlas, side);
    FUZZ_CHECK(F::Encode(glyphs, atlas, side) == file);
    return 0;
}
