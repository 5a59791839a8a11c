#pragma once
// Social: the social network layer the game reports app activations to. No network service
// stands behind it; it keeps the shape such a layer has, so the game's code around it is the
// code that would run against one:
//
//   if (Social::IsInitialized()) Social::ActivateApp();
//   else Social::Init([] { Social::ActivateApp(); ... });
//
// Invariants:
// - Init never completes inside the call. Its callback runs on the main thread at the end of a
//   later frame of the current scene (InitFrames() frames after the request, at least one), and
//   only then does IsInitialized() turn true. Every Init call gets its own callback, so two
//   requests made while one is pending complete twice.
// - Callbacks belong to the scene that was current at the request: a scene that goes away takes
//   its pending callbacks with it, uncalled. With no scene, Init never completes.
// - Being initialised lasts for the process (until Reset), as it does for a platform SDK.
// - ActivateApp only counts activations (Activations()), for the state dump and tests.
#include <functional>

#include "engine/core/RunContext.h"

namespace engine {

class Social {
public:
    static bool IsInitialized() { return Run().Social.Initialized; }
    static void Init(std::function<void()> onInitComplete);
    static void ActivateApp() { ++Run().Social.Activations; }

    static int Activations() { return Run().Social.Activations; }
    static int InitRequests() { return Run().Social.InitRequests; }
    // Pending requests of the current scene.
    static int PendingInits();

    // Frames from a request to its completion; 0 or less: requests never complete (a network
    // that never answers).
    static int InitFrames() { return Run().Social.InitFrames; }
    static void SetInitFrames(int frames) { Run().Social.InitFrames = frames; }

    // Not initialised, nothing counted, one frame to complete; pending requests are dropped.
    static void Reset();

private:
    friend class SocialDispatcher;
    static void Complete(const std::function<void()>& callback);

};

class Scene;
// Gives the scene the dispatcher that answers its Init requests after its destruction phase
// (one of the engine's systems, added by DefaultSystems).
void AddSocialDispatcher(Scene& scene);

}  // namespace engine
