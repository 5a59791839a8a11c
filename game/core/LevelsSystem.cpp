#include "game/core/LevelsSystem.h"

#include "game/core/Vector3Extensions.h"
#include "game/fighters/CameraFollower.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/persistence/ShopData.h"

namespace game {

void LevelsSystem::SetupLevel() {
    // Measured once; later set-ups reuse it wherever the camera has followed the player since.
    // A camera exactly at the spawn point gives zero, which is then measured again next time.
    if (Vector3Extensions::Approximately(m_StartCameraOffset, glm::vec3(0)))
        m_StartCameraOffset = m_Camera->GetTransform().Position() - m_SpawnPoint->Position();

    // The old root goes at the end of this frame; until then both exist side by side.
    if (auto* old = m_GlobalRoot.Get()) engine::Destroy(old->GetSceneObject());

    engine::SceneObject& root = engine::Instantiate(m_GlobalRootPrefab->GetSceneObject(), glm::vec3(0), glm::quat(1, 0, 0, 0));
    m_GlobalRoot = &root.GetTransform();

    Player& player = engine::Instantiate(*m_Prefab, m_SpawnPoint->Position(), m_SpawnPoint->Rotation(), &root.GetTransform());
    m_PlayerInstance = &player;

    // The player wears the shop's chosen skin itself; the index passed here is not used by it.
    player.Init(m_Joystick, ShopData::Instance()->PlayerSkin(), m_SawTutorial);
    m_Camera->Init(player.GetGrower(), m_StartCameraOffset);
}

Player* LevelsSystem::PlayerInstance() const { return m_PlayerInstance.Get(); }

std::shared_ptr<ISaveData> LevelsSystem::Serialize() {
    auto d = std::make_shared<SaveData>();
    d->CurrentLevelIndex = CurrentLevelIndex;
    d->LevelCount = LevelCount;
    return d;
}

void LevelsSystem::Deserialize(std::shared_ptr<ISaveData> saveData) {
    auto d = std::dynamic_pointer_cast<SaveData>(saveData);
    if (!d) {
        engine::Log::Error("LevelsSystem was handed a record of another service");
        return;
    }
    CurrentLevelIndex = d->CurrentLevelIndex;
    LevelCount = d->LevelCount;
}

}  // namespace game
