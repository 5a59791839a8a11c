// Rects that keep out of the screen's safe insets (a notch, rounded corners): where they land,
// how pixels become canvas units, that a change reaches a cached layout, and that hostile values
// never give a rect of negative size. Rects that did not ask stay where they were.
#include <cmath>
#include <limits>

#include "engine/ui/SafeArea.h"
#include "tests/ui/UiFixture.h"
#include "engine/systems/DefaultSystems.h"

namespace engine::test {
namespace {

void ExpectRect(const RectF& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    EXPECT_NEAR(r.X, min.x, 1e-2f) << what;
    EXPECT_NEAR(r.Y, min.y, 1e-2f) << what;
    EXPECT_NEAR(r.X + r.Width, max.x, 1e-2f) << what;
    EXPECT_NEAR(r.Y + r.Height, max.y, 1e-2f) << what;
}

class SafeAreaTest : public UiTest {
public:
    // A rect with the given anchors and pivot, `pos` from its anchor, inside the safe area or not.
    RectTransform& Place(const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos,
                         glm::vec2 size, bool safe = true) {
        RectTransform& rt = AddRect(*canvasObject, name, {0, 0}, size);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetAnchoredPosition(pos);
        rt.SetInSafeArea(safe);
        return rt;
    }
};

struct PlaceCase {
    const char* Name;
    glm::vec2 AnchorMin, AnchorMax, Pivot, Pos, Size;
    glm::vec2 Min, Max;  // the screen rect with insets left 40, bottom 30, right 60, top 100
};

// On the reference screen one canvas unit is one pixel.
const PlaceCase kPlaces[] = {
    {"TopLeftButton", {0, 1}, {0, 1}, {0.5f, 0.5f}, {120, -130}, {150, 150}, {85, 1615}, {235, 1765}},
    {"TopRightCounter", {1, 1}, {1, 1}, {1, 1}, {-64, -64}, {300, 76}, {656, 1680}, {956, 1756}},
    {"TopBar", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -220}, {720, 190}, {170, 1410}, {890, 1600}},
    {"Stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 30}, {1020, 1820}},
    {"BottomRight", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}, {910, 40}, {1010, 140}},
};

TEST_F(SafeAreaTest, RectsKeepOutOfTheInsetsAndOthersStayPut) {
    std::vector<RectTransform*> safe, plain;
    for (const auto& c : kPlaces) {
        safe.push_back(&Place(std::string(c.Name) + "Safe", c.AnchorMin, c.AnchorMax, c.Pivot, c.Pos, c.Size));
        plain.push_back(&Place(std::string(c.Name) + "Plain", c.AnchorMin, c.AnchorMax, c.Pivot, c.Pos, c.Size, false));
    }
    scene->Load();
    Frame();
    std::vector<RectF> before;
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        before.push_back(plain[i]->GetScreenRect());
        ExpectRect(safe[i]->GetScreenRect(), before[i].Min(), before[i].Max(), std::string(kPlaces[i].Name) + " without insets");
    }
    SafeArea::SetInsets({40, 30, 60, 100});
    Frame();
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        ExpectRect(safe[i]->GetScreenRect(), kPlaces[i].Min, kPlaces[i].Max, kPlaces[i].Name);
        ExpectRect(plain[i]->GetScreenRect(), before[i].Min(), before[i].Max(), std::string(kPlaces[i].Name) + " not asking");
    }
}

// The insets are screen pixels: on a half-size screen (half a pixel per canvas unit) the button
// moves by the same pixels, which are twice as many canvas units.
TEST_F(SafeAreaTest, InsetsArePixelsWhateverTheScale) {
    Input::SetScreenSize({540, 960});
    RectTransform& button = Place("Button", {0, 1}, {0, 1}, {0.5f, 0.5f}, {120, -130}, {150, 150});
    scene->Load();
    Frame();
    ExpectRect(button.GetScreenRect(), {22.5f, 857.5f}, {97.5f, 932.5f}, "no insets");
    SafeArea::SetInsets({20, 0, 0, 50});
    ExpectRect(button.GetScreenRect(), {42.5f, 807.5f}, {117.5f, 882.5f}, "insets");
    EXPECT_EQ(SafeArea::InUnitsOf(*canvas), glm::vec4(40, 0, 0, 100));
}

// A layout cached under the old insets is redone at once, with or without a frame, and going
// back to none puts every rect back.
TEST_F(SafeAreaTest, AChangeReachesACachedLayout) {
    RectTransform& counter = Place("Counter", {1, 1}, {1, 1}, {1, 1}, {-64, -64}, {300, 76});
    RectTransform& stretched = Place("Stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform& child = AddRect(stretched.GetSceneObject(), "Child", {0, 0}, {100, 100});
    child.SetAnchors({1, 1}, {1, 1});
    scene->Load();
    Frame();
    ExpectRect(counter.GetScreenRect(), {716, 1780}, {1016, 1856}, "before");
    ExpectRect(child.GetScreenRect(), {1030, 1870}, {1130, 1970}, "child before");
    SafeArea::SetInsets({0, 0, 80, 120});
    ExpectRect(counter.GetScreenRect(), {636, 1660}, {936, 1736}, "at once");
    ExpectRect(child.GetScreenRect(), {950, 1750}, {1050, 1850}, "a child follows its safe parent");
    Frame();
    SafeArea::SetInsets(glm::vec4(0));
    ExpectRect(counter.GetScreenRect(), {716, 1780}, {1016, 1856}, "back to none");
    // Turning the flag off is a layout change too.
    SafeArea::SetInsets({0, 0, 80, 120});
    Frame();
    counter.SetInSafeArea(false);
    ExpectRect(counter.GetScreenRect(), {716, 1780}, {1016, 1856}, "flag off");
}

TEST_F(SafeAreaTest, HostileInsetsNeverGiveANegativeRect) {
    RectTransform& stretched = Place("Stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    scene->Load();
    Frame();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SafeArea::SetInsets({nan, -50, inf, -inf});
    EXPECT_EQ(SafeArea::Insets(), glm::vec4(0));
    ExpectRect(stretched.GetScreenRect(), {0, 0}, {1080, 1920}, "not finite or negative");
    // Wider than the screen together: shared out in proportion, leaving nothing in between.
    SafeArea::SetInsets({3000, 0, 1000, 1e9f});
    RectF r = stretched.GetScreenRect();
    EXPECT_GE(r.Width, 0);
    EXPECT_GE(r.Height, 0);
    EXPECT_NEAR(r.X, 810, 1e-2f);
    EXPECT_NEAR(r.Width, 0, 1e-2f);
    EXPECT_NEAR(r.Y, 0, 1e-2f);
    EXPECT_NEAR(r.Height, 0, 1e-2f);
}

TEST_F(SafeAreaTest, ANewRunStartsWithTheWholeScreen) {
    SafeArea::SetInsets({10, 20, 30, 40});
    engine::ResetEngineRun();
    EXPECT_EQ(SafeArea::Insets(), glm::vec4(0));
}

}  // namespace
}  // namespace engine::test
