#include "content/ShopContent.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/FighterContent.h"
#include "content/UiKit.h"
#include "content/art/SkinIcons.h"
#include "content/art/Skins.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/CanvasGroup.h"
#include "game/diagnostics/StateDump.h"
#include "game/persistence/ShopData.h"
#include "game/services/ScalableButton.h"
#include "game/shop/ShopCell.h"
#include "game/shop/ShopScreen.h"
#include "game/shop/SkinNameLabel.h"
#include "game/shop/SkinsButton.h"
#include "engine/ui/FocusScope.h"
#include "game/fighters/Skins.h"
#include "game/ui/CoinsPanel.h"

namespace content {

using namespace engine;

namespace {

// A rounded-square outline, white (tinted by its image), as thick as `thickness` of its side.
SpritePtr FrameSprite(const char* name, float radius, float thickness) {
    constexpr int N = 256;
    const float px = 1.0f / N;
    return PixelSprite(name, N, N, [=](glm::vec2 uv) {
        glm::vec2 p = uv - glm::vec2(0.5f);
        float outer = SdfRoundedBox(p, glm::vec2(0.5f - px), radius);
        float inner = SdfRoundedBox(p, glm::vec2(0.5f - px - thickness), std::max(0.0f, radius - thickness));
        float a = SdfCover(outer, px) * (1 - SdfCover(inner, px));
        return glm::vec4(1, 1, 1, a);
    });
}

// The icons are drawn once per process; the cells show them about 170 units wide, so this is
// sharp on a 1080-wide screen.
constexpr int IconPixels = 192;

// The shop's own pictures; the rest comes from the shared shapes.
struct ShopArt {
    SpritePtr Solid = UiShapes::Get().Solid;
    SpritePtr Disc = UiShapes::Get().Disc;
    SpritePtr Pill = UiShapes::Get().Pill;
    SpritePtr Chip = UiShapes::Get().Chip;
    SpritePtr Card = Shape("ShopCard", SpriteKind::RoundedRect, 40);
    SpritePtr Shackle = Shape("Shackle", SpriteKind::Ring, 26);
    SpritePtr SelectedFrame = FrameSprite("SelectedFrame", 0.16f, 0.045f);
    SpritePtr HighlightFrame = FrameSprite("HighlightFrame", 0.16f, 0.075f);
    // A disc as a picture, so a wide rect stretches it into an ellipse (the Circle shape stays round).
    SpritePtr Ellipse = PixelSprite("Ellipse", 256, 256, [](glm::vec2 uv) {
        return glm::vec4(1, 1, 1, SdfCover(glm::length(uv - glm::vec2(0.5f)) - 0.49f, 1.0f / 256));
    });
    std::vector<SpritePtr> Icons;
    ShopArt() {
        for (const SkinDesc& skin : PlayerSkins()) Icons.push_back(SkinIconSprite(skin, IconPixels));
    }
    static const ShopArt& Get() {
        static const ShopArt art;
        return art;
    }
};

// --- The preview stage -----------------------------------------------------------------------

// Far below the arena and on its own layer: the arena's camera never sees it, and it sees
// nothing of the arena.
const glm::vec3 StagePosition{0, -60, 0};
constexpr float PreviewFov = 30;
constexpr int PreviewPixels = 768;  // the texture; the screen shows it 600 units wide
const glm::vec3 PreviewOffset{0, -1.12f, 5.2f};  // the character's feet, seen from the camera

struct Stage {
    Camera* Cam = nullptr;
    game::Skins* Skins = nullptr;
    RenderTexturePtr Texture;
};

Stage BuildStage(Scene& scene) {
    Stage s;
    SceneObject& root = scene.CreateObject("ShopCamera");
    root.GetTransform().SetPosition(StagePosition);
    Camera& cam = root.AddComponent<Camera>();
    cam.SetFieldOfView(PreviewFov);
    cam.CullingMask = 1u << PreviewLayer;
    // Cleared to the screen's own colour, see-through: the picture's soft edges blend into it.
    cam.BackgroundColor = glm::vec4(glm::vec3(Palette::ShopBack), 0);
    s.Texture = std::make_shared<RenderTexture>();
    s.Texture->Size = {PreviewPixels, PreviewPixels};
    cam.TargetTexture = s.Texture;
    s.Cam = &cam;
    SceneObject& holder = root.AddChild("Stage");
    holder.GetTransform().SetLocalPosition(PreviewOffset);
    holder.GetTransform().SetLocalEulerAngles({0, 180, 0});  // facing the camera
    s.Skins = &BuildShopPreview(holder, PreviewLayer);
    root.SetActive(false);  // the shop switches it on while it is open
    return s;
}

// --- The screen --------------------------------------------------------------------------------

constexpr float CellSize = 240;
constexpr float CellPitch = 265;
constexpr float GridTopRowY = 880;  // from the bottom of the screen, the top row's middle

game::ShopCell& BuildCell(SceneObject& grid, int i) {
    const ShopArt& art = ShopArt::Get();
    const int row = i / 3, col = i % 3;
    SceneObject& cellObj = MakeRect(grid, "Cell" + std::to_string(i),
                                    {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {(col - 1) * CellPitch, GridTopRowY - row * CellPitch},
                                     {CellSize, CellSize}});
    // The press shrinks the card, never the cell: the cell's own scale is the shop's animation.
    Paint(MakeRect(cellObj, "Shade", Inset({0, -10}, {0, 0})), art.Card, Palette::ShopCardShade);  // under the card
    SceneObject& card = MakeRect(cellObj, "Card", Stretch());
    Paint(card, art.Card, Palette::ShopCard, true);
    auto& button = card.AddComponent<game::ScalableButton>();
    button.SetTransition(ButtonTransition::None);

    // The roulette's highlight first, so that the icon and its padlock are drawn over it.
    SceneObject& highlight = MakeRect(card, "Highlight", Inset({0, 0}, {-26, -26}));
    Paint(highlight, art.HighlightFrame, Palette::Highlight);
    highlight.SetActive(false);

    SceneObject& locked = MakeRect(card, "Locked", Inset({0, 4}, {36, 36}));
    Image& lockedImage = Paint(locked, nullptr, Palette::Silhouette);
    lockedImage.SetPreserveAspect(true);
    SceneObject& badge = MakeRect(locked, "Lock", {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-6, 10}, {78, 78}});
    Paint(badge, art.Disc, Palette::LockBadge);
    Paint(MakeRect(badge, "Shackle", Anchored({0.5f, 0.5f}, {34, 38}, {0, 10})), art.Shackle, Palette::Gold);
    Paint(MakeRect(badge, "Body", Anchored({0.5f, 0.5f}, {42, 32}, {0, -8})), art.Chip, Palette::Gold);

    SceneObject& unlocked = MakeRect(card, "Unlocked", Inset({0, 4}, {36, 36}));
    Image& unlockedImage = Paint(unlocked, nullptr, {1, 1, 1, 1});
    unlockedImage.SetPreserveAspect(true);
    unlocked.SetActive(false);  // one look at a time; every opening sets the right one

    SceneObject& selected = MakeRect(card, "Selected", Inset({0, 0}, {-16, -16}));
    Paint(selected, art.SelectedFrame, Palette::Selected);
    SceneObject& tick = MakeRect(selected, "Tick", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-16, -16}, {66, 66}});
    Paint(tick, art.Disc, Palette::Selected);
    for (auto [angle, len, off] : {std::tuple{45.0f, 16.0f, glm::vec2(-8, -4)}, std::tuple{-45.0f, 30.0f, glm::vec2(7, 2)}}) {
        SceneObject& bar = MakeRect(tick, angle > 0 ? "Short" : "Long", Anchored({0.5f, 0.5f}, {10, len + 8}, off));
        Paint(bar, art.Chip, Palette::Text);
        bar.GetTransform().SetLocalEulerAngles({0, 0, angle});
    }
    selected.SetActive(false);

    auto& cell = cellObj.AddComponent<game::ShopCell>();
    cell.m_Button = &button;
    cell.m_SelectedFrame = &selected;
    cell.m_UnlockFrame = &highlight;
    cell.m_LockedItem = &lockedImage;
    cell.m_UnlockedItem = &unlockedImage;
    return cell;
}

// The stage: soft spotlights, a podium and the live picture of the dancing character.
void BuildStageBackdrop(SceneObject& root, const Stage& stage) {
    const ShopArt& art = ShopArt::Get();
    Paint(MakeRect(root, "SpotWide", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1420}, {980, 980}}), art.Disc, Palette::Spot);
    Paint(MakeRect(root, "Spot", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1400}, {640, 640}}), art.Disc, Palette::Spot);
    Paint(MakeRect(root, "PodiumSide", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1108}, {560, 150}}), art.Ellipse, Palette::VioletLip);
    Paint(MakeRect(root, "Podium", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1130}, {560, 140}}), art.Ellipse, Palette::Indigo);
    Paint(MakeRect(root, "PodiumTop", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1136}, {440, 100}}), art.Ellipse, Palette::PodiumTop);
    auto picture = std::make_shared<Sprite>();
    picture->Name = "ShopPreview";
    picture->Kind = SpriteKind::Texture;
    picture->Size = {static_cast<float>(PreviewPixels), static_cast<float>(PreviewPixels)};
    picture->RenderTarget = stage.Texture;
    Paint(MakeRect(root, "Preview", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1400}, {600, 600}}), picture, {1, 1, 1, 1});
}

// The way back to the arena: a violet disc with a chevron pointing left.
game::ScalableButton& BuildBackButton(SceneObject& root) {
    const ShopArt& art = ShopArt::Get();
    SceneObject* obj = nullptr;
    auto& back = ChunkyButton(root, "Back", {{0, 1}, {0, 1}, {0.5f, 0.5f}, {120, -110}, {140, 140}}, art.Disc,
                              Palette::Violet, Palette::VioletLip, obj);
    for (float angle : {40.0f, -40.0f}) {
        SceneObject& bar = MakeRect(*obj, angle > 0 ? "Up" : "Down", Anchored({0.5f, 0.5f}, {20, 62}, {-4, angle > 0 ? 18.0f : -18.0f}));
        Paint(bar, art.Chip, Palette::Text);
        bar.GetTransform().SetLocalEulerAngles({0, 0, -angle});
    }
    return back;
}

// The unlock button: green while 250 coins and a locked skin are there, greyed out otherwise.
game::ScalableButton& BuildUnlockButton(SceneObject& root) {
    const ShopArt& art = ShopArt::Get();
    RectLayout at{{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 148}, {640, 150}};
    // The face is white and its tint is its colour, so a disabled button turns grey rather than
    // dark green; the lip under it is a plain shadow that suits both.
    SceneObject* faceObj = nullptr;
    auto& unlock = ChunkyButton(root, "Unlock", at, art.Pill, {1, 1, 1, 1}, Palette::Shadow, faceObj);
    SceneObject& unlockObj = *faceObj;
    Image& face = *unlockObj.GetComponent<Image>();
    unlock.SetTransition(ButtonTransition::ColorTint);
    ColorBlock tint;
    tint.NormalColor = Palette::Green;
    tint.HighlightedColor = Palette::Green;
    tint.SelectedColor = Palette::Green;
    tint.PressedColor = Palette::GreenLip;
    tint.DisabledColor = Palette::Disabled;
    tint.FadeDuration = 0.08f;
    unlock.SetColors(tint);
    unlock.SetTargetGraphic(&face);
    Text& word = Label(unlockObj, "Label", {{0, 0}, {1, 1}, {0, 0.5f}, {50, 4}, {-300, 0}}, "Unlock", 70);
    word.SetAlignment(TextAnchor::MiddleLeft);
    SceneObject& price = MakeRect(unlockObj, "Price", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-34, 0}, {250, 104}});
    Paint(price, art.Pill, {0, 0, 0, 0.22f});
    CoinFace(MakeRect(price, "Coin", {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {52, 0}, {76, 76}}));
    Text& cost = Label(price, "Cost", {{0, 0}, {1, 1}, {0, 0.5f}, {96, 2}, {-104, 0}}, std::to_string(game::ShopScreen::Price), 60);
    cost.SetAlignment(TextAnchor::MiddleLeft);
    // Every purchase is a draw: the line under the button says so before the coins go.
    Label(root, "UnlockNote", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 34}, {420, 44}}, "Random skin", 36);
    return unlock;
}

game::ShopScreen& BuildScreen(SceneObject& canvas, const Stage& stage) {
    const ShopArt& art = ShopArt::Get();
    SceneObject& root = MakeRect(canvas, "ShopScreen", Stretch());
    Paint(root, art.Solid, Palette::ShopBack, true);  // the shop covers the game and takes every tap
    // The wardrobe: a darker rounded panel under the grid and the unlock button.
    Paint(MakeRect(root, "Panel", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, -60}, {980, 1140}}), art.Card, Palette::ShopBackLow);
    auto& group = root.AddComponent<CanvasGroup>();

    BuildStageBackdrop(root, stage);
    Label(root, "Title", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -110}, {600, 120}}, "Skins", 96);
    // The back button in the top-left corner keeps clear of a notch; the room still fills the screen.
    SceneObject& corner = MakeRect(root, "SafeArea", Stretch());
    corner.GetComponent<RectTransform>()->SetInSafeArea(true);
    game::ScalableButton& back = BuildBackButton(corner);

    SceneObject& grid = MakeRect(root, "Cells", Stretch());
    std::vector<game::ShopCell*> cells;
    for (int i = 0; i < game::ShopScreen::SkinsInShop; ++i) cells.push_back(&BuildCell(grid, i));

    game::ScalableButton& unlock = BuildUnlockButton(root);
    // Where the arena's counter stands, so the balance does not jump when the shop opens.
    game::CoinsPanel& coins = CoinCounter(root, "Coins");

    // The previewed skin's name on a ribbon across the podium's front.
    SceneObject& ribbon = MakeRect(root, "SkinName", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 1062}, {360, 76}});
    Paint(ribbon, art.Pill, Palette::VioletLip);
    Text& name = Label(ribbon, "Text", Stretch(), "", 48);

    // Keys and pads: the cells row by row, the unlock button, the way back.
    FocusScope& order = FocusOrder(root, "shop");
    for (auto* c : cells) order.Add(*c->m_Button, nullptr, c->GetSceneObject().Name());
    order.Add(unlock);
    order.Add(back);

    auto& shop = root.AddComponent<game::ShopScreen>();
    shop.m_ShopCamera = stage.Cam;
    shop.m_Skins = stage.Skins;
    for (auto* c : cells) shop.m_Cells.emplace_back(c);
    shop.m_Back = &back;
    shop.m_UnlockRandom = &unlock;
    shop.m_CanvasGroup = &group;
    shop.m_CoinsPanel = &coins;
    auto& label = ribbon.AddComponent<game::SkinNameLabel>();
    label.m_Screen = &shop;
    label.m_Text = &name;
    for (const FighterLook& look : FighterAssets::Get().PlayerLooks) label.m_Names.push_back(look.Name);
    root.SetActive(false);  // the skins button opens it
    return shop;
}

void BuildSkinsButton(SceneObject& startScreen, SceneObject& shopScreen) {
    const ShopArt& art = ShopArt::Get();
    SceneObject* obj = nullptr;
    auto& button = ChunkyButton(startScreen, "SkinsButton", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {160, 260}, {220, 220}}, art.Card,
                                Palette::Violet, Palette::VioletLip, obj);
    Paint(MakeRect(*obj, "Glow", Anchored({0.5f, 0.5f}, {160, 160}, {0, 18})), art.Disc, {1, 1, 1, 0.18f});
    Image& icon = Paint(MakeRect(*obj, "Icon", Anchored({0.5f, 0.5f}, {170, 170}, {0, 22})), art.Icons.empty() ? nullptr : art.Icons[0],
                        {1, 1, 1, 1});
    icon.SetPreserveAspect(true);
    Label(*obj, "Label", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 64}}, "Skins", 50);
    if (auto* order = startScreen.GetComponent<FocusScope>()) order->Add(button);
    auto& skins = obj->AddComponent<game::SkinsButton>();
    skins.m_Btn = &button;
    skins.m_Screen = &shopScreen;
}

}  // namespace

IconsDrawing DrawShopIconsAhead() { return DrawSkinIconsAhead(ShopArt::Get().Icons); }

void BuildShopContent(Scene& scene, SceneObject& canvas, SceneObject& startScreen) {
    const ShopArt& art = ShopArt::Get();
    // The icons are scene configuration of the wardrobe: cell i shows icon i.
    std::vector<game::ShopData*> wardrobes;
    scene.FindObjectsOfType<game::ShopData>(wardrobes);
    for (auto* w : wardrobes) w->SkinIcons = art.Icons;

    Stage stage = BuildStage(scene);
    game::ShopScreen& shop = BuildScreen(canvas, stage);
    BuildSkinsButton(startScreen, shop.GetSceneObject());

    Ref<game::ShopScreen> screen(&shop);
    game::StateDump::Register("shop", [screen] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        game::ShopScreen* s = screen.Get();
        if (!s) return j;
        j["open"] = s->GetSceneObject().ActiveInHierarchy();
        nlohmann::ordered_json cells = nlohmann::ordered_json::array();
        for (auto& c : s->m_Cells) {
            game::ShopCell* cell = c.Get();
            if (!cell) continue;
            cells.push_back({{"owned", cell->ShowsOwned()},
                             {"selected", cell->Selected()},
                             {"highlighted", cell->Highlighted()},
                             {"scale", cell->GetTransform().LocalScale().x}});
        }
        j["cells"] = cells;
        j["preview"] = s->PreviewSkin();
        j["unlockInteractable"] = s->m_UnlockRandom && s->m_UnlockRandom->Interactable();
        j["inputBlocked"] = s->InputBlocked();
        j["roulette"] = s->RouletteRunning();
        return j;
    });
}

}  // namespace content
