// The one place the stb single-file libraries are compiled. Their functions stay static to this
// object so they never clash with a copy another library might bring.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/render/gl/StbApi.h"

namespace engine::gl::stb {

// Index 0 picks the first font when the data is a collection. stb keeps the data pointer instead
// of copying the bytes, so the buffer must outlive the info.
int InitFont(void* info, const unsigned char* data) {
    return stbtt_InitFont(static_cast<stbtt_fontinfo*>(info), data, stbtt_GetFontOffsetForIndex(data, 0));
}
void* NewFontInfo() { return new stbtt_fontinfo(); }
// The cast back matters: deleting through a void pointer is undefined. The font bytes stay the
// caller's.
void DeleteFontInfo(void* info) { delete static_cast<stbtt_fontinfo*>(info); }
// Divides px by ascent minus descent: 48 px over 1900 - (-500) units gives 0.02.
float ScaleForPixelHeight(const void* info, float px) {
    return stbtt_ScaleForPixelHeight(static_cast<const stbtt_fontinfo*>(info), px);
}
void VMetrics(const void* info, int* ascent, int* descent, int* lineGap) {
    stbtt_GetFontVMetrics(static_cast<const stbtt_fontinfo*>(info), ascent, descent, lineGap);
}
int Advance(const void* info, int codepoint) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(static_cast<const stbtt_fontinfo*>(info), codepoint, &adv, &lsb);
    return adv;
}
int Kern(const void* info, int a, int b) {
    return stbtt_GetCodepointKernAdvance(static_cast<const stbtt_fontinfo*>(info), a, b);
}
// Index 0 is the font's missing-glyph entry, hence the test against zero.
int HasGlyph(const void* info, int codepoint) {
    return stbtt_FindGlyphIndex(static_cast<const stbtt_fontinfo*>(info), codepoint) != 0;
}
// Pixels hold onEdge at the outline and change by distScale per pixel of distance: with 128 and
// 16, two pixels inside reads 160. Release the result through FreeSdf.
unsigned char* Sdf(const void* info, float scale, int codepoint, int padding, unsigned char onEdge,
                   float distScale, int* w, int* h, int* xoff, int* yoff) {
    return stbtt_GetCodepointSDF(static_cast<const stbtt_fontinfo*>(info), scale, codepoint, padding, onEdge,
                                 distScale, w, h, xoff, yoff);
}
void FreeSdf(unsigned char* p) { stbtt_FreeSDF(p, nullptr); }
// The stride of w * 4 bytes requires tightly packed rows.
bool WritePng(const std::string& path, int w, int h, const unsigned char* rgba) {
    return stbi_write_png(path.c_str(), w, h, 4, rgba, w * 4) != 0;
}

}  // namespace engine::gl::stb
