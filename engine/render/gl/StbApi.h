#pragma once
// Thin wrappers over the stb functions the backend uses (compiled in StbImpl.cpp), so only one
// object file sees the stb headers with their implementation switched on.
#include <string>

namespace engine::gl::stb {

void* NewFontInfo();
void DeleteFontInfo(void* info);
int InitFont(void* info, const unsigned char* data);
float ScaleForPixelHeight(const void* info, float px);
void VMetrics(const void* info, int* ascent, int* descent, int* lineGap);
int Advance(const void* info, int codepoint);  // unscaled font units
int Kern(const void* info, int a, int b);      // unscaled font units
int HasGlyph(const void* info, int codepoint);
// A signed-distance bitmap of one glyph (stbtt_GetCodepointSDF); null for an empty glyph.
unsigned char* Sdf(const void* info, float scale, int codepoint, int padding, unsigned char onEdge,
                   float distScale, int* w, int* h, int* xoff, int* yoff);
void FreeSdf(unsigned char* p);
// RGBA8 rows top first.
bool WritePng(const std::string& path, int w, int h, const unsigned char* rgba);

}  // namespace engine::gl::stb
