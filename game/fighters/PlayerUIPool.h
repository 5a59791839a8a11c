#pragma once
// PlayerUIPool: the pool of bot markers. The enemy spawner asks it for one marker per bot it
// spawns. Its own object, and with it every marker under it, is shown from the first touch of a
// level and hidden once the level is passed or failed; markers taken for the next level's bots
// during its set-up therefore stay out of sight until that level starts (except at the first
// level, which no finished level has hidden).
#include <vector>

#include "engine/core/Ref.h"
#include "game/fighters/PlayerUI.h"
#include "game/core/ObjectPool.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace game {

class PlayerUIPool : public ObjectPool<PlayerUI, PlayerUIPool> {
public:
    // Configured in the scene: the camera and the marker area handed to every marker. The area
    // must share its local space with the pool's object, under which the markers sit.
    engine::Ref<engine::Camera> m_Cam;
    engine::Ref<engine::RectTransform> m_Rect;

    // Gives `player` a marker.
    void AddUI(IPlayer* player);
    // Takes back the markers following any of `players`.
    void RemoveUI(const std::vector<IPlayer*>& players);

protected:
    void OnAwake() override;

private:
    void Show();
    void Hide();
};

}  // namespace game
