#pragma once
// IPlayer: what every fighter (the person's and each bot) offers the rest of the game.
// Components on a fighter find it on their own object with GetComponent<IPlayer>(); the
// implementers are components, so a Ref<IPlayer> tests as none once the fighter is destroyed.
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"

namespace game {

class Grower;
class SlicedObject;

class IPlayer {
public:
    virtual ~IPlayer() = default;
    // Raised with the fighter when its body is cut.
    virtual engine::Event<IPlayer*>& Dead() = 0;
    // The crown object, shown while the fighter leads.
    virtual engine::SceneObject* Crown() const = 0;
    virtual Grower* GetGrower() const = 0;
    virtual bool IsPlayer() const = 0;
    virtual SlicedObject* Sliced() const = 0;
    // Set when the fighter drops off the arena edge; a falling fighter takes no more control.
    virtual bool Falling() const = 0;
    virtual void SetFalling(bool falling) = 0;
};

}  // namespace game
