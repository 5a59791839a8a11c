#include "engine/render/gl/GlFont.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/gl/StbApi.h"

namespace engine::gl {

namespace {

std::string FindFontFile(const std::string& pattern) {
    std::string file;
#ifdef __EMSCRIPTEN__
    // A browser has no font configuration: the page's data holds the Debian font at its usual
    // path, where the fallbacks below find it.
    (void)pattern;
    return file;
#else
    if (!FcInit()) return file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return file;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<const char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
#endif
}

// The font file comes from the machine's font configuration, so it is read like any other
// file from outside: a regular file only, and no bigger than a font with every script in it.
constexpr size_t FontFileLimit = 64 * 1024 * 1024;

bool ReadAll(const std::string& path, std::vector<unsigned char>& out) {
    auto data = Files::Read(path, FontFileLimit);
    if (!data || data->empty()) return false;
    out.assign(data->begin(), data->end());
    return true;
}

constexpr int AtlasSize = FontAtlasFile::kAtlasSide;
constexpr int Padding = 6;  // px of distance kept around each glyph

// The atlas takes a fifth of a start to rasterise, and it depends only on the font file and the
// constants here, so it is kept in the data directory under a hash of both and read back on the
// next start. Bump the version whenever the atlas layout or its rasterisation changes (the
// file's own version, in FontAtlasFile, is part of the name too).
constexpr uint32_t CacheVersion = 1;

std::string CachePath(const std::vector<unsigned char>& font, float pixelHeight) {
    const int32_t params[5] = {static_cast<int32_t>(CacheVersion), AtlasSize, Padding, static_cast<int32_t>(pixelHeight * 100),
                               static_cast<int32_t>(FontAtlasFile::kVersion)};
    uint64_t h = FontAtlasFile::Fnv1a(font.data(), font.size());
    h = FontAtlasFile::Fnv1a(reinterpret_cast<const unsigned char*>(params), sizeof params, h);
    char name[64];
    std::snprintf(name, sizeof name, "cache/font-%016llx.atlas", static_cast<unsigned long long>(h));
    return Files::PathIn(name);
}

// The cached atlas, or false when there is none to trust. Only a file of exactly the size the
// cache has is read (a FIFO, a device or a huge file is refused before a byte is read), and
// only one whose checksum and glyph table hold is used; anything else is built again and
// written over it. A missing file is the first start and says nothing.
bool ReadCache(const std::string& path, std::vector<Font::Glyph>& glyphs, std::vector<unsigned char>& atlas) {
    std::string why;
    auto data = Files::Read(path, FontAtlasFile::kFileBytes, &why);
    if (data && FontAtlasFile::Decode(*data, glyphs, atlas, &why)) return true;
    std::error_code ec;
    if (data || std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
        Log::Warning("font: the cached atlas ", path, " is not used (", why, "); building it again");
    return false;
}

void WriteCache(const std::string& path, const std::vector<Font::Glyph>& glyphs, const std::vector<unsigned char>& atlas) {
    std::string dir = path.substr(0, path.rfind('/'));
    if (!Files::EnsureWritableDirectory(dir)) return;  // no cache: the next start builds it again
    // The cache is ours: whatever is at its name (a damaged file, a FIFO, a symlink) is replaced
    // by the rename, never written through.
    Files::WriteAtomic(path, FontAtlasFile::Encode(glyphs, atlas));
}

}  // namespace

Font::~Font() {
    if (m_Texture) glDeleteTextures(1, &m_Texture);
    if (m_Info) stb::DeleteFontInfo(m_Info);
}

namespace {

// A font read on a worker with its atlas (no font when it could not be read), and the one read
// ahead until Load takes it.
using AheadRead = std::future<std::pair<std::unique_ptr<Font>, std::vector<unsigned char>>>;
struct Ahead {
    std::string Pattern;
    AheadRead Read;
};
std::mutex g_AheadLock;
Ahead g_Ahead;

}  // namespace

void Font::PrepareAhead(const std::string& pattern) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)pattern;
#else
    std::lock_guard lock(g_AheadLock);
    if (g_Ahead.Read.valid()) return;  // one at a time
    g_Ahead.Pattern = pattern;
    g_Ahead.Read = std::async(std::launch::async, [pattern] {
        auto font = std::make_unique<Font>();
        std::vector<unsigned char> atlas;
        if (!font->Read(pattern, atlas)) font.reset();
        return std::make_pair(std::move(font), std::move(atlas));
    });
#endif
}

void Font::ForgetAhead() {
    AheadRead ahead;
    {
        std::lock_guard lock(g_AheadLock);
        ahead = std::move(g_Ahead.Read);
    }
    if (ahead.valid()) ahead.wait();
}

bool Font::Load(const std::string& pattern) {
    AheadRead ahead;
    {
        std::lock_guard lock(g_AheadLock);
        if (g_Ahead.Read.valid() && g_Ahead.Pattern == pattern) ahead = std::move(g_Ahead.Read);
    }
    std::vector<unsigned char> atlas;
    if (ahead.valid()) {
        auto [font, read] = ahead.get();
        if (!font) return false;  // the worker said why
        TakeFrom(*font);
        atlas = std::move(read);
    } else if (!Read(pattern, atlas)) {
        return false;
    }
    // The cache is written here, not where the atlas was built: a run that ends before its
    // renderer is made (no window) leaves nothing in the data directory.
    if (m_Unsaved) WriteCache(m_CachePath, m_Glyphs, atlas);
    m_Unsaved = false;
    Upload(atlas);
    return true;
}

void Font::TakeFrom(Font& other) {
    std::swap(m_File, other.m_File);
    std::swap(m_Data, other.m_Data);  // the buffer moves, so m_Info still points into it
    std::swap(m_Info, other.m_Info);
    std::swap(m_Scale, other.m_Scale);
    std::swap(m_PixelHeight, other.m_PixelHeight);
    std::swap(m_Ascent, other.m_Ascent);
    std::swap(m_Descent, other.m_Descent);
    std::swap(m_Range, other.m_Range);
    std::swap(m_Glyphs, other.m_Glyphs);
    std::swap(m_CachePath, other.m_CachePath);
    std::swap(m_Unsaved, other.m_Unsaved);
}

bool Font::Read(const std::string& pattern, std::vector<unsigned char>& atlas) {
    m_File = FindFontFile(pattern);
    // A machine whose fontconfig cache is stale still has the Debian font in its usual place.
    const char* fallbacks[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    if (m_File.empty() || !ReadAll(m_File, m_Data)) {
        m_File.clear();
        for (const char* f : fallbacks)
            if (ReadAll(f, m_Data)) { m_File = f; break; }
    }
    if (m_File.empty()) {
        Log::Warning("font: no font file for \"", pattern, "\"; text will not be drawn");
        return false;
    }
    m_Info = stb::NewFontInfo();
    if (!stb::InitFont(m_Info, m_Data.data())) {
        Log::Warning("font: ", m_File, " is not a font stb_truetype can read; text will not be drawn");
        return false;
    }
    m_Scale = stb::ScaleForPixelHeight(m_Info, m_PixelHeight);
    int asc = 0, desc = 0, gap = 0;
    stb::VMetrics(m_Info, &asc, &desc, &gap);
    m_Ascent = static_cast<float>(asc) * m_Scale;
    m_Descent = -static_cast<float>(desc) * m_Scale;
    m_Range = Padding;

    m_CachePath = CachePath(m_Data, m_PixelHeight);
    m_Unsaved = !ReadCache(m_CachePath, m_Glyphs, atlas);
    if (m_Unsaved) BuildAtlas(atlas);
    return true;
}

void Font::BuildAtlas(std::vector<unsigned char>& atlas) {
    // Shelf packing: glyphs of one size band sit side by side in rows.
    atlas.assign(static_cast<size_t>(AtlasSize) * AtlasSize, 0);
    m_Glyphs.assign(256, Glyph{});
    int x = 1, y = 1, rowH = 0;
    const float distScale = 127.0f / Padding;
    for (int cp = 32; cp < 256; ++cp) {
        if (cp >= 127 && cp < 160) continue;
        if (!stb::HasGlyph(m_Info, cp) && cp != 32) continue;
        Glyph& g = m_Glyphs[static_cast<size_t>(cp)];
        g.Advance = static_cast<float>(stb::Advance(m_Info, cp)) * m_Scale;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* bmp = stb::Sdf(m_Info, m_Scale, cp, Padding, 128, distScale, &w, &h, &xo, &yo);
        if (!bmp) continue;
        if (x + w + 1 > AtlasSize) { x = 1; y += rowH + 1; rowH = 0; }
        if (y + h + 1 > AtlasSize) { stb::FreeSdf(bmp); break; }
        for (int r = 0; r < h; ++r)
            std::copy_n(bmp + r * w, w, atlas.begin() + (static_cast<size_t>(y + r) * AtlasSize + static_cast<size_t>(x)));
        stb::FreeSdf(bmp);
        g.Empty = false;
        g.UV0 = {static_cast<float>(x) / AtlasSize, static_cast<float>(y) / AtlasSize};
        g.UV1 = {static_cast<float>(x + w) / AtlasSize, static_cast<float>(y + h) / AtlasSize};
        g.Offset = {static_cast<float>(xo), static_cast<float>(yo)};
        g.Size = {static_cast<float>(w), static_cast<float>(h)};
        x += w + 1;
        rowH = std::max(rowH, h);
    }
}

void Font::Upload(const std::vector<unsigned char>& atlas) {
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, AtlasSize, AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

const Font::Glyph& Font::Get(uint32_t cp) const {
    if (cp < m_Glyphs.size() && (m_Glyphs[cp].Advance > 0 || cp == 32)) return m_Glyphs[cp];
    return m_Glyphs['?'];
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    if (!m_Info) return 0;
    return static_cast<float>(stb::Kern(m_Info, static_cast<int>(a), static_cast<int>(b))) * m_Scale;
}

void Font::Decode(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || (n > 0 && i + static_cast<size_t>(n) >= s.size())) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t cp = n == 0 ? c : (c & (0x3Fu >> n));
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) { out.push_back('?'); ++i; continue; }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
}

float Font::LineWidth(const std::vector<uint32_t>& cps) const {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += Get(cps[i]).Advance;
        if (i + 1 < cps.size()) w += Kerning(cps[i], cps[i + 1]);
    }
    return w;
}

}  // namespace engine::gl
