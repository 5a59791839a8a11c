#pragma once
// AutoPlayer: a player that plays the game by itself, through the same touches a finger makes.
// Before every frame the front end calls Step; it looks at the screen (Sight) and feeds at most
// one touch event to the input layer: a tap on the start, win or lose screen's button, or a
// thumb on the stick that steers the fighter, and a lift that throws the loaded saw. It never
// moves the fighter or calls into the game; the game's rules see a finger and nothing else.
//
// How it plays: it goes for the nearest free saw, keeps inside the rim and out of the path of
// saws flying at it, and with a saw loaded turns to a bot in reach and lifts the thumb to throw.
// Skill (0..1) sets how late it notices things (the reaction time between two looks) and how
// far its throws miss (aim error); both are drawn from its own generator, seeded from the run's
// seed, so a seed and a skill give the same run every time and the game's own random numbers
// are left to the game.
#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

namespace engine { class Scene; }

namespace game {

struct Sight;

struct AutoPlaySettings {
    float Skill = 0.7f;        // 0: slow and wild; 1: quick and precise
    uint64_t Seed = 0;         // seeds its own generator
    float ArenaRadius = 9;     // where the floor ends, as drawn
    int FingerId = 7;          // its finger on the input layer, apart from the window's mouse (0)
};

class AutoPlayer {
public:
    explicit AutoPlayer(const AutoPlaySettings& settings);

    // Looks at the scene and feeds this frame's touch; call before the frame runs.
    void Step(const engine::Scene& scene, float dt);
    // Lifts the finger if it is down (control goes back to a person). Does not throw: the lift
    // happens outside play or is the one a person's own touch would make anyway.
    void Release();

    // The mean time between two looks, and the spread of a throw's direction (one standard
    // deviation), for this skill.
    float ReactionTime() const;
    float AimErrorDegrees() const;

    int Taps() const { return m_Taps; }
    int Throws() const { return m_Throws; }
    bool FingerDown() const { return m_Down; }

private:
    struct Action {
        enum Kind { Down, Move, Up, Wait } Type;
        glm::vec2 At{0};
    };

    void Apply(const Action& a);
    void Think(const Sight& s);
    void Steer(const Sight& s);
    void QueueThrow(const Sight& s, glm::vec2 direction);
    std::optional<glm::vec2> Threat(const Sight& s, float& passesIn) const;
    std::optional<glm::vec2> AimAt(const Sight& s) const;
    glm::vec2 PickGoal(const Sight& s) const;
    glm::vec2 KeepInside(const Sight& s, glm::vec2 direction) const;
    glm::vec2 Unstick(const Sight& s, glm::vec2 direction);
    glm::vec2 StickPoint(const Sight& s, glm::vec2 direction) const;
    glm::vec2 Anchor(const Sight& s) const;

    double Uniform();  // [0, 1)
    double Gaussian();

    AutoPlaySettings m_Settings;
    std::mt19937_64 m_Rng;
    double m_Now = 0;
    double m_NextLook = 0;
    bool m_Down = false;
    glm::vec2 m_FingerAt{0};
    std::deque<Action> m_Pending;
    std::optional<glm::vec2> m_Goal;
    std::optional<glm::vec2> m_Dodge;
    double m_DodgeUntil = 0;
    // Pushing into something that does not give (a prop between me and the goal): after a second
    // without getting anywhere, run sideways for a moment, then try the straight way again.
    glm::vec2 m_StuckFrom{0};
    double m_StuckSince = 0;
    std::optional<glm::vec2> m_Slide;
    double m_SlideUntil = 0;
    int m_Taps = 0;
    int m_Throws = 0;
};

}  // namespace game
