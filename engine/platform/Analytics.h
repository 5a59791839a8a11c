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
//
// Sent() keeps this run's reported events, in order, for the state dump and tests.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

    // Reports the event to the backend (what a backend throws is passed on; the outbox throws
    // nothing) and, if that returned, keeps it in Sent().
    static void ReportEvent(const std::string& name, const nlohmann::ordered_json& params);
    static void SendEventsBuffer();

    // The outbox writes all it holds, fsyncs and stops its writer thread.
    static void Shutdown();
    // Tests: waits until the outbox has written everything queued so far (no fsync).
    static void WaitWritten();

    static std::string OutboxPath();
    // Events the outbox could not write this run.
    static size_t DroppedEvents();
    static const std::vector<AnalyticsEvent>& Sent();

    // Null puts the outbox back.
    static void SetBackend(AnalyticsBackend* backend) { s_Backend = backend; }
    // Shuts the outbox down and forgets the run: nothing sent, nothing dropped, the outbox as
    // backend, the failure report re-armed.
    static void Reset();

    // One outbox line for an event (no newline); invalid UTF-8 in a string is replaced, never
    // thrown about.
    static std::string Line(const AnalyticsEvent& e);

private:
    static inline AnalyticsBackend* s_Backend = nullptr;
};

}  // namespace engine
