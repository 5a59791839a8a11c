#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "game/autoplay/Sight.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "engine/maths/Maths.h"

namespace game {

namespace {

constexpr float Pi = 3.14159265f;
// How far from the stick's centre the thumb rests when it pushes: inside the rim, so the dynamic
// stick stays where the thumb went down, and well past its dead zone.
constexpr float PushFraction = 0.6f;
// A throw is worth it within this distance; farther, a bot has time to run out of the line.
constexpr float Reach = 10;
// How close to the rim the thumb starts to pull back towards the middle.
constexpr float RimMargin = 1.6f;
// Free saws a bot is this much nearer to are left to it.
constexpr float ContestMargin = 1.5f;
constexpr float FighterRadius = 0.35f;
// A flying saw is a danger when it will pass this close (on top of the two sizes) within the look
// ahead.
constexpr float DangerMargin = 0.6f;
constexpr float LookAhead = 1.4f;
// Getting nowhere: less than this far in StuckTime while pushing; then sideways for SlideTime.
constexpr float StuckDistance = 0.4f;
constexpr double StuckTime = 1.0;
constexpr double SlideTime = 0.8;
constexpr float SlideTurn = 75;

glm::vec2 Unit(glm::vec2 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec2(0);
}

glm::vec2 Turn(glm::vec2 v, float degrees) {
    float a = degrees * Pi / 180;
    float c = engine::maths::Cos(a), s = engine::maths::Sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

uint64_t Mix(uint64_t x) {  // splitmix64: spreads a small seed over the generator's state
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

AutoPlayer::AutoPlayer(const AutoPlaySettings& settings)
    : m_Settings(settings), m_Rng(Mix(settings.Seed ^ 0x6175746f706c6179ull)) {
    m_Settings.Skill = std::clamp(m_Settings.Skill, 0.0f, 1.0f);
}

float AutoPlayer::ReactionTime() const { return 1.0f + (0.12f - 1.0f) * m_Settings.Skill; }
float AutoPlayer::AimErrorDegrees() const { return 25.0f + (2.0f - 25.0f) * m_Settings.Skill; }

double AutoPlayer::Uniform() { return static_cast<double>(m_Rng() >> 11) * 0x1.0p-53; }

double AutoPlayer::Gaussian() {  // Box-Muller, written out so every library draws the same
    double u = 1.0 - Uniform(), v = Uniform();
    return std::sqrt(-2.0 * engine::maths::Log(u)) * engine::maths::Cos(2.0 * 3.14159265358979 * v);
}

void AutoPlayer::Apply(const Action& a) {
    const int id = m_Settings.FingerId;
    switch (a.Type) {
        case Action::Down:
            engine::Input::FingerDown(id, a.At);
            m_Down = true;
            m_FingerAt = a.At;
            break;
        case Action::Move:
            if (!m_Down) break;
            engine::Input::FingerMove(id, a.At);
            m_FingerAt = a.At;
            break;
        case Action::Up:
            if (!m_Down) break;
            engine::Input::FingerUp(id);
            m_Down = false;
            break;
        case Action::Wait: break;
    }
}

void AutoPlayer::Release() {
    m_Pending.clear();
    if (m_Down) Apply({Action::Up});
}

glm::vec2 AutoPlayer::Anchor(const Sight& s) const {
    // Low in the middle, where a thumb holds a phone, clear of the corner buttons.
    return {s.ScreenSize.x * 0.5f, s.ScreenSize.y * 0.3f};
}

glm::vec2 AutoPlayer::StickPoint(const Sight& s, glm::vec2 direction) const {
    // The stick's right is world +x and its up world +z, so a world direction is a screen one.
    float r = s.StickRadiusPixels > 0 ? s.StickRadiusPixels : 150;
    return Anchor(s) + direction * (r * PushFraction);
}

void AutoPlayer::Step(const engine::Scene& scene, float dt) {
    m_Now += dt;
    if (!m_Pending.empty()) {
        Action a = m_Pending.front();
        m_Pending.pop_front();
        Apply(a);
        return;
    }
    Sight s = Sight::Look(scene);
    if (s.Shown != Sight::Screen::Play) {
        m_Goal.reset();
        m_Dodge.reset();
        if (m_Down) {
            Apply({Action::Up});
            return;
        }
        if (s.ButtonReady && m_Now >= m_NextLook) {
            // A tap: down on the button, up on the next frame.
            Apply({Action::Down, s.Button});
            m_Pending.push_back({Action::Up});
            ++m_Taps;
            m_NextLook = m_Now + ReactionTime() * (0.75 + 0.5 * Uniform());
        }
        return;
    }
    if (!s.Playing) {  // cut, or dropping off the edge: nothing a thumb can do
        if (m_Down) Apply({Action::Up});
        return;
    }
    if (m_Now >= m_NextLook) {
        m_NextLook = m_Now + ReactionTime() * (0.75 + 0.5 * Uniform());
        Think(s);
        if (!m_Pending.empty()) {
            Action a = m_Pending.front();
            m_Pending.pop_front();
            Apply(a);
            return;
        }
    }
    Steer(s);
}

std::optional<glm::vec2> AutoPlayer::Threat(const Sight& s, float& passesIn) const {
    // A saw is a line across the arena; the danger is where that line passes close to me soon.
    struct Line { glm::vec2 From, Dir; float Speed, Size; };
    std::vector<Line> lines;
    for (const auto& f : s.Flying)
        if (!f.Mine) lines.push_back({f.Position, f.Direction, std::max(f.Speed, 1.0f), f.Size});
    // A bot with a saw loaded that faces me may throw at any moment.
    for (const auto& b : s.Bots) {
        if (!b.HasSaw) continue;
        glm::vec2 to = s.Me.Position - b.Position;
        float d = glm::length(to);
        if (d < 1e-3f || d > 9) continue;
        if (glm::dot(to / d, b.Forward) < engine::maths::Cos(20 * Pi / 180)) continue;
        lines.push_back({b.Position, b.Forward, Saw::BotSpeed, 0.8f * b.Scale});
    }
    std::optional<glm::vec2> best;
    float soonest = LookAhead;
    for (const auto& l : lines) {
        glm::vec2 rel = s.Me.Position - l.From;
        float along = glm::dot(rel, l.Dir);
        if (along < -0.5f) continue;  // gone by
        float t = std::max(along, 0.0f) / l.Speed;
        if (t > soonest) continue;
        glm::vec2 off = rel - l.Dir * along;
        float miss = glm::length(off);
        float danger = l.Size * 0.5f + FighterRadius * s.Me.Scale + DangerMargin;
        if (miss > danger) continue;
        // Step off the line, sideways, on the side I already stand; on the line itself, towards
        // the middle of the arena.
        glm::vec2 side(-l.Dir.y, l.Dir.x);
        float sign = glm::dot(off, side);
        if (std::abs(sign) < 0.05f) sign = glm::dot(-s.Me.Position, side);
        glm::vec2 away = sign >= 0 ? side : -side;
        // Sideways towards the rim when that is near: the other way then.
        glm::vec2 ahead = s.Me.Position + away * 1.5f;
        if (glm::length(ahead) > m_Settings.ArenaRadius - RimMargin * 0.5f) away = -away;
        best = away;
        soonest = t;
    }
    passesIn = soonest;
    return best;
}

std::optional<glm::vec2> AutoPlayer::AimAt(const Sight& s) const {
    const Sight::Fighter* target = nullptr;
    float nearest = Reach;
    for (const auto& b : s.Bots) {
        float d = glm::distance(b.Position, s.Me.Position);
        if (d < nearest) {
            nearest = d;
            target = &b;
        }
    }
    if (!target) return std::nullopt;
    // Lead the bot: it runs straight on at its speed. A practised eye leads it fully, a new one
    // throws where it stands.
    glm::vec2 rel = target->Position - s.Me.Position;
    glm::vec2 v = target->Forward * Enemy::Speed;
    float a = glm::dot(v, v) - Saw::PlayerSpeed * Saw::PlayerSpeed;
    float b = 2 * glm::dot(rel, v);
    float c = glm::dot(rel, rel);
    float disc = b * b - 4 * a * c;
    float t = disc >= 0 ? (-b - std::sqrt(disc)) / (2 * a) : 0;
    if (t < 0) t = 0;
    glm::vec2 aim = rel + v * (t * m_Settings.Skill);
    return Unit(aim);
}

glm::vec2 AutoPlayer::PickGoal(const Sight& s) const {
    auto nearestBotTo = [&](glm::vec2 p) {
        float d = 1e9f;
        for (const auto& b : s.Bots) d = std::min(d, glm::distance(b.Position, p));
        return d;
    };
    const glm::vec2* saw = nullptr;
    float best = 1e9f;
    for (const auto& f : s.FreeSaws) {
        float mine = glm::distance(f, s.Me.Position);
        float score = mine + (nearestBotTo(f) + ContestMargin < mine ? 4.0f : 0.0f);
        if (score < best) {
            best = score;
            saw = &f;
        }
    }
    if (s.SawsCarried == 0 || (saw && best < 2.5f && s.SawsCarried < 4)) {
        if (saw) return *saw;
        // Nothing to pick up: wait near the middle, away from the nearest bot.
        glm::vec2 from{0};
        float d = 1e9f;
        for (const auto& b : s.Bots)
            if (float e = glm::distance(b.Position, s.Me.Position); e < d) { d = e; from = b.Position; }
        return Unit(-from) * 3.0f;
    }
    // Armed: close in on the nearest bot until it is in reach.
    const Sight::Fighter* target = nullptr;
    float d = 1e9f;
    for (const auto& b : s.Bots)
        if (float e = glm::distance(b.Position, s.Me.Position); e < d) { d = e; target = &b; }
    if (!target) return s.Me.Position;
    glm::vec2 back = Unit(s.Me.Position - target->Position);
    return target->Position + back * (Reach * 0.6f);
}

void AutoPlayer::Think(const Sight& s) {
    float passesIn = 0;
    if (auto away = Threat(s, passesIn)) {
        m_Dodge = *away;
        m_DodgeUntil = m_Now + passesIn + 0.25;
        return;
    }
    if (s.Me.HasSaw) {
        if (auto aim = AimAt(s)) {
            QueueThrow(s, Turn(*aim, static_cast<float>(Gaussian()) * AimErrorDegrees()));
            return;
        }
    }
    glm::vec2 goal = PickGoal(s);
    float inner = m_Settings.ArenaRadius - RimMargin;
    if (glm::length(goal) > inner) goal = Unit(goal) * inner;
    m_Goal = goal;
}

void AutoPlayer::QueueThrow(const Sight& s, glm::vec2 direction) {
    // The fighter faces the stick at once; lifting the thumb on the next frame throws that way,
    // on the first frame with no finger on the screen.
    ++m_Throws;
    m_Pending.clear();
    m_Goal.reset();
    m_Dodge.reset();
    if (!m_Down) m_Pending.push_back({Action::Down, Anchor(s)});
    m_Pending.push_back({Action::Move, StickPoint(s, direction)});
    m_Pending.push_back({Action::Up});
    m_Pending.push_back({Action::Wait});
}

glm::vec2 AutoPlayer::KeepInside(const Sight& s, glm::vec2 dir) const {
    float r = glm::length(s.Me.Position);
    float edge = m_Settings.ArenaRadius - RimMargin;
    if (r < edge || r < 1e-3f) return dir;
    glm::vec2 out = s.Me.Position / r;
    float outward = glm::dot(dir, out);
    // Near the rim: drop any push outwards and pull back in, harder the closer the rim.
    if (outward > 0) dir -= out * outward;
    float pull = std::clamp((r - edge) / RimMargin, 0.0f, 1.0f);
    return Unit(dir * (1 - pull) - out * pull + (glm::length(dir) < 1e-3f ? -out : glm::vec2(0)));
}

glm::vec2 AutoPlayer::Unstick(const Sight& s, glm::vec2 dir) {
    if (m_Slide && m_Now < m_SlideUntil) return *m_Slide;
    m_Slide.reset();
    if (glm::length(dir) < 1e-3f || glm::distance(s.Me.Position, m_StuckFrom) > StuckDistance) {
        m_StuckFrom = s.Me.Position;
        m_StuckSince = m_Now;
        return dir;
    }
    if (m_Now - m_StuckSince < StuckTime) return dir;
    // Always to the same hand: an obstacle is rounded on one side instead of being nudged from
    // both in turn.
    m_Slide = Turn(dir, SlideTurn);
    m_SlideUntil = m_Now + SlideTime;
    m_StuckFrom = s.Me.Position;
    m_StuckSince = m_SlideUntil;
    return *m_Slide;
}

void AutoPlayer::Steer(const Sight& s) {
    glm::vec2 dir{0};
    if (m_Dodge && m_Now < m_DodgeUntil) {
        dir = *m_Dodge;
    } else {
        m_Dodge.reset();
        if (m_Goal && glm::distance(*m_Goal, s.Me.Position) > 0.3f) dir = Unit(*m_Goal - s.Me.Position);
    }
    dir = KeepInside(s, Unstick(s, dir));
    glm::vec2 at = StickPoint(s, dir);
    if (!m_Down) {
        // Thumb down where the stick is to be; the push follows on the next frame.
        Apply({Action::Down, Anchor(s)});
        if (glm::length(dir) > 0) m_Pending.push_back({Action::Move, at});
        return;
    }
    if (glm::distance(at, m_FingerAt) > 0.5f) Apply({Action::Move, at});
}

}  // namespace game
