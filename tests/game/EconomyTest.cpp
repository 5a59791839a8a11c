// Coins and the wardrobe: the two economy services on their own, and saved in the real scene
// (a win saves the advanced level before the reward is paid; values at their limits saturate).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/core/Saturating.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveFormat.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "game/ui/LevelProgress.h"
#include "tests/game/GameFixture.h"

using namespace game;
using ::testing::ElementsAre;

namespace {

const std::string kKek = "test pass phrase";

// The real scene: a win saves the advanced level before the reward is paid

class SaveInGame : public game::test::GameTest {
protected:
    void BootConfigured() {
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        content::BuildGameScene(*scene);
        SaveSystem* s = scene->FindObjectOfType<SaveSystem>();
        ASSERT_TRUE(s);
        s->m_Kek = kKek;
        s->m_SaveName = "save.dat";
        scene->Load();
    }
    std::string StoredDocument() const {
        auto text = engine::Files::Read((dir / "save.dat").string(), engine::Files::kScriptLimit);
        if (!text) return "<no file>";
        auto d = SaveFormat::Decode(*text, kKek);
        return d.Document ? *d.Document : "<unreadable>";
    }
};

TEST_F(SaveInGame, WinSavesNewLevelWithoutRewardAndNextRunStartsThere) {
    BootConfigured();
    Controller().StartLevel();
    Step();
    const int before = CoinsSystem::Instance()->Coins();
    Controller().WinLevel();
    const std::string atWin = StoredDocument();
    EXPECT_NE(atWin.find(R"("LevelsSystem":{"CurrentLevelIndex":1,"LevelCount":1})"), std::string::npos) << atWin;
    EXPECT_NE(atWin.find(R"("CoinsSystem":{"Coins":)" + std::to_string(before) + "}"), std::string::npos) << atWin;
    EXPECT_EQ(CoinsSystem::Instance()->Coins(), before + 50);

    scene->Pause(true);  // the reward reaches the file with the next save
    EXPECT_NE(StoredDocument().find(R"("CoinsSystem":{"Coins":)" + std::to_string(before + 50) + "}"), std::string::npos);

    scene.reset();
    BootConfigured();  // restored at -500, before the controller's set-up of the first level
    EXPECT_EQ(Levels().TotalLevelNumber(), 2);
    EXPECT_EQ(Levels().LevelCount, 1);
    EXPECT_EQ(CoinsSystem::Instance()->Coins(), before + 50);
}

// A save at the int limits: the level numbers on screen stay positive, the counters and the
// balance stop at their tops instead of wrapping, and what is saved loads again.
TEST_F(SaveInGame, HugeSavedValuesSaturateInsteadOfWrapping) {
    const auto doc = R"({"LevelsSystem":{"CurrentLevelIndex":2147483647,"LevelCount":2147483647},)"
                     R"("CoinsSystem":{"Coins":2147483600},"ShopData":{"PurchasedSkins":[0],"PlayerSkin":0}})";
    ASSERT_TRUE(engine::Files::WriteAtomic((dir / "save.dat").string(), *SaveFormat::Encode(doc, kKek)));
    BootConfigured();
    const int top = LevelsSystem::MaxCounter;
    EXPECT_EQ(Levels().CurrentLevelIndex, top);
    EXPECT_EQ(Levels().TotalLevelNumber(), top + 1);
    Controller().StartLevel();
    Step();
    EXPECT_EQ(Levels().LevelCount, top);
    LevelProgress* bar = nullptr;
    scene->Walk([&](engine::SceneObject& o) { if (!bar) bar = o.GetComponent<LevelProgress>(); });
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->m_Prev->GetText(), std::to_string(top + 1));
    EXPECT_EQ(bar->m_Next->GetText(), std::to_string(top + 2));
    Controller().WinLevel();
    EXPECT_EQ(Levels().CurrentLevelIndex, top);
    EXPECT_EQ(CoinsSystem::Instance()->Coins(), INT32_MAX) << "2147483600 + 50 stops at the top";
    scene->Pause(true);
    EXPECT_NE(StoredDocument().find(R"("LevelsSystem":{"CurrentLevelIndex":1000000000,"LevelCount":1000000000},"CoinsSystem":{"Coins":2147483647})"),
              std::string::npos)
        << StoredDocument();
    // Direct arithmetic at the edges.
    EXPECT_EQ(SaturatingAdd(INT32_MAX, 50), INT32_MAX);
    EXPECT_EQ(SaturatingAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(SaturatingAdd(-7, 50, 0, CoinsSystem::MaxCoins), 50) << "a value below the range is brought into it first";
    EXPECT_EQ(SaturatingAdd(top, 1, 0, top), top);
}

// ---------------------------------------------------------------------------------------------
// Coins

TEST(CoinsSystem, TryToSpendCases) {
    struct Case { int balance, count; bool taken; int after; int events; };
    const Case cases[] = {
        {100, 30, true, 70, 1},
        {100, 0, true, 100, 1},    // nothing to take, still announced
        {100, 100, true, 0, 1},    // exactly the balance
        {100, 101, false, 100, 0},
        {100, -1, false, 100, 0},  // a negative amount would add coins
        {0, 0, true, 0, 1},
        {0, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        CoinsSystem coins;
        coins.Coins(c.balance);
        int events = 0, seenBalance = -1;
        coins.CoinsSpent.Subscribe([&] { ++events; seenBalance = coins.Coins(); });
        EXPECT_EQ(coins.TryToSpend(c.count), c.taken) << c.balance << " - " << c.count;
        EXPECT_EQ(coins.Coins(), c.after) << c.balance << " - " << c.count;
        EXPECT_EQ(events, c.events) << c.balance << " - " << c.count;
        if (events) {
            EXPECT_EQ(seenBalance, c.after);  // raised after the balance changed
        }
    }
}

TEST(CoinsSystem, SettingAndLoadingRaiseNoEvent) {
    CoinsSystem coins;
    int events = 0;
    coins.CoinsSpent.Subscribe([&] { ++events; });
    coins.Coins(coins.Coins() + 50);
    auto record = std::make_shared<CoinsSystem::SaveData>();
    EXPECT_EQ(record->Coins, 0);
    record->Coins = 640;
    coins.Deserialize(record);
    EXPECT_EQ(coins.Coins(), 640);
    EXPECT_EQ(events, 0);
    auto out = std::dynamic_pointer_cast<CoinsSystem::SaveData>(coins.Serialize());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Coins, 640);
    EXPECT_NE(out, record);  // a new record each time
}

// ---------------------------------------------------------------------------------------------
// Shop data

TEST(ShopData, StartsOwningAndWearingSkinZero) {
    ShopData shop;
    EXPECT_THAT(shop.PurchasedSkins(), ElementsAre(0));
    EXPECT_EQ(shop.PlayerSkin(), 0);
    ShopData::SaveData a, b;
    EXPECT_THAT(*a.PurchasedSkins, ElementsAre(0));
    EXPECT_EQ(a.PlayerSkin, 0);
    EXPECT_NE(a.PurchasedSkins, b.PurchasedSkins);  // every record makes its own default list
}

TEST(ShopData, RecordsShareTheServicesList) {
    ShopData shop;
    // Deserialize adopts the record's list object; Serialize hands that same object back.
    auto in = std::make_shared<ShopData::SaveData>();
    *in->PurchasedSkins = {0, 6, 2};
    in->PlayerSkin = 6;
    shop.Deserialize(in);
    EXPECT_EQ(&shop.PurchasedSkins(), in->PurchasedSkins.get());
    auto out = std::dynamic_pointer_cast<ShopData::SaveData>(shop.Serialize());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->PurchasedSkins, in->PurchasedSkins);
    EXPECT_EQ(out->PlayerSkin, 6);
    // A purchase after the snapshot shows through the record: it is the same list.
    shop.PurchasedSkins().push_back(8);
    EXPECT_THAT(*out->PurchasedSkins, ElementsAre(0, 6, 2, 8));
    // The worn skin is copied, not shared.
    shop.PlayerSkin(2);
    EXPECT_EQ(out->PlayerSkin, 6);
}

TEST(ShopData, CloneHasAListOfItsOwn) {
    ShopData shop;
    shop.PurchasedSkins().push_back(5);
    auto copy = shop.Clone();
    auto* clone = dynamic_cast<ShopData*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_THAT(clone->PurchasedSkins(), ElementsAre(0, 5));
    clone->PurchasedSkins().push_back(7);
    EXPECT_THAT(shop.PurchasedSkins(), ElementsAre(0, 5));
}

}  // namespace
