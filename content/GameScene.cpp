#include "content/GameScene.h"

#include <cstdlib>
#include <string>

#include "content/AnalyticsContent.h"
#include "content/AudioContent.h"
#include "content/BorderContent.h"
#include "content/BotContent.h"
#include "content/FighterContent.h"
#include "content/HudContent.h"
#include "content/Layout.h"
#include "content/PhysicsLayers.h"
#include "content/SafeAreaContent.h"
#include "content/SceneLook.h"
#include "content/ShellContent.h"
#include "content/ShopContent.h"
#include "content/TutorialContent.h"
#include "content/UiKit.h"
#include "content/ScreenContent.h"
#include "engine/systems/DefaultSystems.h"
#include "content/SlicingContent.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/core/ArenaColorController.h"
#include "game/diagnostics/ActivityWatch.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/slicing/PropsSpawner.h"
#include "game/diagnostics/GameDump.h"
#include "game/fighters/CameraFollower.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/LevelParts.h"
#include "game/core/Grower.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/fighters/ScoreController.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "game/slicing/SlicedObject.h"
#include "game/ui/StartScreen.h"
#include "game/ui/DeviceHint.h"
#include "game/services/Settings.h"
#include "engine/ui/FocusScope.h"
#include "engine/input/Input.h"
#include "game/diagnostics/StateDump.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// The save file's pass phrase is a setting: BUZZCUT_SAVE_KEK overrides the shipped value. Changing
// the shipped value makes every existing save unreadable, so it stays as it is.
std::string SavePassPhrase() {
    if (const char* v = std::getenv("BUZZCUT_SAVE_KEK"); v && *v) return v;
    return "buzzcut:progress:v1";
}
constexpr int StartingCoins = 0;

struct Built {
    SceneObject* Canvas = nullptr;
    Joystick* Stick = nullptr;
    SceneObject* SawTutorial = nullptr;
    SceneObject* StartScreen = nullptr;
    SceneObject* Markers = nullptr;
};

void BuildUi(Scene& scene, Built& b) {
    SceneObject& canvas = MakeCanvas(scene, "Canvas");
    b.Canvas = &canvas;

    b.Stick = &BuildFighterContent(scene, canvas, SceneArt::Get());
    // The bots' markers lie over the arena and under every hint, the HUD and the screens.
    b.Markers = &MakeRect(canvas, "MarkerLayer", Stretch());

    SceneObject& tutorial = MakeRect(canvas, "SawTutorial", Anchored({0.5f, 0.75f}, {800, 120}));
    // Shown from the first pickup of a level until the first throw: it tells the next step.
    auto& said = tutorial.AddComponent<DeviceHint>();
    said.m_Text = &MakeLabel(tutorial, "Lift to throw!", 64, Palette::Text);
    said.m_Touch = "Lift to throw!";
    said.m_Keys = said.m_Pad = "Let go to throw!";
    tutorial.SetActive(false);
    b.SawTutorial = &tutorial;

    BuildTutorialContent(canvas, *b.Stick);  // over the stick, under the start screen

    // The start screen covers the play area so a tap anywhere starts; it sits above the stick.
    SceneObject& start = MakeRect(canvas, "StartScreen", Stretch());
    Image& veil = start.AddComponent<Image>();
    veil.SetColor({0, 0, 0, 0.001f});  // invisible but still hit by taps
    Button& btn = start.AddComponent<Button>();
    btn.SetTransition(ButtonTransition::None);
    btn.SetSubmitTarget(true);  // Space, Enter and a pad's A start the level too
    SceneObject& hint = MakeRect(start, "Hint", Anchored({0.5f, 0.3f}, {900, 160}));
    MakeLabel(hint, "Tap to play", 88, Palette::Text);
    // Keys and pads: play (its ring around the words, the button being the whole screen), then
    // the skins and settings buttons, added where they are built.
    SceneObject& words = MakeRect(hint, "Words", Anchored({0.5f, 0.5f}, {600, 130}));  // about the words' size
    FocusOrder(start, "start").Add(btn, words.GetComponent<RectTransform>(), "Play");
    start.AddComponent<StartScreen>().m_Btn = &btn;
    b.StartScreen = &start;
}

void BuildServices(Scene& scene, const Built& b, const SceneArt& art) {
    SceneObject& services = scene.CreateObject("Services");
    auto service = [&](const char* name) -> SceneObject& { return services.AddChild(name); };

    auto& save = service("SaveSystem").AddComponent<SaveSystem>();
    save.m_SaveName = "progress.sav";
    save.m_Kek = SavePassPhrase();
    service("CoinsSystem").AddComponent<CoinsSystem>().Coins(StartingCoins);
    service("ShopData").AddComponent<ShopData>();
    service("EnemySpawner").AddComponent<EnemySpawner>();
    service("ScoreController").AddComponent<ScoreController>();

    // The arena: centre and edge surfaces whose materials change together each level.
    SceneObject& arena = scene.CreateObject("Arena");
    MeshRenderer& center = AddMesh(arena.AddChild("Center"), art.ArenaCenter, {art.ArenaCenters[0]});
    MeshRenderer& edge = AddMesh(arena.AddChild("Edge"), art.ArenaEdge, {art.ArenaEdges[0]});
    AddMesh(arena.AddChild("Skirt"), art.ArenaSkirt, {art.ArenaSkirtMaterial});
    auto& colors = service("ArenaColorController").AddComponent<ArenaColorController>();
    colors.m_Centers = art.ArenaCenters;
    colors.m_Edges = art.ArenaEdges;
    colors.m_Center = &center;
    colors.m_Edge = &edge;

    // Prop spots: two rings around the middle, clear of the player's spawn point.
    SceneObject& spots = scene.CreateObject("PropSpots");
    auto& props = service("PropsSpawner").AddComponent<PropsSpawner>();
    for (int i = 0; i < Arena::PropSpotCount; ++i) {
        SceneObject& s = spots.AddChild("Spot" + std::to_string(i));
        s.GetTransform().SetPosition(Arena::PropSpot(i));
        props.m_SpawnPos.emplace_back(&s.GetTransform());
    }
    for (auto* tpl : BuildPropTemplates(scene, art)) props.m_Props.emplace_back(tpl);

    SceneObject& spawn = scene.CreateObject("PlayerSpawn");
    spawn.GetTransform().SetPosition(Arena::PlayerSpawn);

    SceneObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition(Arena::PlayerSpawn + Arena::CameraOffset);
    cam.GetTransform().SetEulerAngles({Arena::CameraPitch, 0, 0});
    cam.AddComponent<Camera>().SetFieldOfView(Arena::CameraFov);
    auto& follower = cam.AddComponent<CameraFollower>();

    SceneObject& rootTpl = scene.CreateTemplate("LevelRoot");
    Player& playerTpl = BuildPlayerTemplate(scene, art);

    auto& levels = service("LevelsSystem").AddComponent<LevelsSystem>();
    levels.m_Joystick = b.Stick;
    levels.m_SpawnPoint = &spawn.GetTransform();
    levels.m_Prefab = &playerTpl;
    levels.m_Camera = &follower;
    levels.m_SawTutorial = b.SawTutorial;
    levels.m_GlobalRootPrefab = &rootTpl.GetTransform();

    // Last, as in the scene file: its creation hook sets up the first level and reads them all.
    SceneObject& controller = service("GameController");
    auto& parts = controller.AddComponent<LevelParts>();
    controller.AddComponent<GameController>().m_Parts = &parts;
    service("ActivityWatch").AddComponent<ActivityWatch>();
}

// The keys' focus: the device used last, the screen that hears the keys, whether the ring shows,
// and each screen's focused button (null while it is not showing).
void RegisterFocusDump(Scene& scene) {
    std::vector<engine::FocusScope*> found;  // inactive screens too (the shop, the dialog)
    scene.Walk([&](SceneObject& o) { o.GetComponents<engine::FocusScope>(found); });
    std::vector<Ref<engine::FocusScope>> scopes(found.begin(), found.end());
    game::StateDump::Register("focus", [scopes] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        engine::FocusScope* top = engine::FocusScope::Top();
        j["device"] = engine::Input::DeviceName(engine::Input::LastDevice());
        j["top"] = top ? nlohmann::ordered_json(top->Name) : nlohmann::ordered_json();
        j["ring"] = top && top->RingShown();
        nlohmann::ordered_json screens = nlohmann::ordered_json::object();
        for (const auto& r : scopes)
            if (engine::FocusScope* s = r.Get())
                screens[s->Name] = s->Showing() && !s->FocusName().empty() ? nlohmann::ordered_json(s->FocusName()) : nlohmann::ordered_json();
        j["screens"] = screens;
        return j;
    });
}

}  // namespace

void BuildGameScene(Scene& scene) {
    // The scene's systems first, as the objects below find them while they are made. The game
    // adds none of its own: the engine's list is the whole of it.
    engine::DefaultSystems(scene);
    const SceneArt& art = SceneArt::Get();
    PhysicsLayers::Configure(*scene.System<engine::PhysicsWorld>());
    AddSceneLook(scene);  // sun, sky and clouds: the same in the window and headless
    Built b;
    BuildUi(scene, b);
    BuildServices(scene, b, art);
    BuildBotContent(scene, *b.Markers);  // after the services and camera: configures the spawner
    BuildBorderContent(scene);
    BuildEffectPools(scene, art);
    game::RegisterArenaDump();  // the dump lists these between the tutorial and the HUD
    BuildHudContent(scene, *b.Canvas);
    BuildScreenContent(scene, *b.Canvas);  // after the camera: the coin pool converts through it
    BuildAudioContent(scene);
    BuildAnalyticsContent(scene);  // runs first of all at load whatever its place: its order is -15000
    BuildShellContent(scene, *b.Canvas);  // the exit dialog lies above every screen but the shop
    // Last: while open, the shop covers everything, and the back key closes it before it can
    // reach the exit dialog. The canvas comes before the services in the scene, so the shop
    // hears a pause or quit before the save system writes.
    BuildShopContent(scene, *b.Canvas, *b.StartScreen);
    // The settings button is the start screen's last stop for keys and pads (the panel lies
    // outside the start screen, as it stays in view during a level).
    std::vector<game::Settings*> settings;
    scene.FindObjectsOfType<game::Settings>(settings);
    if (auto* order = b.StartScreen->GetComponent<engine::FocusScope>())
        for (auto* s : settings)
            if (s->m_SettingsButton) order->Add(*s->m_SettingsButton);
    game::RegisterFighterDump();  // the dump's last sections
    RegisterFocusDump(scene);
    RegisterSafeAreaDump(*b.Canvas);  // after them: a section of its own, read by the browser test
}

}  // namespace content
