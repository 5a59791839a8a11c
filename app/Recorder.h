#pragma once
// Recorder: the game being played as a replayable script, kept in memory. The seed, the screen
// and the data directory's files as the game found them (the save and the preferences; empty
// ones are left out, a file line always carries contents), then per frame its input events and
// its time step. Text() closes it with a quit where the replay is to stop.
//
// Made before the scene loads, so the files are those the game starts from. It never grows
// past `limit` bytes (the size a replay accepts): the first line that would not fit stops it at
// the start of its frame, with one warning, and the recording then keeps the whole frames
// before, which replay to where the game was then. Stop() does the same on purpose (a demo
// taking over the screen: what follows is not the person's game).
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/platform/Files.h"

namespace engine { struct ScriptEvent; }

namespace app {

class Recorder {
public:
    static constexpr size_t kMaxFileBytes = 1 << 20;  // per recorded file of the data directory

    Recorder(uint64_t seed, glm::ivec2 screen, size_t limit = engine::Files::kScriptLimit);

    // An event of the frame that runs next (its Frame says which), or that frame's time step.
    void Add(const engine::ScriptEvent& e);
    void Step(long long frame, float dt);
    // No more frames are recorded; the frame under way (not stepped yet) is left out.
    void Stop();

    // Whether it still records; false once stopped, or when even the start did not fit.
    bool Recording() const { return !m_Stopped; }
    // False when not even the seed, screen and files fit in the limit: there is nothing to replay.
    bool Usable() const { return m_Usable; }
    // The recording with its quit line: at `frames` (the frames run so far), or where it stopped.
    std::string Text(long long frames) const;
    // The frames stepped so far (where a recording taken now quits).
    long long Frames() const { return m_NextFrame; }
    // The frame at which Text(frames) quits.
    long long EndFrame(long long frames) const { return m_Stopped ? m_NextFrame : frames; }

    // The name a saved replay gets: buzzcut-YYYYMMDD-HHMMSS.rec, in local time.
    static std::string FileName(std::time_t when);

private:
    void Append(const std::string& line);

    static constexpr size_t kQuitReserve = 32;  // room kept for the quit line
    size_t m_Limit;
    std::string m_Text;
    size_t m_FrameStart = 0;   // where the lines of the frame under way begin
    long long m_NextFrame = 0; // the first frame not stepped yet
    bool m_Stopped = false, m_Usable = true;
};

}  // namespace app
