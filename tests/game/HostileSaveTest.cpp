// Whatever sits where the save should be: a FIFO, a device, a huge sparse file, a document nested
// without end. The save service must neither hang, crash nor allocate without bound; the
// services keep their state, the very file that was there is kept aside with one warning, and
// the next save and the next start go on as usual.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Preferences.h"
#include "tests/support/DataDirectoryFixture.h"
#include "tests/support/HostileFiles.h"
#include "game/core/LevelsSystem.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveFormat.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "engine/systems/DefaultSystems.h"

using namespace game;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const std::string kKek = "hostile pass phrase";

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class HostileSaveTest : public DataDirectoryTest {
protected:
    void TearDown() override {
        scene.reset();
        DataDirectoryTest::TearDown();
    }
    // A fresh run: the scene's own values, then whatever the file restores.
    void Boot(int coins) {
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        scene->CreateObject("levels").AddComponent<LevelsSystem>();
        coinsSystem = &scene->CreateObject("coins").AddComponent<CoinsSystem>();
        scene->CreateObject("shop").AddComponent<ShopData>();
        save = &scene->CreateObject("save").AddComponent<SaveSystem>();
        save->m_Kek = kKek;
        save->m_SaveName = "progress.sav";
        coinsSystem->Coins(coins);
        scene->Load();
    }
    std::string SavePath() const { return dir + "/progress.sav"; }
    std::unique_ptr<engine::Scene> scene;
    CoinsSystem* coinsSystem = nullptr;
    SaveSystem* save = nullptr;
};

TEST_F(HostileSaveTest, UnreadableFilesOfEveryKindAreKeptAsideOnce) {
    const std::string path = SavePath();
    auto document = [&](const std::string& doc) {
        return [&, doc] { ASSERT_TRUE(engine::Files::WriteAtomic(path, *SaveFormat::Encode(doc, kKek))); };
    };
    struct Case { const char* name; std::function<void()> make; const char* why; };
    std::vector<Case> cases;
    for (const auto& k : testsupport::HostileFiles())
        cases.push_back({k.Name, [&path, make = k.Make] { ASSERT_TRUE(make(path)); }, k.Why});
    cases.insert(cases.end(), {
        {"150,000 levels deep", document("{\"CoinsSystem\":{\"Coins\":9},\"a\":" + Nested(150000) + "}"), "nested deeper than 64"},
        {"65 levels deep, one past the limit", document("{\"CoinsSystem\":{\"Coins\":9},\"a\":" + Nested(64) + "}"),
         "nested deeper than 64"},
        {"too deep where a skin list should be", document("{\"ShopData\":{\"PurchasedSkins\":" + Nested(100) + "}}"), "nested deeper"},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Log::Captured().clear();
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        Boot(70);
        EXPECT_EQ(coinsSystem->Coins(), 70) << "the services keep their state";
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_THAT(Warnings()[0], HasSubstr("unreadable"));
        EXPECT_THAT(Warnings()[0], HasSubstr(c.why));
        ASSERT_FALSE(save->UnreadableCopyPath().empty());

        coinsSystem->Coins(71);
        ASSERT_TRUE(save->SaveGame());
        struct stat kept {};
        ASSERT_EQ(::lstat(save->UnreadableCopyPath().c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, before.st_ino) << "the copy is the file that was there";
        EXPECT_EQ(kept.st_mode, before.st_mode);

        Boot(0);  // the next start reads what the save wrote
        EXPECT_EQ(coinsSystem->Coins(), 71);
        EXPECT_TRUE(save->UnreadableCopyPath().empty());
        EXPECT_EQ(Warnings().size(), 1u);
        EXPECT_EQ(engine::Files::KeptAside(path).size(), 1u);
    }
}

// At the limit a document is read like any other: what the game knows of it is applied.
TEST_F(HostileSaveTest, DocumentAtTheDepthLimitLoads) {
    const std::string doc = "{\"CoinsSystem\":{\"Coins\":9},\"Extra\":" + Nested(engine::JsonRead::kMaxDepth - 1) + "}";
    ASSERT_TRUE(engine::Files::WriteAtomic(SavePath(), *SaveFormat::Encode(doc, kKek)));
    Boot(70);
    EXPECT_EQ(coinsSystem->Coins(), 9);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(save->UnreadableCopyPath().empty());
}

}  // namespace
