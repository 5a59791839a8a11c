#pragma once
// PlayerUI: the on-screen marker of one bot. While the bot is inside the marker area the marker
// floats above it, higher for bigger bots (160 units plus 40 a level); outside it the marker
// sticks to the nearest edge, 10 units inside, with no height offset, and shows its edge
// indicator. The axes are clamped apart, so a marker can sit in a corner.
//
// A marker is idle in PlayerUIPool (inactive) or follows one bot (active). It goes back to the
// pool when its bot dies or the level is passed or failed, or when a set-up takes its bot away
// (EnemySpawner gives those back); an idle marker ignores level ends.
// It is placed in the physics step, and only while active.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Camera;
class RectTransform;
class Renderer;
}  // namespace engine

namespace game {

class IPlayer;

class PlayerUI : public engine::ComponentT<PlayerUI> {
public:
    static constexpr int BaseOffset = 160;
    static constexpr int OffsetPerLevel = 40;
    static constexpr float EdgeInset = 10;

    // Configured on the template: the edge indicator, shown only while pinned to an edge.
    engine::Ref<engine::SceneObject> m_Marker;

    // Starts following `player`; `parent` is the area the marker is placed in (its local space
    // and its size), `cam` the camera the world is seen through.
    void Init(IPlayer* player, engine::RectTransform* parent, engine::Camera* cam);

    IPlayer* Player() const;
    // Stops following and goes back to the pool (as at a level's end); an idle marker ignores it.
    void Release() { Unsubscribe(); }
    engine::Renderer* Target() const;

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    // The height above the fighter, in the area's units.
    float Offset() const;
    void OnPlayerDead(IPlayer* player);
    void Unsubscribe();

    engine::Ref<engine::Camera> m_Cam;
    engine::Ref<engine::RectTransform> m_Parent;
    engine::Ref<IPlayer> m_Player;
    engine::Ref<engine::Renderer> m_Target;
};

}  // namespace game
