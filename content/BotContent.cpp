// The bots' content: the bot template, spawn points, what bots see, and the markers.
#include "content/BotContent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/constants.hpp>

#include "content/FighterContent.h"
#include "content/PhysicsLayers.h"
#include "content/SlicingContent.h"
#include "content/art/EngineAdapters.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameContext.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/EnemyVision.h"
#include "game/core/Grower.h"
#include "game/fighters/PlayerUI.h"
#include "game/fighters/PlayerUIPool.h"
#include "game/saws/SawCollector.h"
#include "game/fighters/Skins.h"
#include "game/slicing/SlicedObject.h"
#include "engine/maths/Maths.h"

namespace content {

using namespace engine;

namespace {

struct BotArt {
    SpritePtr Circle, Rim, EdgeRing;

    static const BotArt& Get() {
        static const BotArt art = [] {
            BotArt a;
            auto circle = std::make_shared<Sprite>();
            circle->Name = "MarkerPin";
            circle->Kind = SpriteKind::Circle;
            circle->Size = {Markers::PinSize, Markers::PinSize};
            a.Circle = circle;
            auto rim = std::make_shared<Sprite>();
            rim->Name = "MarkerRim";
            rim->Kind = SpriteKind::Ring;
            rim->Size = {Markers::RimSize, Markers::RimSize};
            rim->Param = Markers::RimWidth;
            a.Rim = rim;
            auto edge = std::make_shared<Sprite>();
            edge->Name = "MarkerEdge";
            edge->Kind = SpriteKind::Ring;
            edge->Size = {Markers::EdgeRingSize, Markers::EdgeRingSize};
            edge->Param = Markers::EdgeRingWidth;
            a.EdgeRing = edge;
            return a;
        }();
        return art;
    }
};

// The opponents' colour: a hot red that stands out on every arena colour and reads as "danger".
const glm::vec4 MarkerColor{1.0f, 0.23f, 0.23f, 1.0f};
const glm::vec4 MarkerRimColor{1, 1, 1, 0.95f};

game::Enemy& BuildBotTemplate(Scene& scene) {
    const FighterAssets& art = FighterAssets::Get();
    SceneObject& t = scene.CreateTemplate("Enemy");
    t.SetTag("Slice");

    AddFighterPhysics(t);  // the same body as the player's

    auto& grower = t.AddComponent<game::Grower>();
    ConfigureFighterBody(t, SceneArt::Get());
    auto* body = t.GetComponent<game::SlicedObject>();

    // The looks come first among the children: a marker follows the first renderer it finds.
    game::Skins& simple = AddSkinSet(t, "SimpleSkins", art.BotSimpleLooks, AccessoryRig::WholeRig);
    game::Skins& full = AddSkinSet(t, "FullSkins", art.BotFullLooks, AccessoryRig::WholeRig);

    const FighterKit kit = AddFighterKit(t);

    // The sight: its own kinematic body, so what it touches is reported to it alone and never
    // to the bot's saw collector.
    SceneObject& sight = t.AddChild("Vision");
    auto& sightBody = sight.AddComponent<Rigidbody>();
    sightBody.SetKinematic(true);
    sightBody.SetUseGravity(false);
    auto& volume = sight.AddComponent<SphereCollider>();
    volume.SetTrigger(true);
    volume.SetRadius(Bots::VisionRadius);
    volume.SetLayer(PhysicsLayers::Sight);
    volume.SetCenter({0, kFighterHeight / 2, 0});
    auto& vision = sight.AddComponent<game::EnemyVision>();

    auto& bot = t.AddComponent<game::Enemy>();
    WireFighterParts(bot, kit, grower, body);
    bot.m_Vision = &vision;
    bot.m_Skins = &full;
    bot.m_SimpleSkins = &simple;
    return bot;
}

Image& AddShape(SceneObject& parent, const std::string& name, float size, SpritePtr sprite, glm::vec4 color) {
    SceneObject& o = MakeRect(parent, name, Anchored({0.5f, 0.5f}, {size, size}));
    Image& img = o.AddComponent<Image>();
    img.SetSprite(std::move(sprite));
    img.SetColor(color);
    img.SetRaycastTarget(false);  // taps go through to the stick and the screens
    return img;
}

game::PlayerUI& BuildMarkerTemplate(Scene& scene) {
    const BotArt& art = BotArt::Get();
    SceneObject& t = scene.CreateTemplate("Marker");
    RectTransform& r = t.AddComponent<RectTransform>();
    r.SetSizeDelta({Markers::RimSize, Markers::RimSize});

    // At an edge: a wide ring around the pin says "one of them is out there".
    SceneObject& edge = AddShape(t, "EdgeIndicator", Markers::EdgeRingSize, art.EdgeRing, MarkerColor).GetSceneObject();
    edge.SetActive(false);
    AddShape(t, "Rim", Markers::RimSize, art.Rim, MarkerRimColor);
    AddShape(t, "Pin", Markers::PinSize, art.Circle, MarkerColor);

    auto& marker = t.AddComponent<game::PlayerUI>();
    marker.m_Marker = &edge;
    return marker;
}

void GiveSawSpotsSight(Scene& scene) {
    std::vector<SceneObject*> spots;
    scene.Walk([&](SceneObject& o) {
        if (o.CompareTag("SawSpawn")) spots.push_back(&o);
    });
    for (SceneObject* s : spots) {
        auto& c = s->AddComponent<SphereCollider>();
        c.SetTrigger(true);
        c.SetRadius(Bots::SawSpotRadius);
    }
}

}  // namespace

// The count is the run's (GameContext), so a fresh run builds DefaultCount again.
void Bots::SetCount(int n) { game::Game().BotCount = std::clamp(n, 0, MaxCount); }
int Bots::Count() { return game::Game().BotCount.value_or(DefaultCount); }

namespace {

glm::vec3 RingPoint(float deg) {
    // Divided by degrees per radian rather than multiplied by glm::radians' factor: the two round
    // differently for some counts, and the spawn points must stay those recorded runs replay.
    const float a = deg / glm::degrees(1.0f);
    return {Bots::SpawnRadius * engine::maths::Sin(a), 0, Bots::SpawnRadius * engine::maths::Cos(a)};
}

float FacingTheMiddle(glm::vec3 p) { return glm::degrees(engine::maths::Atan2(-p.x, -p.z)); }

// The places of one size of bot, ring by ring in filling order. Each ring's places are a whole
// number of equal steps round it, each chord at least `spacing`, and rings lie `spacing` apart,
// so no two places on it are closer than that; places too near anything to keep clear of are
// left out.
std::vector<std::vector<glm::dvec2>> RingPlaces(double scale, const std::vector<glm::dvec2>& sawSpots) {
    const double body = Bots::FighterRadius * scale;
    const double spacing = (2 * Bots::FighterRadius + Bots::BodyGap) * scale;
    const double outermost = Arena::Radius - Bots::RimClearance - body;
    const glm::dvec2 player(Arena::PlayerSpawn.x, Arena::PlayerSpawn.z);
    std::vector<glm::dvec2> props;
    for (int i = 0; i < Arena::PropSpotCount; ++i) props.emplace_back(Arena::PropSpot(i).x, Arena::PropSpot(i).z);
    auto clear = [&](glm::dvec2 p) {
        if (glm::distance(p, player) < Bots::PlayerClearance + body) return false;
        for (glm::dvec2 q : props)
            if (glm::distance(p, q) < Bots::PropClearance + body) return false;
        for (glm::dvec2 q : sawSpots)
            if (glm::distance(p, q) < Bots::SawSpotClearance + body) return false;
        return true;
    };

    std::vector<double> radii;
    for (double r = Bots::SpawnRadius; r >= 0; r -= spacing) radii.push_back(r);
    for (double r = Bots::SpawnRadius + spacing; r <= outermost; r += spacing) radii.push_back(r);

    std::vector<std::vector<glm::dvec2>> rings;
    for (double r : radii) {
        // A ring too small for two places holds one, at its own start.
        int steps = 1;
        if (2 * r > spacing) steps = static_cast<int>(std::floor(glm::two_pi<double>() / (2 * engine::maths::Asin(spacing / (2 * r)))));
        std::vector<glm::dvec2> ring;
        for (int k = 0; k < steps; ++k) {
            // Counted from the player's side round to it again, so the places the player's
            // clearance takes are the ring's two ends and an even spread stays away from them.
            const double a = glm::pi<double>() * (1 + 2.0 * k / steps);
            const glm::dvec2 p(r * engine::maths::Sin(a), r * engine::maths::Cos(a));
            if (clear(p)) ring.push_back(p);
        }
        if (!ring.empty()) rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace

std::vector<Bots::Spawn> Bots::SpawnPoints(int count, const std::vector<glm::vec3>& sawSpots) {
    std::vector<Spawn> out;
    if (count <= 0) return out;
    if (count == DefaultCount) {
        for (float deg : SpawnAngles) {
            glm::vec3 p = RingPoint(deg);
            out.push_back({p, FacingTheMiddle(p), 1});
        }
        return out;
    }
    std::vector<glm::dvec2> spots;
    for (glm::vec3 s : sawSpots) spots.emplace_back(s.x, s.z);
    // The largest size, in steps of a twentieth, at which the floor has a place for every bot.
    // Some size always fits: the places grow as the square of the shrinking.
    for (int step = 20; step >= 1; --step) {
        const double scale = step / 20.0;
        const auto rings = RingPlaces(scale, spots);
        size_t places = 0;
        for (auto& r : rings) places += r.size();
        if (places < static_cast<size_t>(count) && step > 1) continue;
        for (auto& ring : rings) {
            const size_t left = static_cast<size_t>(count) - out.size();
            if (left == 0) break;
            // A ring with more places than bots left: the bots evenly over it.
            const size_t take = std::min(left, ring.size());
            for (size_t j = 0; j < take; ++j) {
                const glm::dvec2 p = ring[take == ring.size() ? j : (2 * j + 1) * ring.size() / (2 * take)];
                const glm::vec3 at(static_cast<float>(p.x), 0, static_cast<float>(p.y));
                out.push_back({at, FacingTheMiddle(at), static_cast<float>(scale)});
            }
        }
        break;
    }
    return out;
}

void BuildBotContent(Scene& scene, SceneObject& canvas) {
    game::Enemy& botTemplate = BuildBotTemplate(scene);

    std::vector<glm::vec3> sawSpots;
    scene.Walk([&](SceneObject& o) {
        if (o.CompareTag("SawSpawn")) sawSpots.push_back(o.GetTransform().Position());
    });
    SceneObject& spawns = scene.CreateObject("BotSpawns");
    auto* spawner = scene.FindObjectOfType<game::EnemySpawner>();
    const std::vector<Bots::Spawn> points = Bots::SpawnPoints(Bots::Count(), sawSpots);
    for (size_t i = 0; i < points.size(); ++i) {
        SceneObject& p = spawns.AddChild("BotSpawn" + std::to_string(i));
        p.GetTransform().SetPosition(points[i].Position);
        p.GetTransform().SetEulerAngles({0, points[i].Yaw, 0});
        // The spawner gives its bot the point's scale as well.
        if (points[i].Scale != 1) p.GetTransform().SetLocalScale(glm::vec3(points[i].Scale));
        if (spawner) spawner->m_SpawnPoints.emplace_back(&p.GetTransform());
    }
    if (spawner) spawner->m_Prefab = &botTemplate;

    GiveSawSpotsSight(scene);

    // The marker area is the canvas less its insets; markers are placed in its local space,
    // centred on the area's middle.
    const glm::vec2 shrink(2 * Markers::SideInset, Markers::TopInset + Markers::BottomInset);
    const glm::vec2 offset(0, (Markers::BottomInset - Markers::TopInset) * 0.5f);
    SceneObject& area = MakeRect(canvas, "BotMarkers", Inset(offset, shrink));
    auto& pool = area.AddComponent<game::PlayerUIPool>();
    pool.m_Prefab = &BuildMarkerTemplate(scene);
    pool.m_StartCapacity = Bots::Count();
    pool.m_Rect = area.GetComponent<RectTransform>();
    scene.Walk([&](SceneObject& o) {
        if (!pool.m_Cam && o.CompareTag("MainCamera")) pool.m_Cam = o.GetComponent<Camera>();
    });
}

}  // namespace content
