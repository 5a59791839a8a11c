// The bots' content: the bot template, spawn points, what bots see, and the markers.
#include "content/BotContent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/FighterContent.h"
#include "content/PhysicsLayers.h"
#include "content/SlicingContent.h"
#include "content/art/EngineAdapters.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/EnemyVision.h"
#include "game/fighters/Grower.h"
#include "game/fighters/PlayerUI.h"
#include "game/fighters/PlayerUIPool.h"
#include "game/saws/SawCollector.h"
#include "game/shop/Skins.h"
#include "game/slicing/SlicedObject.h"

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

    auto [collectorPtr, crownPtr] = AddFighterKit(t);
    auto& collector = *collectorPtr;
    SceneObject& crown = *crownPtr;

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
    bot.m_SawCollector = &collector;
    bot.m_Grower = &grower;
    bot.m_Sliced = body;
    bot.m_Vision = &vision;
    bot.m_Skins = &full;
    bot.m_SimpleSkins = &simple;
    bot.m_Crown = &crown;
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

namespace {
int g_BotCount = Bots::DefaultCount;
}

void Bots::SetCount(int n) { g_BotCount = std::clamp(n, 0, MaxCount); }
int Bots::Count() { return g_BotCount; }

glm::vec3 Bots::SpawnPoint(int i) {
    const int n = Count();
    float deg = 0;  // a lone bot stands straight across the middle
    if (n == DefaultCount) deg = SpawnAngles[i];
    else if (n > 1) deg = ArcFirst + (ArcLast - ArcFirst) * static_cast<float>(i) / static_cast<float>(n - 1);
    // Divided by degrees per radian rather than multiplied by glm::radians' factor: the two round
    // differently for some counts, and the spawn points must stay those recorded runs replay.
    const float a = deg / glm::degrees(1.0f);
    return {SpawnRadius * std::sin(a), 0, SpawnRadius * std::cos(a)};
}

float Bots::SpawnYaw(int i) {
    glm::vec3 p = SpawnPoint(i);
    return glm::degrees(std::atan2(-p.x, -p.z));
}

void BuildBotContent(Scene& scene, SceneObject& canvas) {
    game::Enemy& botTemplate = BuildBotTemplate(scene);

    SceneObject& spawns = scene.CreateObject("BotSpawns");
    auto* spawner = scene.FindObjectOfType<game::EnemySpawner>();
    for (int i = 0; i < Bots::Count(); ++i) {
        SceneObject& p = spawns.AddChild("BotSpawn" + std::to_string(i));
        p.GetTransform().SetPosition(Bots::SpawnPoint(i));
        p.GetTransform().SetEulerAngles({0, Bots::SpawnYaw(i), 0});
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
