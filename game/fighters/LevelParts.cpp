#include "game/fighters/LevelParts.h"

#include "game/core/ArenaColorController.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/core/Saturating.h"
#include "game/core/Vector3Extensions.h"
#include "game/fighters/CameraFollower.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/fighters/ScoreController.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "game/slicing/PropsSpawner.h"

namespace game {

void LevelParts::SetupRootAndPlayer(LevelsSystem& levels) {
    // Measured once; later set-ups reuse it wherever the camera has followed the player since.
    // A camera exactly at the spawn point gives zero, which is then measured again next time.
    if (Vector3Extensions::Approximately(levels.m_StartCameraOffset, glm::vec3(0)))
        levels.m_StartCameraOffset = levels.m_Camera->GetTransform().Position() - levels.m_SpawnPoint->Position();

    // The old root goes at the end of this frame; until then both exist side by side.
    if (auto* old = levels.m_GlobalRoot.Get()) engine::Destroy(old->GetSceneObject());

    engine::SceneObject& root = engine::Instantiate(levels.m_GlobalRootPrefab->GetSceneObject(), glm::vec3(0), glm::quat(1, 0, 0, 0));
    levels.m_GlobalRoot = &root.GetTransform();

    Player& player = engine::Instantiate(*levels.m_Prefab, levels.m_SpawnPoint->Position(), levels.m_SpawnPoint->Rotation(), &root.GetTransform());
    levels.m_PlayerInstance = &player;

    // The player wears the shop's chosen skin itself; the index passed here is not used by it.
    player.Init(levels.m_Joystick, ShopData::Instance()->PlayerSkin(), levels.m_SawTutorial);
    levels.m_Camera->Init(player.GetGrower(), levels.m_StartCameraOffset);
}

void LevelParts::SetupParts() {
    EnemySpawner::Instance()->SetupEnemies();
    PropsSpawner::Instance()->SetupProps();
    ArenaColorController::Instance()->SetupArena();
    ScoreController::Instance()->Subscribe();
}

bool LevelParts::PlayerLost() const {
    // Cut: its body switches it off; falling: the border cuts it half a second later. A level
    // set up with no player has none to lose.
    const Player* player = LevelsSystem::Instance()->PlayerInstance();
    return player && (!player->GetSceneObject().ActiveInHierarchy() || player->Falling());
}

void LevelParts::SaveAndReward() {
    // Saved before the reward: the file holds the new level and the balance without the reward,
    // which reach it with the next save.
    SaveSystem::Instance()->SaveGame();
    CoinsSystem* coins = CoinsSystem::Instance();
    coins->Coins(SaturatingAdd(coins->Coins(), GameController::LevelReward, 0, CoinsSystem::MaxCoins));  // a huge balance stops at the top
    GameLog::Record("Coins", std::to_string(coins->Coins()));  // the balance, for the dump
}

}  // namespace game
