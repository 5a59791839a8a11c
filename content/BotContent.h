#pragma once
// The bots' part of the scene: the bot template (a fighter like the player's, in a bot skin),
// the bot spawn points around the arena, the colliders that let bots see the saw spots, and the
// bot markers' pool and template on the canvas.
#include <vector>

#include "content/Layout.h"

namespace content {

struct Bots {
    static constexpr int DefaultCount = 4;
    static constexpr int MaxCount = 1000;
    // How many bots the next scene built spawns (one spawn point each); DefaultCount unless set in
    // this run (the count is run state: a fresh run starts from the default).
    // Out-of-range values are clamped to 0..MaxCount.
    static void SetCount(int n);
    static int Count();
    // Spawn ring: between the outer props and the edge, two bots either side of the line the
    // player starts on (straight ahead across the middle), the nearest 7.7 units from the player
    // and each more than a metre from every prop and saw spot; the saw spots behind the middle,
    // the player's nearest, are the bots' farthest.
    static constexpr float SpawnRadius = 7.0f;
    static constexpr float SpawnAngles[DefaultCount] = {25, 95, 265, 335};  // degrees about +Y from +Z
    // How far a bot sees (at level 0; it grows with the bot): the nearest saw spots and a fair
    // share of the arena, not all of it, so it is often busy with props and spots near it.
    static constexpr float VisionRadius = 5.0f;
    // The saw spots as the bots see them.
    static constexpr float SawSpotRadius = 0.5f;

    // Any other number of bots stands on rings: this one first, then rings further in, then
    // rings further out while they stay clear of the rim, each ring full before the next and the
    // last one spread evenly over its places. No body touches another, a prop's spot, a saw spot
    // or the rim, and none comes within PlayerClearance of the player's spawn point, so nobody
    // is pushed before the level starts. The floor holds 187 bots of full size so; a larger
    // crowd is made of smaller bots, the largest size at which all of them fit (1000 at 0.45).
    static constexpr float FighterRadius = 0.35f;   // the fighters' capsule
    static constexpr float BodyGap = 0.1f;          // between two bodies, at full size
    static constexpr float PlayerClearance = 4.0f;  // from the player's spawn to a bot's body
    static constexpr float PropClearance = 0.6f;    // a prop's footprint (the crate's corner is 0.51)
    static constexpr float SawSpotClearance = 0.6f; // a saw spot's pickup and sight
    static constexpr float RimClearance = 0.25f;    // from a body to the floor's rim

    struct Spawn {
        glm::vec3 Position{0};
        float Yaw = 0;    // facing the middle
        float Scale = 1;  // the bot's size against the template's
    };
    // Where `count` bots stand, in spawn order, kept clear of the given saw spots.
    static std::vector<Spawn> SpawnPoints(int count, const std::vector<glm::vec3>& sawSpots);
};

struct Markers {
    // The pool starts with as many markers as a level has bots, so one level's bots clone none.
    static constexpr float PinSize = 56;
    static constexpr float RimSize = 72;
    static constexpr float RimWidth = 9;
    static constexpr float EdgeRingSize = 118;
    static constexpr float EdgeRingWidth = 10;
    // The marker area's inset from the canvas edges, in canvas units. A pinned marker sits 10
    // units inside the area, so sides and bottom leave room for half its edge ring; the top
    // leaves the HUD (settings button, coin counter, level progress) clear as well.
    static constexpr float SideInset = EdgeRingSize * 0.5f;
    static constexpr float BottomInset = EdgeRingSize * 0.5f;
    static constexpr float TopInset = 420;
};

// Builds the bot template and spawn points and configures the scene's EnemySpawner with them;
// gives every "SawSpawn" spot a collider bots can see; adds the marker pool as the canvas's next
// child. Call after the services (the spawner) and the camera exist.
void BuildBotContent(engine::Scene& scene, engine::SceneObject& canvas);

}  // namespace content
