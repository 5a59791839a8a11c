/*
 * Takes one snapshot of the scene for the autoplay. Look walks the scene once and hands each
 * object first to SeeScreens, which notes open screens and the stick's size, then to SeeArena,
 * which collects bots and saws and remembers the player. Objects may come in any order, so the
 * shown screen is picked only after the walk. The player's own data comes last, because it is
 * filled in only when no screen is up. Bots and saws are listed whichever screen shows.
 */
#include "game/autoplay/Sight.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/slicing/SlicedObject.h"
#include "game/ui/LoseScreen.h"
#include "game/ui/StartScreen.h"
#include "game/ui/WinScreen.h"

namespace game {

namespace {

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

// A fighter facing almost straight up or down has no usable flat direction; (0, 1) then avoids a
// division by nearly zero.
glm::vec2 FlatForward(const engine::Transform& t) {
    glm::vec2 f = Flat(t.Forward());
    float len = glm::length(f);
    return len > 1e-5f ? f / len : glm::vec2(0, 1);
}

// On false, at keeps its old value and the caller treats the screen as not shown. A rect with X
// 100 and Width 40 gives x = 120.
bool CenterOf(const engine::Button* b, glm::vec2& at) {
    if (!b) return false;
    const auto* rect = b->GetSceneObject().GetComponent<engine::RectTransform>();
    if (!rect) return false;
    engine::RectF r = rect->GetScreenRect();
    at = {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f};
    return true;
}

// A fighter is in sight while it stands whole on the arena: not cut and not dropping off it.
bool Standing(const engine::SceneObject& o, const IPlayer& p) {
    // A fighter without a sliceable body counts as whole.
    if (!o.ActiveInHierarchy() || p.Falling()) return false;
    const SlicedObject* body = p.Sliced();
    return !body || body->IsWhole();
}

// What the screens show this frame; the topmost one wins later.
struct ScreensSeen {
    bool Start = false, Win = false, Lose = false, WinReady = false;
    glm::vec2 StartAt{0}, WinAt{0}, LoseAt{0};
};

void SeeScreens(const engine::SceneObject& o, ScreensSeen& seen, Sight& s) {
    if (auto* ss = o.GetComponent<StartScreen>(); ss && o.ActiveInHierarchy()) {
        seen.Start = CenterOf(ss->m_Btn.Get(), seen.StartAt);
    }
    // Unlike the other two screens, this one counts as open by its content object, not by the
    // object that carries the component.
    if (auto* ws = o.GetComponent<WinScreen>(); ws && ws->m_Content && ws->m_Content->ActiveInHierarchy()) {
        seen.Win = CenterOf(ws->m_Collect.Get(), seen.WinAt);
        // seen.Win must be tested first: it is true only if the collect button exists, which makes
        // the dereference valid.
        seen.WinReady = seen.Win && ws->m_Collect->IsInteractable();
    }
    if (auto* ls = o.GetComponent<LoseScreen>(); ls && o.ActiveInHierarchy()) {
        seen.Lose = CenterOf(ls->m_Restart.Get(), seen.LoseAt);
    }
    if (auto* j = o.GetComponent<Joystick>(); j && o.ActiveInHierarchy() && j->background) {
        engine::Canvas* c = j->background->GetCanvas();
        // Half the width in canvas units, scaled to pixels: a width of 200 at scale 1.5 gives 150.
        // Without a canvas the scale is 1.
        s.StickRadiusPixels = j->background->Size().x * 0.5f * (c ? c->ScaleFactor() : 1.0f);
    }
}

// Bots standing on the arena and saws lying or flying; the player is only noted here.
void SeeArena(const engine::SceneObject& o, Sight& s, const Player*& me) {
    if (!o.ActiveInHierarchy()) return;
    // Only an active player gets here, so me stays null for an inactive one. Whether it still
    // stands is tested in Look.
    if (auto* p = o.GetComponent<Player>()) {
        me = p;
        return;
    }
    if (auto* e = o.GetComponent<Enemy>()) {
        if (!Standing(o, *e)) return;
        Sight::Fighter f;
        f.Position = Flat(o.GetTransform().Position());
        f.Forward = FlatForward(o.GetTransform());
        f.Scale = o.GetTransform().LocalScale().x;
        const SawCollector* c = e->GetSawCollector();
        f.HasSaw = c && c->Saw();
        s.Bots.push_back(f);
        return;
    }
    if (auto* saw = o.GetComponent<Saw>()) {
        Saw::Role r = saw->CurrentRole();
        // Saws in a role other than Pickup or Thrown are left out; a carried one shows only
        // through HasSaw and SawsCarried.
        if (r == Saw::Role::Pickup) {
            s.FreeSaws.push_back(Flat(o.GetTransform().Position()));
        } else if (r == Saw::Role::Thrown) {
            Sight::FlyingSaw f;
            f.Position = Flat(o.GetTransform().Position());
            f.Direction = FlatForward(o.GetTransform());
            f.Speed = saw->Speed();
            f.Size = o.GetTransform().LocalScale().x;
            const IPlayer* owner = saw->Owner();
            // A thrown saw with no owner counts as not the player's.
            f.Mine = owner && owner->IsPlayer();
            s.Flying.push_back(f);
        }
    }
}

// The topmost screen wins: the lose and win screens lie above the start screen.
void PickScreen(const ScreensSeen& seen, Sight& s) {
    if (seen.Lose) {
        s.Shown = Sight::Screen::Lose;
        s.Button = seen.LoseAt;
        s.ButtonReady = true;
    } else if (seen.Win) {
        s.Shown = Sight::Screen::Win;
        s.Button = seen.WinAt;
        s.ButtonReady = seen.WinReady;
    } else if (seen.Start) {
        s.Shown = Sight::Screen::Start;
        s.Button = seen.StartAt;
        s.ButtonReady = true;
    } else {
        // A finished look never leaves Shown at None; that value marks a Sight that has not been
        // filled.
        s.Shown = Sight::Screen::Play;
    }
}

}  // namespace

Sight Sight::Look(const engine::Scene& scene) {
    Sight s;
    s.ScreenSize = engine::Input::ScreenSize();
    ScreensSeen seen;
    const Player* me = nullptr;
    scene.Walk([&](engine::SceneObject& o) {
        SeeScreens(o, seen, s);
        SeeArena(o, s, me);
    });
    PickScreen(seen, s);

    // If this fails, Me and SawsCarried keep their defaults, so Playing must be checked before
    // they are used.
    if (me && s.Shown == Screen::Play && Standing(me->GetSceneObject(), *me)) {
        const engine::Transform& t = me->GetTransform();
        s.Me.Position = Flat(t.Position());
        s.Me.Forward = FlatForward(t);
        s.Me.Scale = t.LocalScale().x;
        const SawCollector* c = me->GetSawCollector();
        s.SawsCarried = c ? c->Count() : 0;
        s.Me.HasSaw = c && c->Saw();
        s.Playing = true;
    }
    return s;
}

}  // namespace game
