#pragma once
// ScoreController: registers every fighter of a level for levels and the crown.
#include "game/core/Singleton.h"

namespace game {

class ScoreController : public Singleton<ScoreController> {
public:
    void Subscribe() {}
};

}  // namespace game
