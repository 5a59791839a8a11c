#pragma once
// The arena's rim and the camera that watches it: the edge trigger that drops fighters who run
// off, and the camera's starting pose and lens, which the follower keeps relative to the player.
// Built after the services (the camera exists then) and before the scene loads, since the first
// level set-up measures the camera's offset from the spawn point.
namespace engine { class Scene; }

namespace content {

struct Border {
    // A fighter drops once its body has cleared the floor's rim. The volume starts two capsule
    // radii (0.35 each) beyond the rim, so a standard fighter touches it as its capsule leaves
    // the floor and falls free; one that dropped while still over the rim would catch on it and
    // slide along instead of falling.
    // The pieces' inner edges are chords of the circle through their corners, nearest the
    // middle halfway along, so the corners stand out far enough for every chord to clear the
    // round floor's rim by two radii.
    static constexpr float FighterRadius = 0.35f;
    static constexpr int Segments = 32;
    static constexpr float InnerRadius = (9.0f + 2 * FighterRadius) / 0.99518473f;  // cos(pi / Segments)
    static constexpr float OuterRadius = 11.5f;
    static constexpr float Bottom = -1.0f;
    static constexpr float Top = 3.0f;
};

// The camera follows from here (relative to the player), tilted as the follower holds it. Chosen
// so that the follow view has the player near the middle of a portrait screen with the arena's
// width around it, and so that the win close-up (12.25 down, 11.5 forward, 35 degrees) ends a
// little over three units in front of the dancing player, looking at its chest.
void BuildBorderContent(engine::Scene& scene);

}  // namespace content
