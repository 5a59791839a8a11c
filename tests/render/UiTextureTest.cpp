// UI textures uploaded while the UI is being drawn: a sprite shown for the first time is uploaded
// in the middle of a frame, between text already queued and the draw that shows that text. The
// text must come out as it does in any later frame, when nothing is uploaded any more (an upload
// that took the font's texture unit drew every label of the frame from the sprite instead).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/core/Fixture.h"
#include "tests/render/GlContext.h"

using namespace engine;
using namespace engine::test;

namespace {

class UiTextureTest : public GlSceneTest {
protected:
    // A white label across the top half and, below it, an image whose sprite the renderer has
    // not seen yet (solid blue pixels, or drawn on first show when `drawn` is set).
    void Build(bool drawn) {
        Input::SetScreenSize({GlContext::Side, GlContext::Side});
        SceneObject& canvasObject = scene->CreateObject("Canvas");
        canvasObject.AddComponent<RectTransform>();
        canvasObject.AddComponent<Canvas>().SetScaleMode(ScaleMode::ConstantPixelSize);  // a unit is a pixel
        SceneObject& label = canvasObject.AddChild("Label");
        auto& lr = label.AddComponent<RectTransform>();
        lr.SetSizeDelta({240, 100});
        lr.SetAnchoredPosition({0, 60});
        auto& text = label.AddComponent<Text>("HIH");
        text.SetFontSize(90);
        text.SetColor({1, 1, 1, 1});
        SceneObject& picture = canvasObject.AddChild("Picture");
        auto& pr = picture.AddComponent<RectTransform>();
        pr.SetSizeDelta({64, 64});
        pr.SetAnchoredPosition({0, -70});
        auto sprite = std::make_shared<Sprite>();
        sprite->Kind = SpriteKind::Texture;
        sprite->Size = {8, 8};
        std::vector<uint8_t> blue(8 * 8 * 4);
        for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
        if (drawn) sprite->Draw = [blue] { return blue; };
        else sprite->Pixels = blue;
        picture.AddComponent<Image>().SetSprite(sprite);
        scene->Load();
    }

    std::vector<uint8_t> Frame() {
        Step(1);
        renderer->Render();
        return renderer->ReadPixels();
    }

    // The top half's pixels: the label's (rows come top first).
    static std::vector<uint8_t> TopHalf(const std::vector<uint8_t>& px) { return {px.begin(), px.begin() + static_cast<long>(px.size() / 2)}; }
};

TEST_F(UiTextureTest, TextInTheFrameThatUploadsASpriteLooksAsInLaterFrames) {
    for (bool drawn : {false, true}) {
        SceneTest::SetUp();  // a fresh scene for each; the renderer stays
        Build(drawn);
        const std::vector<uint8_t> first = TopHalf(Frame());
        const std::vector<uint8_t> full = Frame();
        const std::vector<uint8_t> later = TopHalf(full);
        size_t white = 0, blue = 0;
        for (size_t i = 0; i < later.size(); i += 4) {
            if (later[i] > 230 && later[i + 1] > 230 && later[i + 2] > 230) ++white;
            if (later[i] < 40 && later[i + 1] < 40 && later[i + 2] > 215) ++blue;
        }
        EXPECT_GT(white, 500u) << "the label shows (drawn sprite: " << drawn << ")";
        EXPECT_EQ(blue, 0u) << "the sprite stays below the label";
        EXPECT_TRUE(first == later) << "the first frame's label differs from the later frames' (drawn sprite: " << drawn << ")";
    }
}

}  // namespace
