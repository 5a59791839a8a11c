#pragma once
// AnimatorController: the shared description of a state machine, set up once by content and
// used by every Animator that plays it (all skins of a character share one).
//   layers of named states (each: the clip it shows, length in seconds, loop or play once),
//   bool parameters with their starting values,
//   transitions per layer: from a state (or from any state when From is empty) to another,
//   taken when a bool parameter has the wanted value. A panel's "Show" parameter driving its
//   "Shown"/"Hidden" states is the typical use.
// A layer starts in DefaultState, or in its first state when that is empty.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string Name;
    std::string Clip;  // the clip's name; empty means a clip named as the state
    float Length = 1;  // seconds of one pass, also when no clip is bound
    bool Loop = true;
    float Speed = 1;
};

struct AnimatorTransition {
    std::string From;  // empty: from any state other than To
    std::string To;
    std::string Parameter;
    bool When = true;
    float Duration = 0.15f;  // cross-fade
};

struct AnimatorLayer {
    std::string Name;
    std::vector<AnimatorState> States;
    std::string DefaultState;
    std::vector<AnimatorTransition> Transitions;
    // Layers above the first are blended over the ones below with this weight, on the bones
    // their clips animate only.
    float Weight = 1;
};

struct AnimatorParameter {
    std::string Name;
    bool Default = false;
};

struct AnimatorController {
    std::string Name;
    std::vector<AnimatorLayer> Layers;
    std::vector<AnimatorParameter> Parameters;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace engine
