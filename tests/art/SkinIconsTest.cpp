// The shop's skin icons: one per skin, a bust on a clear background with a sticker outline, and
// drawn from the skin itself, so a change of a material's colour or an accessory shows in it.
#include <gtest/gtest.h>

#include <cmath>

#include "content/art/SkinIcons.h"
#include "content/art/Skins.h"

namespace content {
namespace {

constexpr int Size = 96;

// Pixels within `tol` of `rgb` (0..1) among the opaque ones.
int CountNear(const IconImage& img, glm::vec3 rgb, float tol) {
    int n = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const uint8_t* p = img.At(x, y);
            if (p[3] < 250) continue;
            glm::vec3 c(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
            if (glm::length(c - rgb) < tol) ++n;
        }
    return n;
}

int Differences(const IconImage& a, const IconImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.Rgba.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(a.Rgba[i + k]) - int(b.Rgba[i + k])) > 24) { ++n; break; }
    return n;
}

TEST(SkinIcons, OneClearBustPerShopSkinEachItsOwn) {
    const auto skins = PlayerSkins();
    const auto icons = RenderSkinIcons(skins, Size);
    ASSERT_EQ(icons.size(), skins.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(skins[i].Name);
        const IconImage& img = icons[i];
        ASSERT_EQ(img.Width, Size);
        ASSERT_EQ(img.Height, Size);
        ASSERT_EQ(img.Rgba.size(), static_cast<size_t>(Size * Size * 4));
        EXPECT_EQ(img.At(0, Size - 1)[3], 0) << "a clear top corner";
        EXPECT_EQ(img.At(Size - 1, Size - 1)[3], 0);
        EXPECT_EQ(img.At(Size / 2, Size / 2)[3], 255) << "the face in the middle";
        int opaque = 0;
        for (size_t p = 3; p < img.Rgba.size(); p += 4) opaque += img.Rgba[p] > 128;
        EXPECT_GT(opaque, Size * Size / 5);
        EXPECT_LT(opaque, Size * Size * 4 / 5);
        for (size_t j = 0; j < i; ++j) EXPECT_GT(Differences(img, icons[j]), Size * Size / 50) << "unlike " << skins[j].Name;
    }
}

TEST(SkinIcons, AreDrawnFromTheSkinsMaterialsAndAccessories) {
    SkinDesc skin = PlayerSkins()[1];  // wears a cap
    ASSERT_FALSE(skin.Accessories.empty());
    const IconImage dressed = RenderSkinIcon(skin, Size);

    SkinDesc green = skin;
    green.Materials[static_cast<size_t>(FighterSlot::Shirt)].Color = {0, 1, 0, 1};
    const IconImage greenShirt = RenderSkinIcon(green, Size);
    EXPECT_GT(CountNear(greenShirt, {0.1f, 0.85f, 0.1f}, 0.3f), Size * Size / 40) << "the shirt shows green";
    EXPECT_EQ(CountNear(dressed, {0.1f, 0.85f, 0.1f}, 0.3f), 0);

    SkinDesc bare = skin;
    bare.Accessories.clear();
    const IconImage noCap = RenderSkinIcon(bare, Size);
    // The cap sits on the head: the difference lies in the top part of the picture.
    int top = 0, bottom = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const uint8_t *a = dressed.At(x, y), *b = noCap.At(x, y);
            bool differs = false;
            for (int k = 0; k < 4; ++k) differs |= std::abs(int(a[k]) - int(b[k])) > 24;
            (y > Size / 2 ? top : bottom) += differs;
        }
    EXPECT_GT(top, Size * Size / 60);
    EXPECT_LT(bottom, top / 4);
}

// The shop's sprites draw their icon when first shown, from the skin as it was when the sprite
// was made, and only once.
TEST(SkinIcons, SpriteDrawsItsIconOnFirstUseOnly) {
    SkinDesc skin = PlayerSkins()[1];
    const IconImage expected = RenderSkinIcon(skin, Size);
    engine::SpritePtr sprite = SkinIconSprite(skin, Size);
    skin.Materials[static_cast<size_t>(FighterSlot::Shirt)].Color = {0, 1, 0, 1};  // after the sprite was made
    skin.Accessories.clear();

    EXPECT_EQ(sprite->Kind, engine::SpriteKind::Texture);
    EXPECT_EQ(sprite->Size, glm::vec2(Size, Size));
    EXPECT_TRUE(sprite->Pixels.empty()) << "nothing drawn before it is shown";
    EXPECT_TRUE(sprite->HasPixels());

    const std::vector<uint8_t>& first = sprite->PixelData();
    EXPECT_EQ(first, expected.Rgba);
    EXPECT_FALSE(sprite->Draw) << "drawn once, then kept";
    const std::vector<uint8_t>& again = sprite->PixelData();
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again, expected.Rgba);
}

// Drawn ahead on a worker: each sprite still shows its own skin's icon, whether it is asked for
// before the worker is done or after; a sprite already drawn and a null one are left alone.
TEST(SkinIcons, DrawnAheadEachSpriteKeepsItsOwnIcon) {
    const std::vector<SkinDesc>& skins = PlayerSkins();
    ASSERT_GE(skins.size(), 3u);
    std::vector<engine::SpritePtr> sprites;
    for (size_t i = 0; i < 3; ++i) sprites.push_back(SkinIconSprite(skins[i], Size));
    const std::vector<uint8_t>& already = sprites[2]->PixelData();
    sprites.push_back(nullptr);

    const IconsDrawing drawing = DrawSkinIconsAhead(sprites);
    ASSERT_TRUE(drawing.valid());
    EXPECT_EQ(sprites[0]->PixelData(), RenderSkinIcon(skins[0], Size).Rgba);  // likely still drawing
    EXPECT_EQ(sprites[1]->PixelData(), RenderSkinIcon(skins[1], Size).Rgba);
    EXPECT_EQ(&sprites[2]->PixelData(), &already) << "a drawn sprite is not drawn again";
    EXPECT_FALSE(sprites[0]->Draw);
    EXPECT_NE(sprites[0]->PixelData(), sprites[1]->PixelData());
    EXPECT_EQ(drawing.get(), 2u) << "only the two sprites still to draw went to the worker";
    EXPECT_FALSE(DrawSkinIconsAhead(sprites).valid()) << "nothing left to draw: no worker";
}

}  // namespace
}  // namespace content
