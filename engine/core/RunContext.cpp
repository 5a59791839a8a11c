#include "engine/core/RunContext.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Social.h"

namespace engine {

RunContext::RunContext() = default;
RunContext::~RunContext() = default;
RunContext::RunContext(RunContext&&) noexcept = default;
RunContext& RunContext::operator=(RunContext&&) noexcept = default;

namespace {
bool AnyObjectLives(const detail::SlotTable& t) {
    return std::any_of(t.Slots.begin(), t.Slots.end(), [](const detail::Slot& s) { return s.Ptr != nullptr; });
}
}  // namespace

// What a fresh program starts with is the context's defaults, the run's settings included (a
// 1080x1920 screen, headless until a window says otherwise, the default seed): a front end sets
// its own after this. Only the two steps below go beyond replacing the context.
void RunContext::Fresh() {
    RunContext& current = Run();
    RunContext fresh;
    // 1. An object still alive (a scene kept across the reset, a program's static) keeps its slot,
    // and every Ref to it its generation, so the scene graph's part goes over to the new run as
    // it is rather than being dealt a second time. With nothing alive it starts afresh.
    if (AnyObjectLives(current.Objects.Slots)) fresh.Objects = std::move(current.Objects);
    current = std::move(fresh);
    // 2. The analytics outbox's writer is the process's, not a run's: what the last run queued is
    // written to the files each line names, and the writer stops (a failure to write is reported
    // to the new run's log, and a page's change listener is the new run's to set). The next run
    // starts it again on its first event. Every front end writes its events out at the end of a
    // run (EndRun), so at a reset there is normally nothing left to write.
    Analytics::Reset();
    // A scene kept across the reset drops the social requests it has pending, as the social
    // layer of a fresh program has none.
    Social::Reset();
}

}  // namespace engine
