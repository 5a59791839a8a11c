// Layouts that hold at every window size: for a table of screens from 360x640 to 2560x1440,
// portrait and landscape, each screen state of the game (start, play with the saw hint and the
// bot markers, a praise, win, lose, settings, exit dialog) is laid out and checked from the UI
// rects: every card, button and text lies fully on the screen, and nothing overlaps a text.
// Elements under a modal screen's veil are behind it and take no part in the overlap check.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Player.h"
#include "game/fighters/PlayerUI.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/services/MappingController.h"
#include "game/services/Settings.h"
#include "game/slicing/SlicedObject.h"
#include "game/ui/WowController.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::RectF;
using engine::SceneObject;

struct Element {
    std::string Path;
    RectF Rect;
    const SceneObject* Object;
    enum Kind { Text, Button, Card } Type;
};

std::string PathOf(const SceneObject& o) {
    std::string p = o.Name();
    for (const SceneObject* a = o.Parent(); a; a = a->Parent()) p = a->Name() + "/" + p;
    return p;
}

bool Under(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

bool Overlap(const RectF& a, const RectF& b) {
    const float w = std::min(a.Max().x, b.Max().x) - std::max(a.Min().x, b.Min().x);
    const float h = std::min(a.Max().y, b.Max().y) - std::max(a.Min().y, b.Min().y);
    return w > 0.5f && h > 0.5f;
}

std::string Show(const RectF& r) {
    std::ostringstream s;
    s << "[" << r.X << "," << r.Y << " " << r.Width << "x" << r.Height << "]";
    return s.str();
}

class LayoutTest : public GameTest, public ::testing::WithParamInterface<glm::ivec2> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        screen = glm::vec2(GetParam());
        engine::Input::SetScreenSize(screen);
    }

    // What is drawn in front: every visible card, button and text after the last opaque veil
    // that covers the screen (a modal screen's backdrop), in draw order.
    std::vector<Element> Front() {
        std::vector<engine::Canvas*> canvases;
        engine::Canvas::RootCanvases(canvases);
        std::vector<engine::Graphic*> all, graphics;
        for (engine::Canvas* c : canvases) {
            c->Layout();
            c->GraphicsInDrawOrder(graphics);
            all.insert(all.end(), graphics.begin(), graphics.end());
        }
        auto visible = [](const engine::Graphic& g) {
            const SceneObject& o = g.GetSceneObject();
            return o.ActiveInHierarchy() && g.IsActiveAndEnabled() && g.Color().a * engine::CanvasGroup::AlphaAt(o) > 0.05f;
        };
        size_t first = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const RectF r = all[i]->GetComponent<engine::RectTransform>()->GetScreenRect();
            if (visible(*all[i]) && all[i]->Color().a >= 0.2f && r.Contains({0, 0}) && r.Contains(screen)) first = i + 1;
        }
        std::vector<Element> out;
        for (size_t i = first; i < all.size(); ++i) {
            engine::Graphic& g = *all[i];
            if (!visible(g)) continue;
            const SceneObject& o = g.GetSceneObject();
            const RectF r = o.GetComponent<engine::RectTransform>()->GetScreenRect();
            if (r.Width <= 0.5f || r.Height <= 0.5f) continue;  // scaled away (a praise between hits)
            if (auto* t = dynamic_cast<engine::Text*>(&g)) {
                if (!t->GetText().empty()) out.push_back({PathOf(o), r, &o, Element::Text});
            } else if (o.GetComponent<engine::Button>()) {
                out.push_back({PathOf(o), r, &o, Element::Button});
            } else if (o.Name() == "Card") {
                out.push_back({PathOf(o), r, &o, Element::Card});
            }
        }
        return out;
    }

    // Checks the current state; `state` names it in failures.
    void Check(const std::string& state) {
        const std::vector<Element> front = Front();
        int texts = 0;
        for (const Element& e : front) {
            texts += e.Type == Element::Text;
            const bool inside = e.Rect.X >= -0.5f && e.Rect.Y >= -0.5f && e.Rect.Max().x <= screen.x + 0.5f &&
                                e.Rect.Max().y <= screen.y + 0.5f;
            EXPECT_TRUE(inside) << state << ": " << e.Path << " " << Show(e.Rect) << " leaves the screen";
        }
        EXPECT_GT(texts, 0) << state << ": nothing to check";
        for (const Element& t : front) {
            if (t.Type != Element::Text) continue;
            for (const Element& e : front) {
                if (&e == &t || Under(t.Object, e.Object) || Under(e.Object, t.Object)) continue;
                if (e.Type == Element::Text && &e < &t) continue;  // each pair of texts once
                if (e.Type == Element::Card && &e < &t) continue;  // a card under a text is its backdrop
                EXPECT_FALSE(Overlap(t.Rect, e.Rect))
                    << state << ": " << e.Path << " " << Show(e.Rect) << " overlaps the text " << t.Path << " " << Show(t.Rect);
            }
        }
    }

    // Every marker following a bot lies fully on the screen.
    void CheckMarkers(const std::string& state) {
        std::vector<PlayerUI*> markers;
        scene->FindObjectsOfType(markers);
        int checked = 0;
        for (PlayerUI* m : markers) {
            SceneObject& o = m->GetSceneObject();
            if (!o.ActiveInHierarchy()) continue;
            std::vector<engine::RectTransform*> parts;
            o.GetComponentsInChildren(parts);
            for (engine::RectTransform* r : parts) {
                if (!r->GetSceneObject().ActiveInHierarchy()) continue;
                const RectF s = r->GetScreenRect();
                EXPECT_TRUE(s.X >= -0.5f && s.Y >= -0.5f && s.Max().x <= screen.x + 0.5f && s.Max().y <= screen.y + 0.5f)
                    << state << ": " << PathOf(r->GetSceneObject()) << " " << Show(s) << " leaves the screen";
            }
            ++checked;
        }
        EXPECT_GT(checked, 0) << state << ": no marker shown";
    }

    void StartLevel() {
        Tap(screen * 0.5f);
        Step(2);
        ASSERT_TRUE(Controller().CanPlayPlayer());
    }

    glm::vec2 screen;
};

TEST_P(LayoutTest, EveryScreenStateFitsAndNoTextIsCovered) {
    Boot();
    Step(2);
    Check("start");

    StartLevel();
    Saw* saw = SawPool::Instance()->Pop(P().GetTransform().Position() + glm::vec3(0, 0.6f, 0));
    P().GetSawCollector()->OnTriggerEnter(*saw->m_CollectCollider);
    Step(3);
    ASSERT_TRUE(Levels().m_SawTutorial->ActiveSelf()) << "the saw hint shows after the first pickup";
    Check("play, saw hint");
    CheckMarkers("play");

    // The bots off at the arena's far side and beyond the screen: every marker is pinned.
    std::vector<Enemy*> bots;
    scene->FindObjectsOfType(bots);
    for (size_t i = 0; i < bots.size(); ++i)
        bots[i]->GetTransform().SetPosition(glm::vec3(i % 2 ? 40.0f : -40.0f, 0, i < 2 ? 40.0f : -40.0f));
    Step(2);
    CheckMarkers("pinned markers");

    // A praise follows a throw, which hides the saw hint; it is checked at rest, after its punch.
    P().GetSawCollector()->FireSaw();
    WowController* wow = scene->FindObjectOfType<WowController>();
    ASSERT_NE(wow, nullptr);
    for (int i = 0; i < 3; ++i) wow->Wow();  // the longest praise: a counter line over the word
    Step(static_cast<int>(WowController::PunchTime * 60) + 2);
    // At its full tilt, the widest and tallest it gets.
    wow->m_Wow->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(WowController::MaxTilt), glm::vec3(0, 0, 1)));
    ASSERT_GT(wow->m_Wow->GetTransform().LocalScale().x, 0.99f) << "still showing";
    Check("praise");

    Controller().WinLevel();
    Step(3);
    Check("win");

    engine::Input::PressSubmit();  // Collect; the next level is set up once the coins have flown
    Step(180);
    ASSERT_EQ(Count("LevelSetuped"), 2);
    StartLevel();  // then lose it
    glm::vec3 pos = P().GetTransform().Position();
    ASSERT_TRUE(P().Sliced()->Slice(pos + glm::vec3(0, 0.9f, 0), {0, 1, 0}));
    Step(3);
    ASSERT_EQ(Count("LevelFailed"), 1);
    Check("lose");

    Boot();
    Step(2);
    Settings* settings = scene->FindObjectOfType<Settings>();
    ASSERT_NE(settings, nullptr);
    settings->m_SettingsButton->Press();
    Step(30);  // the panel has opened
    Check("settings");
    engine::Input::PressBack();  // closes the panel
    Step(30);
    engine::Input::PressBack();  // opens the exit dialog
    Step(3);
    Check("exit dialog");
}

// Portrait and landscape, the phone shapes and the desktop window sizes, smallest to largest.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(glm::ivec2(360, 640), glm::ivec2(640, 360), glm::ivec2(540, 960), glm::ivec2(960, 540),
                                           glm::ivec2(720, 1280), glm::ivec2(1280, 720), glm::ivec2(768, 1024),
                                           glm::ivec2(1024, 768), glm::ivec2(1080, 1920), glm::ivec2(1920, 1080),
                                           glm::ivec2(1080, 2400), glm::ivec2(2400, 1080), glm::ivec2(1000, 1000),
                                           glm::ivec2(1440, 2560), glm::ivec2(2560, 1440)),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Where the hints stand against the arena's pieces at every size: the tutorial's hand and ring
// under its centred words, the bots' markers drawn under every hint and the HUD, and a praise
// within 70 % of the width at its full tilt, its words shrunk to its rect.
TEST_P(LayoutTest, HintsStayCentredAboveTheMarkersAndPraiseKeepsToItsShare) {
    Boot();
    Step(2);
    StartLevel();
    Saw* saw = SawPool::Instance()->Pop(P().GetTransform().Position() + glm::vec3(0, 0.6f, 0));
    P().GetSawCollector()->OnTriggerEnter(*saw->m_CollectCollider);
    Step(3);

    std::vector<engine::Canvas*> canvases;
    engine::Canvas::RootCanvases(canvases);
    std::vector<engine::Graphic*> graphics, all;
    for (engine::Canvas* c : canvases) {
        c->Layout();
        c->GraphicsInDrawOrder(graphics);
        all.insert(all.end(), graphics.begin(), graphics.end());
    }
    auto find = [&](const std::string& path) -> SceneObject* {
        for (engine::Graphic* g : all)
            if (PathOf(g->GetSceneObject()).find(path) != std::string::npos) return &g->GetSceneObject();
        return nullptr;
    };
    for (const char* part : {"MoveTutorial/Ring", "MoveTutorial/Line"}) {
        SceneObject* o = find(part);
        ASSERT_NE(o, nullptr) << part;
        const RectF r = o->GetComponent<engine::RectTransform>()->GetScreenRect();
        EXPECT_NEAR(r.Center().x, screen.x * 0.5f, 1.0f) << part << " " << Show(r) << " is not centred";
    }

    int lastMarker = -1, firstHint = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string p = PathOf(all[i]->GetSceneObject());
        if (p.find("/BotMarkers/") != std::string::npos) lastMarker = static_cast<int>(i);
        const bool hint = p.find("/SawTutorial") != std::string::npos || p.find("/MoveTutorial/") != std::string::npos ||
                          p.find("/LevelProgress/") != std::string::npos || p.find("/WowController/") != std::string::npos;
        if (hint && firstHint < 0) firstHint = static_cast<int>(i);
    }
    ASSERT_GE(lastMarker, 0) << "no marker drawn";
    ASSERT_GE(firstHint, 0);
    EXPECT_LT(lastMarker, firstHint) << "a marker is drawn over a hint or the HUD";

    WowController* wow = scene->FindObjectOfType<WowController>();
    ASSERT_NE(wow, nullptr);
    EXPECT_TRUE(wow->m_Wow->ShrinkToFit()) << "the words keep to the rect";
    for (int i = 0; i < 3; ++i) wow->Wow();
    Step(static_cast<int>(WowController::PunchTime * 60) + 2);
    wow->m_Wow->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(WowController::MaxTilt), glm::vec3(0, 0, 1)));
    const RectF r = wow->m_Wow->GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_LE(r.Width, 0.7f * screen.x) << "a praise " << Show(r) << " spans more than 70 % of the width";
}

}  // namespace
}  // namespace game::test
