// app_icon: the page's app icons, drawn from the game's own art: the starter fighter's shop
// picture (the bust the shop shows, rasterised on the CPU) on the shop's deep violet room under
// a soft spotlight, as a full square so that a launcher's mask (circle, squircle) cuts only
// background: the bust stays inside the middle 80% that every mask keeps.
//
//   app_icon OUTDIR SIZE...     writes OUTDIR/icon-SIZE.png for each size (16 to 2048 px) and
//                               prints the colours the manifest takes, as JSON:
//                               {"background": "#rrggbb", "theme": "#rrggbb"}
// tools/web/build runs it for the 192 and 512 px icons of the web app manifest.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "content/UiKit.h"
#include "content/art/SkinIcons.h"
#include "content/art/Skins.h"

namespace {

std::string Hex(glm::vec4 c) {
    char s[8];
    auto b = [](float v) { return static_cast<int>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(s, sizeof s, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return s;
}

// Straight-alpha "over", in place.
void Over(glm::vec3& dst, glm::vec4 src) { dst = glm::mix(dst, glm::vec3(src), glm::clamp(src.a, 0.0f, 1.0f)); }

bool WriteIcon(const std::string& path, int size) {
    const glm::vec4 room = content::Palette::ShopBack, spot = content::Palette::Spot;
    const int bustSize = std::max(8, static_cast<int>(std::lround(size * 0.74)));
    const content::IconImage bust = content::RenderSkinIcon(content::PlayerSkins().at(0), bustSize);
    const int off = (size - bustSize) / 2;
    std::vector<unsigned char> png(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)       // y from the top, as PNG rows go
        for (int x = 0; x < size; ++x) {
            glm::vec3 c(room);
            // The shop's spotlight: a disc of light behind the bust, its edge softened over 2 px.
            const glm::vec2 p = (glm::vec2(x, y) + 0.5f) / static_cast<float>(size) - glm::vec2(0.5f, 0.47f);
            const float edge = glm::clamp((0.36f - glm::length(p)) * size * 0.5f, 0.0f, 1.0f);
            Over(c, glm::vec4(glm::vec3(spot), spot.a * 1.6f * edge));
            const int bx = x - off, by = (size - 1 - y) - off;  // the bust's rows go bottom first
            if (bx >= 0 && by >= 0 && bx < bust.Width && by < bust.Height) {
                const uint8_t* b = bust.At(bx, by);
                Over(c, glm::vec4(b[0], b[1], b[2], b[3]) / 255.0f);
            }
            unsigned char* o = &png[(static_cast<size_t>(y) * size + x) * 4];
            for (int i = 0; i < 3; ++i) o[i] = static_cast<unsigned char>(std::lround(glm::clamp(c[i], 0.0f, 1.0f) * 255.0f));
            o[3] = 255;  // opaque: launchers put their own shape around it
        }
    return stbi_write_png(path.c_str(), size, size, 4, png.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_icon OUTDIR SIZE...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (!end || *end || size < 16 || size > 2048) {
            std::fprintf(stderr, "app_icon: a size is 16 to 2048 pixels, not '%s'\n", argv[i]);
            return 2;
        }
        const std::string path = dir + "/icon-" + std::to_string(size) + ".png";
        if (!WriteIcon(path, static_cast<int>(size))) {
            std::fprintf(stderr, "app_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The splash behind the icon and the browser's bars take the room's colour, so the icon,
    // the splash and the page's own background are one surface.
    std::printf("{\"background\": \"%s\", \"theme\": \"%s\"}\n", Hex(content::Palette::ShopBack).c_str(),
                Hex(content::Palette::ShopBack).c_str());
    return 0;
}
