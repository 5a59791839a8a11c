// The save file: its byte format, and the save service in a small scene holding only the services
// it talks to. The crypto under it is tested in tests/platform/CryptoTest.cpp, the coins and the
// wardrobe in EconomyTest.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "game/core/LevelsSystem.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveFormat.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "engine/systems/DefaultSystems.h"
#include "tests/support/DataDirectoryFixture.h"

using namespace game;
using engine::Crypto;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

namespace {

// Holds the process's file-size limit low while it lives, so that writes fail with EFBIG.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The file format

const std::string kKek = "test pass phrase";

std::string Prefix(int32_t n) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xFF));
    return s;
}

TEST(SaveFormat, TwelveByteDocumentMatchesIndependentlyMadeFile) {
    // Made with the openssl command line, not this code:
    //   K=$(printf '%s' 'test pass phrase' | openssl md5 -r | cut -d' ' -f1)
    //   { printf '\x0c\x00\x00\x00'; printf '%s' '{"Time":123}'; } | openssl enc -aes-128-cbc -K $K -iv $K | base64 -w0
    const std::string doc = "{\"Time\":123}";
    ASSERT_EQ(doc.size(), 12u);
    auto text = SaveFormat::Encode(doc, kKek);
    ASSERT_TRUE(text);
    // 16-byte payload: a full padding block, 32 bytes of ciphertext, 44 Base64 characters.
    EXPECT_EQ(*text, "47eFcqZc7IyBfWSgOcqZzYFrJPXUy0vTE6+OB15PlXg=");
    EXPECT_EQ(text->size(), 44u);
    EXPECT_EQ(SaveFormat::Decode(*text, kKek).Document, doc);
}

TEST(SaveFormat, DecodeCases) {
    const std::string doc = "{\"CoinsSystem\":{\"Coins\":5}}";
    auto payload = [&](const std::string& p) { return *SaveFormat::EncodePayload(p, kKek); };
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> document;
    };
    const std::string good = *SaveFormat::Encode(doc, kKek);
    const Case cases[] = {
        {"round trip", good, doc},
        {"non-ASCII text stays UTF-8", *SaveFormat::Encode("{\"n\":\"\xc3\xa9\"}", kKek), "{\"n\":\"\xc3\xa9\"}"},
        {"prefix larger than the bytes: the bytes there", payload(Prefix(1000) + doc), doc},
        {"bytes after the document are ignored", payload(Prefix(static_cast<int32_t>(doc.size())) + doc + "trailing"), doc},
        {"prefix 0: an empty document", payload(Prefix(0) + doc), std::string()},
        {"negative prefix", payload(Prefix(-1) + doc), std::nullopt},
        {"shorter than a prefix", payload("ab"), std::nullopt},
        {"empty file", "", std::nullopt},
        {"not Base64", "this is not base64!", std::nullopt},
        {"another pass phrase", *SaveFormat::Encode(doc, "another pass phrase"), std::nullopt},
        {"truncated mid-block", good.substr(0, good.size() - 8), std::nullopt},
        {"last block missing", Crypto::Base64Encode(Crypto::Base64Decode(good)->substr(0, 16)), std::nullopt},
    };
    for (const Case& c : cases) {
        SaveFormat::Decoded d = SaveFormat::Decode(c.file, kKek);
        EXPECT_EQ(d.Document, c.document) << c.name;
        EXPECT_EQ(d.Error.empty(), c.document.has_value()) << c.name;
        EXPECT_EQ(d.Error.find(kKek), std::string::npos) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The save service in a scene

std::vector<std::string>& Order() {
    static std::vector<std::string> o;
    return o;
}

// Saved services that note when the save service hands them a record.
class OrderedLevels : public engine::ComponentT<OrderedLevels, LevelsSystem> {
public:
    void Deserialize(std::shared_ptr<ISaveData> d) override { Order().push_back("LevelsSystem"); LevelsSystem::Deserialize(d); }
};
class OrderedCoins : public engine::ComponentT<OrderedCoins, CoinsSystem> {
public:
    void Deserialize(std::shared_ptr<ISaveData> d) override { Order().push_back("CoinsSystem"); CoinsSystem::Deserialize(d); }
};
class OrderedShop : public engine::ComponentT<OrderedShop, ShopData> {
public:
    void Deserialize(std::shared_ptr<ISaveData> d) override { Order().push_back("ShopData"); ShopData::Deserialize(d); }
};
// An ordinary order-0 component: what it sees in its creation hook is what GameController sees.
class Probe : public engine::ComponentT<Probe> {
public:
    int SeenCoins = -1;
protected:
    void Awake() override { Order().push_back("Probe"); SeenCoins = CoinsSystem::Instance()->Coins(); }
};

struct State {
    int CurrentLevelIndex = 0, LevelCount = 0, Coins = 0;
    std::vector<int32_t> Skins{0};
    int PlayerSkin = 0;
    bool operator==(const State&) const = default;
};
void PrintTo(const State& s, std::ostream* os) {
    *os << "{level " << s.CurrentLevelIndex << ", count " << s.LevelCount << ", coins " << s.Coins << ", skins [";
    for (auto k : s.Skins) *os << k << ' ';
    *os << "], worn " << s.PlayerSkin << "}";
}

class SaveSystemTest : public DataDirectoryTest {
protected:
    void SetUp() override {
        DataDirectoryTest::SetUp();
        Order().clear();
    }
    void TearDown() override {
        scene.reset();
        DataDirectoryTest::TearDown();
    }

    std::string SavePath() const { return dir + "/save.dat"; }

    // A fresh scene with the save service and the three saved services, placed as content places
    // them; `before` sets the scene's own values (the starting state) before the creation hooks.
    template <class L = LevelsSystem, class C = CoinsSystem, class S = ShopData>
    void Boot(const State& start = {}, bool withLevels = true) {
        scene.reset();
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        // Save service last in scene order: only its execution order puts it first.
        if (withLevels) levels = &scene->CreateObject("levels").AddComponent<L>();
        else levels = nullptr;
        coins = &scene->CreateObject("coins").AddComponent<C>();
        shop = &scene->CreateObject("shop").AddComponent<S>();
        save = &scene->CreateObject("save").AddComponent<SaveSystem>();
        save->m_Kek = kKek;
        save->m_SaveName = "save.dat";
        Set(start);
        scene->Load();
    }
    void Set(const State& s) {
        if (levels) { levels->CurrentLevelIndex = s.CurrentLevelIndex; levels->LevelCount = s.LevelCount; }
        coins->Coins(s.Coins);
        shop->PurchasedSkins() = s.Skins;
        shop->PlayerSkin(s.PlayerSkin);
    }
    State Get() const {
        return {levels ? levels->CurrentLevelIndex : -1, levels ? levels->LevelCount : -1, coins->Coins(),
                shop->PurchasedSkins(), shop->PlayerSkin()};
    }
    std::optional<std::string> FileText() const { return engine::Files::Read(SavePath(), engine::Files::kScriptLimit); }
    void WriteDocument(const std::string& doc) { ASSERT_TRUE(engine::Files::WriteAtomic(SavePath(), *SaveFormat::Encode(doc, kKek))); }
    std::string StoredDocument() const {
        auto text = FileText();
        if (!text) return "<no file>";
        auto d = SaveFormat::Decode(*text, kKek);
        return d.Document ? *d.Document : "<unreadable: " + d.Error + ">";
    }
    bool LogMentionsKey() const {
        for (auto& l : engine::Log::Captured())
            if (l.find(kKek) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<engine::Scene> scene;
    LevelsSystem* levels = nullptr;
    CoinsSystem* coins = nullptr;
    ShopData* shop = nullptr;
    SaveSystem* save = nullptr;
};

const State kProgress{3, 7, 120, {0, 4, 2, 4}, 4};  // duplicates are kept as written

TEST_F(SaveSystemTest, FirstStartWithoutFileKeepsSceneValues) {
    Boot({0, 0, 35, {0}, 0});
    EXPECT_EQ(Get(), (State{0, 0, 35, {0}, 0}));
    EXPECT_FALSE(save->LoadGame());
    EXPECT_FALSE(engine::Files::Exists(SavePath()));  // reading never creates the file
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SaveSystemTest, SaveThenLoadInANewRunRestoresEverything) {
    Boot();
    Set(kProgress);
    ASSERT_TRUE(save->SaveGame());
    Boot({0, 0, 35, {0}, 0});  // a new run: the scene's values, then the file's
    EXPECT_EQ(Get(), kProgress);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SaveSystemTest, FileIsBase64OfCipherOfLengthPrefixedCompactDocument) {
    Boot();
    Set(kProgress);
    ASSERT_TRUE(save->SaveGame());
    std::string text = *FileText();
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);  // no trailing newline either
    auto cipher = Crypto::Base64Decode(text);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(Crypto::Base64Encode(*cipher), text);
    const Crypto::Block key = Crypto::Md5(kKek);
    auto plain = Crypto::AesCbcDecrypt(key, key, *cipher);
    ASSERT_TRUE(plain);
    ASSERT_GE(plain->size(), 4u);
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>((*plain)[i])) << (8 * i);
    EXPECT_EQ(n, plain->size() - 4);
    EXPECT_EQ(cipher->size(), (plain->size() / 16 + 1) * 16);
    const std::string doc = plain->substr(4);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(doc, m, std::regex(
        R"(\{"Time":(\d+),"LevelsSystem":\{"CurrentLevelIndex":3,"LevelCount":7\},"CoinsSystem":\{"Coins":120\},)"
        R"("ShopData":\{"PurchasedSkins":\[0,4,2,4\],"PlayerSkin":4\}\})"))) << doc;

    // "Time" is local time in 100 ns ticks since 0001-01-01: its day must be today's local day.
    const int64_t ticks = std::stoll(m[1]);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    const auto today = sys_days(year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday);
    const int64_t daysSinceYearOne = (today - sys_days(year(1) / 1 / 1)).count();
    EXPECT_NEAR(static_cast<double>(ticks / 864'000'000'000), static_cast<double>(daysSinceYearOne), 1.0);
}

TEST_F(SaveSystemTest, ReadAtCreationHandsRecordsInOrderBeforeOrderZeroComponents) {
    Boot();
    Set(kProgress);
    ASSERT_TRUE(save->SaveGame());
    scene.reset();
    Order().clear();
    // The probe comes first in scene order; execution order must still run the read before it.
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<engine::Scene>();
    engine::DefaultSystems(*scene);
    Probe& probe = scene->CreateObject("probe").AddComponent<Probe>();
    scene->CreateObject("shop").AddComponent<OrderedShop>();
    scene->CreateObject("coins").AddComponent<OrderedCoins>();
    scene->CreateObject("levels").AddComponent<OrderedLevels>();
    SaveSystem& s = scene->CreateObject("save").AddComponent<SaveSystem>();
    s.m_Kek = kKek;
    s.m_SaveName = "save.dat";
    scene->Load();
    EXPECT_THAT(Order(), ElementsAre("LevelsSystem", "CoinsSystem", "ShopData", "Probe"));
    EXPECT_EQ(probe.SeenCoins, 120);
}

TEST_F(SaveSystemTest, WritesOnPauseAndQuitOnly) {
    struct Case { const char* name; std::function<void(engine::Scene&)> act; bool writes; };
    const Case cases[] = {
        {"pause", [](engine::Scene& s) { s.Pause(true); }, true},
        {"resume", [](engine::Scene& s) { s.Pause(false); }, false},
        {"quit", [](engine::Scene& s) { s.Quit(); }, true},
        {"frames", [](engine::Scene& s) { for (int i = 0; i < 30; ++i) s.Frame(1.0f / 60); }, false},
    };
    for (const Case& c : cases) {
        fs::remove(SavePath());
        Boot();
        Set(kProgress);
        c.act(*scene);
        EXPECT_EQ(engine::Files::Exists(SavePath()), c.writes) << c.name;
        if (c.writes) {
            EXPECT_NE(StoredDocument().find("\"Coins\":120"), std::string::npos) << c.name;
        }
    }
}

TEST_F(SaveSystemTest, SaveFlushesPreferencesWithIt) {
    Boot();
    engine::Preferences::SetInt("MusicActive", 0);
    ASSERT_FALSE(engine::Files::Exists(engine::Preferences::FilePath()));
    ASSERT_TRUE(save->SaveGame());
    engine::Preferences::Reload();
    EXPECT_EQ(engine::Preferences::GetInt("MusicActive", 1), 0);
}

// Files the game would never write. Each leaves every service as it was, keeps the file on disk
// with a copy aside, says why once (never with the pass phrase), and is replaced by the next save.
TEST_F(SaveSystemTest, UnreadableFilesChangeNothingAndAreKeptAside) {
    const std::string goodDoc =
        R"({"Time":1,"LevelsSystem":{"CurrentLevelIndex":9,"LevelCount":9},"CoinsSystem":{"Coins":999},)"
        R"("ShopData":{"PurchasedSkins":[0,1],"PlayerSkin":1}})";
    const std::string good = *SaveFormat::Encode(goodDoc, kKek);
    auto doc = [](const std::string& d) { return *SaveFormat::Encode(d, kKek); };
    struct Case { const char* name; std::string file; };
    const Case cases[] = {
        {"not Base64", "not base64 at all!"},
        {"truncated", good.substr(0, good.size() / 2 / 4 * 4)},
        {"last block cut off", Crypto::Base64Encode(Crypto::Base64Decode(good)->substr(0, Crypto::Base64Decode(good)->size() - 16))},
        {"another pass phrase", *SaveFormat::Encode(goodDoc, "the old pass phrase")},
        {"negative length prefix", *SaveFormat::EncodePayload(Prefix(-5) + goodDoc, kKek)},
        {"no length prefix", *SaveFormat::EncodePayload("ab", kKek)},
        {"not JSON", doc(goodDoc.substr(0, 40))},
        {"not an object", doc("[1,2,3]")},
        {"record not an object", doc(R"({"LevelsSystem":5})")},
        {"coins not an integer", doc(R"({"CoinsSystem":{"Coins":"lots"}})")},
        {"coins a fraction", doc(R"({"CoinsSystem":{"Coins":1.5}})")},
        {"coins beyond 32 bits", doc(R"({"CoinsSystem":{"Coins":4294967296}})")},
        {"skins not an array", doc(R"({"ShopData":{"PurchasedSkins":3,"PlayerSkin":0}})")},
        // The bad field comes last: the records before it must not have been applied either.
        {"bad skin entry after good records",
         doc(R"({"LevelsSystem":{"CurrentLevelIndex":9,"LevelCount":9},"CoinsSystem":{"Coins":999},)"
             R"("ShopData":{"PurchasedSkins":[0,"x"],"PlayerSkin":0}})")},
    };
    const State start{2, 5, 70, {0, 3}, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& k : engine::Files::KeptAside(SavePath())) fs::remove(k);
        engine::Log::Captured().clear();
        ASSERT_TRUE(engine::Files::WriteAtomic(SavePath(), c.file));
        Boot(start);
        EXPECT_EQ(Get(), start);
        EXPECT_EQ(FileText(), c.file);
        EXPECT_EQ(engine::Files::Read(save->UnreadableCopyPath(), engine::Files::kScriptLimit), c.file);
        EXPECT_THAT(engine::Files::KeptAside(SavePath()), ElementsAre(save->UnreadableCopyPath()));
        EXPECT_EQ(Warnings().size(), 1u);
        EXPECT_FALSE(LogMentionsKey());
        EXPECT_FALSE(save->LoadGame());
        EXPECT_EQ(Get(), start);
        ASSERT_TRUE(save->SaveGame());
        EXPECT_NE(StoredDocument().find(R"("CoinsSystem":{"Coins":70})"), std::string::npos);
    }
}

// Documents that parse: absent records leave their service alone, absent fields take the
// record's default, extra keys are ignored, and skins no character can show are repaired.
TEST_F(SaveSystemTest, ReadableDocumentCases) {
    const State start{2, 5, 70, {0, 3}, 3};
    struct Case { const char* name; std::string doc; State expected; bool repairs; };
    const Case cases[] = {
        {"only coins", R"({"CoinsSystem":{"Coins":9}})", {2, 5, 9, {0, 3}, 3}, false},
        {"extra keys", R"({"Extra":[1],"CoinsSystem":{"Coins":9,"Bonus":3},"Time":"whenever"})", {2, 5, 9, {0, 3}, 3}, false},
        {"field missing", R"({"LevelsSystem":{"LevelCount":4}})", {0, 4, 70, {0, 3}, 3}, false},
        {"empty shop record", R"({"ShopData":{}})", {2, 5, 70, {0}, 0}, false},
        {"order and duplicates kept", R"({"ShopData":{"PurchasedSkins":[0,4,2,4],"PlayerSkin":2}})", {2, 5, 70, {0, 4, 2, 4}, 2}, false},
        {"skin 0 missing", R"({"ShopData":{"PurchasedSkins":[3,5],"PlayerSkin":5}})", {2, 5, 70, {0, 3, 5}, 5}, true},
        {"indices out of range", R"({"ShopData":{"PurchasedSkins":[0,9,-1,2],"PlayerSkin":2}})", {2, 5, 70, {0, 2}, 2}, true},
        {"worn skin not owned", R"({"ShopData":{"PurchasedSkins":[0,2],"PlayerSkin":7}})", {2, 5, 70, {0, 2}, 0}, true},
        {"empty skin list", R"({"ShopData":{"PurchasedSkins":[],"PlayerSkin":0}})", {2, 5, 70, {0}, 0}, true},
        {"length prefix beyond the bytes", "", {2, 5, 1, {0, 3}, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::Captured().clear();
        if (c.doc.empty()) {
            ASSERT_TRUE(engine::Files::WriteAtomic(SavePath(), *SaveFormat::EncodePayload(Prefix(500) + R"({"CoinsSystem":{"Coins":1}})", kKek)));
        }
        else
            WriteDocument(c.doc);
        Boot(start);
        EXPECT_EQ(Get(), c.expected);
        EXPECT_EQ(Warnings().size(), c.repairs ? 1u : 0u);
        EXPECT_TRUE(save->UnreadableCopyPath().empty());
        EXPECT_TRUE(engine::Files::KeptAside(SavePath()).empty());
    }
}

// Counters and coins the game's arithmetic cannot take are clamped on load with one warning;
// every value in range (all the game itself writes) loads as it is, with no word.
TEST_F(SaveSystemTest, OutOfRangeCountersAndCoinsAreClampedOnce) {
    const State start{2, 5, 70, {0, 3}, 3};
    const int32_t top = LevelsSystem::MaxCounter;
    struct Case { const char* name; std::string doc; State expected; bool clamped; };
    auto levels = [](long long i, long long n) {
        return R"({"LevelsSystem":{"CurrentLevelIndex":)" + std::to_string(i) + R"(,"LevelCount":)" + std::to_string(n) + "}}";
    };
    auto coins = [](long long c) { return R"({"CoinsSystem":{"Coins":)" + std::to_string(c) + "}}"; };
    const Case cases[] = {
        {"index and count at the int limit", levels(INT32_MAX, INT32_MAX), {top, top, 70, {0, 3}, 3}, true},
        {"negative index and count", levels(-1, INT32_MIN), {0, 0, 70, {0, 3}, 3}, true},
        {"just above the top", levels(top + 1LL, 0), {top, 0, 70, {0, 3}, 3}, true},
        {"at the top: kept", levels(top, top), {top, top, 70, {0, 3}, 3}, false},
        {"ordinary progress: kept", levels(41, 57), {41, 57, 70, {0, 3}, 3}, false},
        {"negative coins (an old wrap-around)", coins(-2147483646), {2, 5, 0, {0, 3}, 3}, true},
        {"coins at the int limit: kept", coins(INT32_MAX), {2, 5, INT32_MAX, {0, 3}, 3}, false},
        {"everything out at once, one warning",
         R"({"LevelsSystem":{"CurrentLevelIndex":-4,"LevelCount":2147483647},"CoinsSystem":{"Coins":-1}})", {0, top, 0, {0, 3}, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::Captured().clear();
        WriteDocument(c.doc);
        Boot(start);
        EXPECT_EQ(Get(), c.expected);
        ASSERT_EQ(Warnings().size(), c.clamped ? 1u : 0u);
        if (c.clamped) {
            EXPECT_NE(Warnings()[0].find("clamped"), std::string::npos) << Warnings()[0];
        }
        EXPECT_TRUE(engine::Files::KeptAside(SavePath()).empty()) << "a clamped file is read, not kept aside";
    }
}

// Each bad file gets a copy of its own, byte for byte, beside the earlier ones; only the newest
// few are kept, and the same bad file met again is not copied twice.
TEST_F(SaveSystemTest, SeveralBadFilesAreKeptSideBySide) {
    const State start{2, 5, 70, {0, 3}, 3};
    std::vector<std::string> bad;
    for (int i = 0; i < engine::Files::kKeptAsideLimit + 3; ++i) bad.push_back("damaged file number " + std::to_string(i));
    std::vector<std::string> copies;
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(engine::Files::WriteAtomic(SavePath(), bad[i]));
        Boot(start);
        ASSERT_FALSE(save->UnreadableCopyPath().empty());
        copies.push_back(save->UnreadableCopyPath());
        EXPECT_FALSE(save->LoadGame());  // read again: still the one copy
        EXPECT_EQ(save->UnreadableCopyPath(), copies.back());
        if (i < 2) {
            // The first two side by side, each with its own bytes.
            auto kept = engine::Files::KeptAside(SavePath());
            ASSERT_EQ(kept.size(), i + 1);
            for (size_t k = 0; k <= i; ++k) EXPECT_EQ(engine::Files::Read(kept[k], engine::Files::kScriptLimit), bad[k]);
        }
        ASSERT_TRUE(save->SaveGame());  // replaces the bad file; its copy stays
        EXPECT_EQ(engine::Files::Read(copies.back(), engine::Files::kScriptLimit), bad[i]);
    }
    auto kept = engine::Files::KeptAside(SavePath());
    ASSERT_EQ(kept.size(), static_cast<size_t>(engine::Files::kKeptAsideLimit));
    for (size_t k = 0; k < kept.size(); ++k) {
        const size_t i = bad.size() - kept.size() + k;
        EXPECT_EQ(kept[k], copies[i]);
        EXPECT_EQ(engine::Files::Read(kept[k], engine::Files::kScriptLimit), bad[i]);
    }
    EXPECT_EQ(Get(), start);
}

// Temporary files left by a writer that died are removed when the save is read; those of a
// writer still running are left to it.
TEST_F(SaveSystemTest, StaleTemporaryFilesAreRemovedAtStart) {
    Boot();
    Set(kProgress);
    ASSERT_TRUE(save->SaveGame());
    const std::string saved = *FileText();
    // A pid above the kernel's limit is never running.
    const std::string dead = SavePath() + ".tmp-4194305-7";
    const std::string legacy = SavePath() + ".tmp";
    const std::string running = SavePath() + ".tmp-" + std::to_string(getppid()) + "-3";
    const std::string runningButAncient = SavePath() + ".tmp-" + std::to_string(getppid()) + "-4";
    const std::string prefsDead = engine::Preferences::FilePath() + ".tmp-4194305-1";
    for (const auto& f : {dead, legacy, running, runningButAncient, prefsDead}) ASSERT_TRUE(engine::Files::WriteAtomic(f, "half"));
    fs::last_write_time(runningButAncient, fs::file_time_type::clock::now() - std::chrono::hours(2));
    engine::Preferences::Reload();
    Boot();
    EXPECT_EQ(Get(), kProgress);
    EXPECT_EQ(*FileText(), saved);
    EXPECT_FALSE(engine::Files::Exists(dead));
    EXPECT_FALSE(engine::Files::Exists(legacy));
    EXPECT_TRUE(engine::Files::Exists(running));
    EXPECT_FALSE(engine::Files::Exists(runningButAncient));
    engine::Preferences::GetInt("MusicActive", 1);  // the store is read on first use
    EXPECT_FALSE(engine::Files::Exists(prefsDead));
    EXPECT_TRUE(Warnings().empty());
}

// The game never writes an empty document (a length prefix of 0): such a file has lost what it
// held, and is kept aside like any damaged file instead of being silently replaced.
TEST_F(SaveSystemTest, EmptyDocumentIsUnreadableAndKeptAside) {
    const std::string file = *SaveFormat::Encode("", kKek);
    ASSERT_TRUE(engine::Files::WriteAtomic(SavePath(), file));
    const State start{2, 5, 70, {0, 3}, 3};
    Boot(start);
    EXPECT_EQ(Get(), start);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_THAT(Warnings()[0], ::testing::HasSubstr("empty"));
    EXPECT_FALSE(save->LoadGame());
    ASSERT_FALSE(save->UnreadableCopyPath().empty());
    ASSERT_TRUE(save->SaveGame());
    EXPECT_EQ(engine::Files::Read(save->UnreadableCopyPath(), engine::Files::kScriptLimit), file);
}

TEST_F(SaveSystemTest, FailedWriteKeepsOldFileAndSkipsPreferenceFlush) {
    Boot();
    Set(kProgress);
    ASSERT_TRUE(save->SaveGame());
    const std::string before = *FileText();
    fs::remove(engine::Preferences::FilePath());
    engine::Preferences::SetInt("SoundsActive", 0);
    // A file-size limit below the file's size makes the write itself fail (EFBIG), whoever runs
    // the test, root included.
    Set({5, 9, 1, {0}, 0});
    bool saved = true;
    {
        FileSizeLimit limit(16);
        saved = save->SaveGame();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(FileText(), before);
    EXPECT_FALSE(engine::Files::Exists(engine::Preferences::FilePath()));
    ASSERT_FALSE(Warnings().empty());
    // The message says why, in the system's words, and leaves no temporary file behind.
    EXPECT_NE(Warnings().back().find(std::strerror(EFBIG)), std::string::npos) << Warnings().back();
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_TRUE(save->SaveGame());  // the next save tries again
    EXPECT_NE(StoredDocument().find(R"("CoinsSystem":{"Coins":1})"), std::string::npos);
}

// Writes that would put defaults over saved progress are refused; the file stays as it was.
TEST_F(SaveSystemTest, RefusesToOverwriteProgressWithDefaults) {
    Boot();
    Set(kProgress);
    ASSERT_TRUE(save->SaveGame());
    const std::string before = *FileText();

    // A saved service missing from the scene.
    Boot({}, /*withLevels=*/false);
    EXPECT_FALSE(save->SaveGame());
    EXPECT_EQ(FileText(), before);

    // A save service whose creation hook has not run (its object starts inactive), so the file
    // has not been read.
    scene.reset();
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<engine::Scene>();
    engine::DefaultSystems(*scene);
    scene->CreateObject("levels").AddComponent<LevelsSystem>();
    scene->CreateObject("coins").AddComponent<CoinsSystem>();
    scene->CreateObject("shop").AddComponent<ShopData>();
    engine::SceneObject& o = scene->CreateObject("save");
    SaveSystem& s = o.AddComponent<SaveSystem>();
    s.m_Kek = kKek;
    s.m_SaveName = "save.dat";
    o.SetActive(false);
    scene->Load();
    EXPECT_FALSE(s.SaveGame());
    EXPECT_EQ(FileText(), before);

    // No pass phrase configured: nothing is read or written, and the fault is reported once.
    engine::Log::Captured().clear();
    scene.reset();
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<engine::Scene>();
    engine::DefaultSystems(*scene);
    levels = &scene->CreateObject("levels").AddComponent<LevelsSystem>();
    scene->CreateObject("coins").AddComponent<CoinsSystem>();
    scene->CreateObject("shop").AddComponent<ShopData>();
    SaveSystem& unconfigured = scene->CreateObject("save").AddComponent<SaveSystem>();
    unconfigured.m_SaveName = "save.dat";
    scene->Load();
    EXPECT_EQ(levels->LevelCount, 0);
    EXPECT_FALSE(unconfigured.SaveGame());
    EXPECT_FALSE(unconfigured.SaveGame());
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(SaveSystemTest, DeleteSaveWipesFilePreferencesAndServices) {
    Boot();
    Set({4, 6, 300, {0, 1}, 1});
    ASSERT_TRUE(save->SaveGame());
    ASSERT_TRUE(engine::Files::WriteAtomic(SavePath() + ".unreadable-20260101-000000-000001", "old"));
    ASSERT_TRUE(engine::Files::WriteAtomic(SavePath() + ".tmp", "left by an older version"));
    engine::Preferences::SetInt("MusicActive", 0);
    engine::Preferences::SetInt("01_appLaunch", 1);
    engine::Preferences::Save();

    save->DeleteSave();
    EXPECT_FALSE(engine::Files::Exists(SavePath()));
    EXPECT_TRUE(engine::Files::KeptAside(SavePath()).empty());
    EXPECT_FALSE(engine::Files::Exists(SavePath() + ".tmp"));
    EXPECT_TRUE(engine::Preferences::All().empty());
    engine::Preferences::Reload();
    EXPECT_TRUE(engine::Preferences::All().empty());  // gone from storage too
    EXPECT_EQ(Get(), (State{0, 0, 0, {0}, 0}));

    ASSERT_TRUE(save->SaveGame());
    EXPECT_NE(StoredDocument().find(
                  R"("LevelsSystem":{"CurrentLevelIndex":0,"LevelCount":0},"CoinsSystem":{"Coins":0},)"
                  R"("ShopData":{"PurchasedSkins":[0],"PlayerSkin":0}})"),
              std::string::npos);
}

TEST_F(SaveSystemTest, ClearedServicesGetListsOfTheirOwn) {
    Boot();
    save->DeleteSave();
    auto first = std::dynamic_pointer_cast<ShopData::SaveData>(shop->Serialize());
    save->DeleteSave();
    // Each clear hands over a new list, so a record kept from before is not changed by later play.
    EXPECT_NE(first->PurchasedSkins.get(), &shop->PurchasedSkins());
    shop->PurchasedSkins().push_back(3);
    EXPECT_THAT(*first->PurchasedSkins, ElementsAre(0));
}

}  // namespace
