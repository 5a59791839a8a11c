#pragma once
// The fighter's animation clips as keyframes for MakeFighterSkeleton: "Idle" (breathing and a
// slight sway, 2 s), "Run" (arm and leg swing with a bob, 0.66 s), "Dancing" (arms up, hips
// swaying, a bounce on every beat, 2 s). All loop. Each is sampled from smooth periodic curves,
// so keys are dense enough for straight slerp between them and the last key repeats the first.
#include "content/art/ArtTypes.h"

#include <vector>

namespace content {

ClipData MakeIdleClip();
ClipData MakeRunClip();
ClipData MakeDancingClip();
// The three above, in that order.
std::vector<ClipData> MakeFighterClips();

}  // namespace content
