// Fuzz target: the whole save-file load, from the bytes on disk to the services' records. The
// first byte picks how far in the input starts, so that mutations reach every layer instead of
// dying at the cipher's padding check:
//   0: the input is the file text itself (Base64 of the cipher text);
//   1: the input is the document, enciphered here with the configured pass phrase;
//   2: the input is the whole plain payload (length prefix included), enciphered here.
// After every load the services must hold values the game can work with (counters and coins in
// range, skins owned and shown), and a document the game itself writes must load back as it was.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "game/core/LevelsSystem.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveFormat.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "tests/fuzz/FuzzSupport.h"
#include "engine/systems/DefaultSystems.h"

namespace {

const char* kKek = "fuzz pass phrase";

struct World {
    std::unique_ptr<engine::Scene> scene;
    game::LevelsSystem* levels = nullptr;
    game::CoinsSystem* coins = nullptr;
    game::ShopData* shop = nullptr;
    game::SaveSystem* save = nullptr;
    std::string path;

    World() {
        engine::Log::SetQuiet(true);
        engine::Files::SetDataDirectory(fuzz::ScratchDirectory("save"));
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        levels = &scene->CreateObject("levels").AddComponent<game::LevelsSystem>();
        coins = &scene->CreateObject("coins").AddComponent<game::CoinsSystem>();
        shop = &scene->CreateObject("shop").AddComponent<game::ShopData>();
        save = &scene->CreateObject("save").AddComponent<game::SaveSystem>();
        save->m_Kek = kKek;
        save->m_SaveName = "progress.sav";
        scene->Load();
        path = save->SaveFilePath();
    }
    struct State {
        int level, count, coins, worn;
        std::vector<int32_t> skins;
        bool operator==(const State&) const = default;
    };
    State Get() const { return {levels->CurrentLevelIndex, levels->LevelCount, coins->Coins(), shop->PlayerSkin(), shop->PurchasedSkins()}; }
};

void CheckSound(const World::State& s) {
    FUZZ_CHECK(s.level >= 0 && s.level <= game::LevelsSystem::MaxCounter);
    FUZZ_CHECK(s.count >= 0 && s.count <= game::LevelsSystem::MaxCounter);
    FUZZ_CHECK(s.coins >= 0);
    bool zero = false, worn = false;
    for (int32_t k : s.skins) {
        FUZZ_CHECK(k >= 0 && k < game::ShopData::SkinCount);
        zero |= k == 0;
        worn |= k == s.worn;
    }
    FUZZ_CHECK(zero && worn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    if (size == 0) return 0;
    engine::Log::Captured().clear();
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::optional<std::string> file;
    switch (data[0] % 3) {
        case 0: file = body; break;
        case 1: file = game::SaveFormat::Encode(body, kKek); break;
        default: file = game::SaveFormat::EncodePayload(body, kKek); break;
    }
    if (!file || !engine::Files::WriteAtomic(w.path, *file)) return 0;
    const bool loaded = w.save->LoadGame();
    const World::State after = w.Get();
    CheckSound(after);
    // A file that was there and could not be applied has a copy before any save replaces it.
    if (!loaded) FUZZ_CHECK(!w.save->UnreadableCopyPath().empty());
    if (loaded) {
        // What the game writes from this state must read back as the same state.
        const std::string doc = w.save->Serialize();
        FUZZ_CHECK(!doc.empty());
        FUZZ_CHECK(engine::Files::WriteAtomic(w.path, *game::SaveFormat::Encode(doc, kKek)));
        FUZZ_CHECK(w.save->LoadGame());
        FUZZ_CHECK(w.Get() == after);
    }
    return 0;
}
