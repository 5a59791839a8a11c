#pragma once
// Analytics: the game's analytics events, each a name and parameters in the order they were
// added (an ordered JSON object of ints, strings and bools).
//
//   Analytics::ReportEvent("level_start", {{"level_number", 3}, {"level_name", "Level 3"}});
//   Analytics::SendEventsBuffer();   // make what was reported durable now
//
// The events go to a backend. Without one installed, the outbox stands in: it appends each event
// as one JSON line to `analytics.jsonl` in the data directory,
//
//   {"name":"level_start","params":{"level_number":3,...},"game_time":12.5,"wall_time":"2026-12-24T21:14:40.123Z"}
//
// Invariants of the outbox:
// - It never stalls a frame: ReportEvent and SendEventsBuffer only queue; one writer thread
//   appends the lines and, for SendEventsBuffer, fsyncs the file.
// - It never throws and never brings the game down. When the file cannot be opened or written
//   (disk full, directory gone, read-only) the event is dropped, a partial line is cut off
//   again so the file stays one event a line, and the fault is logged once per run on the main
//   thread. Writing resumes by itself when the disk recovers. More than MaxQueued events
//   waiting behind a stuck disk are dropped the same way.
// - No event is lost on a normal quit: Shutdown (the front ends call it after the scene's quit)
//   writes everything queued, fsyncs and joins the writer. Events after Shutdown start it again.
// - The file follows the data directory: an event reported after the directory changes goes to
//   the new one.
// - Only a regular file is written: a FIFO, device or socket at the name is refused without
//   blocking (as an unwritable file: events dropped, one error line), so it can never hang the
//   writer or the quit that waits for it.
// - It stays one event a line across crashes: when the writer opens the file it first cuts off a
//   half-written last line (a process killed in the middle of a write), back to the last newline,
//   so the next event does not get glued onto it.
// - It does not grow for ever: before a line would take the file past RotateBytes, the file is
//   set aside as analytics.1.jsonl (the one before that becomes analytics.2.jsonl, and so on up
//   to KeptRotations; the oldest is dropped) and a new one is started. When it cannot be set
//   aside the event is dropped as for an unwritable file, so the file still never passes the cap.
//
// Sent() keeps this run's reported events, in order, for the state dump and tests.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/RunContext.h"

namespace engine {

struct AnalyticsEvent {
    std::string Name;
    nlohmann::ordered_json Params = nlohmann::ordered_json::object();
    double GameTime = 0;
    std::string WallTime;  // UTC, ISO 8601 with milliseconds
};

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    // Either may throw; the caller decides what a failed report means.
    virtual void ReportEvent(const AnalyticsEvent& e) = 0;
    virtual void SendEventsBuffer() = 0;
};

class Analytics {
public:
    static constexpr const char* OutboxFileName = "analytics.jsonl";
    static constexpr size_t MaxQueued = 4096;
    // About seven hours of play per file; with the files set aside, the outbox keeps a day or
    // more of events in at most 4 MB.
    static constexpr size_t RotateBytes = 1 << 20;
    static constexpr int KeptRotations = 3;
    // The name of the n-th file set aside (1: the newest): "analytics.<n>.jsonl".
    static std::string RotatedFileName(int n);

    // Reports the event to the backend (what a backend throws is passed on; the outbox throws
    // nothing) and, if that returned, keeps it in Sent().
    static void ReportEvent(const std::string& name, const nlohmann::ordered_json& params);
    static void SendEventsBuffer();

    // The outbox writes all it holds, fsyncs and stops its writer thread.
    static void Shutdown();
    // Tests: waits until the outbox has written everything queued so far (no fsync).
    static void WaitWritten();
    // For a front end that has no threads (the browser page): from the next event on, the main
    // thread appends the queued lines itself at each send-now and at Shutdown, and nothing in
    // between. The outbox switches to this by itself when a writer thread cannot be started.
    // Reset goes back to the writer thread.
    static void WriteWithoutThread();
    // Tests: while held, the writer takes nothing from the queue, as if stuck on a hung disk.
    // Shutdown and Reset end the hold.
    static void HoldWriter(bool hold);

    static std::string OutboxPath();
    // Events the outbox could not write this run.
    static size_t DroppedEvents();
    static const std::vector<AnalyticsEvent>& Sent();

    // Null puts the outbox back.
    static void SetBackend(AnalyticsBackend* backend) { Run().Analytics.Backend = backend; }
    // Shuts the outbox down and forgets the run: nothing sent, nothing dropped, the outbox as
    // backend, the failure report re-armed.
    static void Reset();

    // One outbox line for an event (no newline); invalid UTF-8 in a string is replaced, never
    // thrown about.
    static std::string Line(const AnalyticsEvent& e);

private:
};

}  // namespace engine
