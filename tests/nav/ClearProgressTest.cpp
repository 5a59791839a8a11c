// "Clear progress" in the exit dialog: the first press only asks again (for three seconds), the
// second keeps the save aside as a copy that loads back as the old progress, starts afresh and
// sets up the first level.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Files.h"
#include "engine/ui/Text.h"
#include "game/fighters/PlayerUI.h"
#include "game/diagnostics/StateDump.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::Input;
using engine::Key;

class ClearProgressTest : public GameTest {
protected:
    void KeyPress(Key k) {
        Input::KeyDown(k);
        Step(2);
        Input::KeyUp(k);
        Step(2);
    }
    // Progress worth keeping: five levels won, coins, three skins with the fourth worn.
    void MakeProgress() {
        Levels().CurrentLevelIndex = 5;
        Levels().LevelCount = 9;
        CoinsSystem::Instance()->Coins(730);
        ShopData::Instance()->PurchasedSkins() = {0, 3, 4};
        ShopData::Instance()->PlayerSkin(3);
    }
    void ExpectProgress(int level, int coins, std::vector<int> skins, int worn) {
        EXPECT_EQ(Levels().CurrentLevelIndex, level);
        EXPECT_EQ(CoinsSystem::Instance()->Coins(), coins);
        EXPECT_EQ(ShopData::Instance()->PurchasedSkins(), skins);
        EXPECT_EQ(ShopData::Instance()->PlayerSkin(), worn);
    }
    // Back opens the dialog, Down reaches Clear progress from Cancel.
    void OpenOnClear() {
        KeyPress(Key::Escape);
        KeyPress(Key::Down);
        ASSERT_EQ(StateDump::Build()["focus"]["screens"]["exit"], "ClearProgress");
    }
    std::string ClearWords() {
        for (const auto& r : scene->Roots()) {
            engine::Text* found = nullptr;
            std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
                if (o.Name() == "ClearProgress")
                    for (auto& c : o.Children())
                        if (c->Name() == "Label") found = c->GetComponent<engine::Text>();
                for (auto& c : o.Children()) walk(*c);
            };
            walk(*r);
            if (found) return found->GetText();
        }
        return {};
    }
    std::string SavePath() { return SaveSystem::Instance()->SaveFilePath(); }
};

TEST_F(ClearProgressTest, TheFirstPressOnlyAsksAgainForThreeSeconds) {
    Boot();
    Step(2);
    MakeProgress();
    OpenOnClear();
    KeyPress(Key::Enter);
    EXPECT_EQ(ClearWords(), "Tap again to clear");
    EXPECT_TRUE(StateDump::Build()["shell"]["clearArmed"].get<bool>());
    ExpectProgress(5, 730, {0, 3, 4}, 3);
    EXPECT_TRUE(engine::Files::KeptAside(SavePath()).empty()) << "no copy yet";

    Step(60 * 3 + 5);  // the question lapses
    EXPECT_EQ(ClearWords(), "Clear progress");
    KeyPress(Key::Enter);  // a first press again, not a second one
    ExpectProgress(5, 730, {0, 3, 4}, 3);
    EXPECT_EQ(ClearWords(), "Tap again to clear");

    KeyPress(Key::Escape);  // closing the dialog forgets the question
    EXPECT_EQ(ClearWords(), "Clear progress");
    OpenOnClear();
    KeyPress(Key::Enter);
    ExpectProgress(5, 730, {0, 3, 4}, 3);
    EXPECT_EQ(Count("ClearProgress"), 0);
}

TEST_F(ClearProgressTest, TheSecondPressKeepsACopyAndStartsAfresh) {
    Boot();
    Step(2);
    MakeProgress();
    const int setups = Count("LevelSetuped");
    OpenOnClear();
    KeyPress(Key::Enter);
    KeyPress(Key::Enter);
    ExpectProgress(0, 0, {0}, 0);
    EXPECT_EQ(Count("ClearProgress"), 1);
    EXPECT_EQ(Count("LevelSetuped"), setups + 1) << "the first level is set up";
    auto d = StateDump::Build();
    EXPECT_FALSE(d["shell"]["exit"].get<bool>()) << "the dialog closes";
    EXPECT_EQ(d["focus"]["top"], "start");

    // One level waits for the first touch, not two.
    KeyPress(Key::Space);
    Step(2);
    EXPECT_EQ(Count("LevelStarted"), 1);

    // The fresh state is on disk; the copy holds the old progress and loads back as it.
    const std::string save = SavePath();
    const std::vector<std::string> copies = engine::Files::KeptAside(save);
    ASSERT_EQ(copies.size(), 1u);
    scene.reset();  // quits, saving the fresh state
    Boot();
    ExpectProgress(0, 0, {0}, 0);
    scene.reset();
    std::filesystem::copy_file(copies[0], save, std::filesystem::copy_options::overwrite_existing);
    Boot();
    ExpectProgress(5, 730, {0, 3, 4}, 3);
}

TEST_F(ClearProgressTest, ClearingDuringALevelLeavesNoMarkerOfTheOldBots) {
    Play();
    MakeProgress();
    KeyPress(Key::Escape);
    KeyPress(Key::Down);  // in a level the arrows steer, and leave the dialog's focus alone
    EXPECT_EQ(StateDump::Build()["focus"]["screens"]["exit"], "Cancel");
    KeyPress(Key::Tab);
    KeyPress(Key::Tab);  // Tab walks it: Exit, then Clear progress
    ASSERT_EQ(StateDump::Build()["focus"]["screens"]["exit"], "ClearProgress");
    KeyPress(Key::Enter);
    KeyPress(Key::Enter);
    Step(3);
    ExpectProgress(0, 0, {0}, 0);
    EXPECT_FALSE(Controller().CanPlayPlayer()) << "the first level waits for its first touch";
    int markers = 0;
    std::vector<PlayerUI*> all;
    scene->FindObjectsOfType<PlayerUI>(all);
    for (PlayerUI* m : all) markers += m->Player() != nullptr;
    EXPECT_EQ(markers, static_cast<int>(all.size())) << "every marker shown follows a living bot";
    EXPECT_EQ(static_cast<int>(all.size()), 4) << "one marker for each new bot";
}

}  // namespace
}  // namespace game::test
