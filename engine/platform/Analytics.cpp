#include "engine/platform/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {

// The run's record is for the dump and tests; a cap keeps a very long session's memory flat.
constexpr size_t MaxRecorded = 10000;

std::string WallClockNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms < 0 ? 0 : ms);
    return buf;
}

// The outbox: a queue filled by the main thread and one writer thread that appends and fsyncs.
// The main thread only ever holds the lock to push or to read a flag.
//
// Where no thread can be had (the browser page has none; a process out of them), the outbox
// writes inline instead: the main thread keeps the lines queued and appends them at each
// send-now (every start-up step and level event asks for one) and at the quit, so nothing is
// dropped and a frame between two sends still never touches the disk.
class Outbox final : public AnalyticsBackend {
public:
    // At process exit (a front end that never called Shutdown): still drain and sync, but say
    // nothing, as the log may already be gone.
    ~Outbox() override { Stop(false); }

    void ReportEvent(const AnalyticsEvent& e) override {
        Push(Item{Files::PathIn(Analytics::OutboxFileName), Analytics::Line(e) + "\n", false});
        ReportFailure();
    }
    void SendEventsBuffer() override {
        Push(Item{Files::PathIn(Analytics::OutboxFileName), {}, true});
        ReportFailure();
    }

    void Stop(bool report = true) {
        if (m_Inline) {
            m_Held = false;
            WriteInline();
            CloseFile();
            if (report) ReportFailure();
            return;
        }
        {
            std::lock_guard l(m_Mutex);
            m_Held = false;
            if (!m_Thread.joinable()) return;
            m_Stop = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
        std::lock_guard l(m_Mutex);
        m_Stop = false;
        if (report) ReportFailureLocked();
    }

    void WaitWritten() {
        if (m_Inline) {
            WriteInline();
            ReportFailure();
            return;
        }
        std::unique_lock l(m_Mutex);
        m_Idle.wait(l, [&] { return m_Queue.empty() && !m_Busy; });
        ReportFailureLocked();
    }

    size_t Dropped() const { return m_Dropped.load(); }

    // Front ends without threads (and tests): write inline from the next event on.
    void Inline() {
        Stop();
        m_Inline = true;
    }

    void Hold(bool hold) {
        {
            std::lock_guard l(m_Mutex);
            m_Held = hold;
        }
        m_Wake.notify_one();
    }

    void Forget() {
        Stop();
        std::lock_guard l(m_Mutex);
        m_Inline = false;
        m_Dropped = 0;
        m_Failed = false;
        m_Reported = false;
        m_Why.clear();
    }

private:
    struct Item {
        std::string Path;
        std::string Line;  // empty for a flush
        bool Flush = false;
    };

    void Push(Item item) {
        if (m_Inline) {
            PushInline(std::move(item));
            return;
        }
        {
            std::lock_guard l(m_Mutex);
            if (item.Flush) {
                // A flush behind a flush adds nothing.
                if (!m_Queue.empty() && m_Queue.back().Flush) return;
            } else if (QueuedLines() >= Analytics::MaxQueued) {
                ++m_Dropped;
                NoteFailureLocked("the writer is " + std::to_string(Analytics::MaxQueued) + " events behind");
                return;
            }
            const bool line = !item.Flush;
            if (line) ++m_QueuedLines;
            m_Queue.push_back(std::move(item));
            if (!m_Thread.joinable()) {
                try {
                    m_Thread = std::thread([this] { Run(); });
                } catch (const std::system_error&) {
                    // No thread to be had: the main thread writes from now on, at each send.
                    m_Inline = true;
                }
            }
        }
        if (m_Inline) {
            WriteInlineIfFlushed();
            return;
        }
        m_Wake.notify_one();
    }

    // Inline mode (main thread only): the queue waits for the next send-now.
    void PushInline(Item item) {
        {
            std::lock_guard l(m_Mutex);
            if (item.Flush) {
                if (!m_Queue.empty() && m_Queue.back().Flush) return;
            } else if (QueuedLines() >= Analytics::MaxQueued) {
                // A page that never sends: write what is there rather than drop the rest.
                m_Queue.push_back(Item{item.Path, {}, true});
            }
            if (!item.Flush) ++m_QueuedLines;
            m_Queue.push_back(std::move(item));
        }
        WriteInlineIfFlushed();
    }

    void WriteInlineIfFlushed() {
        bool flush = false;
        {
            std::lock_guard l(m_Mutex);
            for (const Item& it : m_Queue) flush = flush || it.Flush;
        }
        if (flush) WriteInline();
    }

    // Appends everything queued and syncs, on the calling thread; nothing when held (tests).
    void WriteInline() {
        std::deque<Item> batch;
        {
            std::lock_guard l(m_Mutex);
            if (m_Held) return;
            batch.swap(m_Queue);
            m_QueuedLines = 0;
        }
        if (batch.empty()) return;
        for (const Item& it : batch)
            if (!it.Flush) Process(it);
        Sync();
        // The page keeps its files in memory; this tells it to copy them to lasting storage.
        Files::NotifyChanged();
    }

    void CloseFile() {
        if (m_Fd < 0) return;
        Sync();
        close(m_Fd);
        m_Fd = -1;
        m_OpenPath.clear();
    }

    size_t QueuedLines() const { return m_QueuedLines; }

    void Run() {
        std::unique_lock l(m_Mutex);
        for (;;) {
            m_Wake.wait(l, [&] { return m_Stop || (!m_Queue.empty() && !m_Held); });
            if (m_Queue.empty()) break;  // stopping, and everything is written
            std::deque<Item> batch;
            batch.swap(m_Queue);
            m_QueuedLines = 0;
            m_Busy = true;
            l.unlock();
            // One fsync covers every line before it, so a batch asking for several needs one,
            // after its last line.
            bool sync = false;
            for (const Item& it : batch) {
                if (it.Flush) sync = true;
                else Process(it);
            }
            if (sync) Sync();
            l.lock();
            m_Busy = false;
            m_Idle.notify_all();
        }
        l.unlock();
        // A normal quit ends here: make everything written durable, then let go of the file.
        CloseFile();
        l.lock();
        m_Idle.notify_all();
    }

    // Writer thread only from here to NoteFailure.
    bool Open(const std::string& path) {
        if (m_Fd >= 0 && m_OpenPath == path) return true;
        if (m_Fd >= 0) {
            fsync(m_Fd);
            close(m_Fd);
            m_Fd = -1;
            m_OpenPath.clear();
        }
        const auto slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) Files::EnsureWritableDirectory(path.substr(0, slash));
        const bool existed = ::access(path.c_str(), F_OK) == 0;
        // Regular files only: an append-open of a FIFO would wait for a reader for ever, and
        // Shutdown (every quit) waits for this thread.
        std::string why;
        const int fd = Files::OpenAppend(path, &why);
        if (fd < 0) {
            NoteFailure("cannot open " + path + ": " + why);
            return false;
        }
        if (!existed && slash != std::string::npos) {
            // A new file's name is durable only once its directory is synced too.
            Files::SyncDirectory(DirectoryOf(path));
        }
        m_Fd = fd;
        m_OpenPath = path;
        CutHalfWrittenLine(path);
        return true;
    }

    static std::string DirectoryOf(const std::string& path) {
        const auto slash = path.rfind('/');
        if (slash == std::string::npos) return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    // A process killed in the middle of a line (or a write whose fragment could not be cut off)
    // leaves the file ending without a newline; the next line appended would be glued onto the
    // fragment, spoiling both. Cut back to just after the last newline. Every line the game
    // writes is far shorter than RotateBytes, so the search looks no further back than that; a
    // file with no newline in that stretch is no outbox of ours and is set aside whole by the
    // rotation before anything is appended (it is larger than RotateBytes).
    void CutHalfWrittenLine(const std::string& path) {
        struct stat st{};
        if (fstat(m_Fd, &st) != 0 || st.st_size <= 0) return;
        // The append descriptor cannot be read: a second one, checked to be the same file.
        const int rd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (rd < 0) return;
        struct stat rs{};
        if (fstat(rd, &rs) != 0 || rs.st_dev != st.st_dev || rs.st_ino != st.st_ino) {
            close(rd);
            return;
        }
        const off_t size = st.st_size;
        const off_t floor = size > static_cast<off_t>(Analytics::RotateBytes) ? size - static_cast<off_t>(Analytics::RotateBytes) : 0;
        off_t keep = -1;  // bytes to keep; -1: none found yet
        char buf[4096];
        for (off_t end = size; end > floor && keep < 0;) {
            const off_t start = std::max(floor, end - static_cast<off_t>(sizeof buf));
            const ssize_t n = ::pread(rd, buf, static_cast<size_t>(end - start), start);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = n; i-- > 0;) {
                if (buf[i] == '\n') {
                    keep = start + i + 1;
                    break;
                }
            }
            end = start;
        }
        close(rd);
        if (keep < 0 && floor == 0) keep = 0;  // the whole file is one unfinished line
        if (keep < 0 || keep == size) return;
        if (ftruncate(m_Fd, keep) != 0) NoteFailure("cannot cut a half-written line off " + path + ": " + std::strerror(errno));
    }

    // Sets the full file aside: analytics.jsonl becomes analytics.1.jsonl, each older one moves
    // one up, the oldest kept is replaced. Only the last rename matters for the cap; a failure of
    // an older one (a name missing, which is usual, or something in the way) just keeps fewer.
    bool Rotate(const std::string& path) {
        if (m_Fd >= 0) {
            fsync(m_Fd);  // what is set aside is as durable as what stays
            close(m_Fd);
            m_Fd = -1;
            m_OpenPath.clear();
        }
        const std::string dir = DirectoryOf(path);
        const auto rotated = [&](int n) { return dir + "/" + Analytics::RotatedFileName(n); };
        for (int n = Analytics::KeptRotations; n > 1; --n) ::rename(rotated(n - 1).c_str(), rotated(n).c_str());
        if (::rename(path.c_str(), rotated(1).c_str()) != 0) {
            NoteFailure("cannot set the full " + path + " aside as " + rotated(1) + ": " + std::strerror(errno));
            return false;
        }
        Files::SyncDirectory(dir);
        return Open(path);
    }

    void Sync() {
        if (m_Fd >= 0 && fsync(m_Fd) != 0) NoteFailure("cannot sync " + m_OpenPath + ": " + std::strerror(errno));
    }

    void Process(const Item& it) {
        if (!Open(it.Path)) {
            ++m_Dropped;
            return;
        }
        struct stat st{};
        off_t before = fstat(m_Fd, &st) == 0 ? st.st_size : -1;
        if (before > 0 && static_cast<size_t>(before) + it.Line.size() > Analytics::RotateBytes) {
            if (!Rotate(it.Path)) {
                ++m_Dropped;
                return;
            }
            before = fstat(m_Fd, &st) == 0 ? st.st_size : -1;
        }
        size_t done = 0;
        while (done < it.Line.size()) {
            const ssize_t n = ::write(m_Fd, it.Line.data() + done, it.Line.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            const int err = n < 0 ? errno : ENOSPC;
            // Cut a half-written line off again, so a reader never meets a broken one.
            if (done > 0 && before >= 0 && ftruncate(m_Fd, before) != 0) {
                // Nothing more to do: the next line starts after the fragment.
            }
            ++m_Dropped;
            NoteFailure("cannot write " + it.Path + ": " + std::strerror(err));
            // Reopen next time: the file may have been removed or the disk remounted.
            close(m_Fd);
            m_Fd = -1;
            m_OpenPath.clear();
            return;
        }
    }

    void NoteFailure(const std::string& why) {
        std::lock_guard l(m_Mutex);
        NoteFailureLocked(why);
    }
    void NoteFailureLocked(const std::string& why) {
        if (!m_Failed) m_Why = why;
        m_Failed = true;
    }

    // Main thread: the Log is not thread safe, so the writer leaves the message here.
    void ReportFailure() {
        std::lock_guard l(m_Mutex);
        ReportFailureLocked();
    }
    void ReportFailureLocked() {
        if (!m_Failed || m_Reported) return;
        m_Reported = true;
        Log::Error("Analytics outbox: ", m_Why, "; events are dropped while this lasts");
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Idle;
    std::deque<Item> m_Queue;
    size_t m_QueuedLines = 0;
    bool m_Stop = false;
    bool m_Busy = false;
    bool m_Held = false;  // tests: the writer stands still
    bool m_Inline = false;  // no writer thread: the main thread writes at each send
    bool m_Failed = false;
    bool m_Reported = false;
    std::string m_Why;
    std::thread m_Thread;
    std::atomic<size_t> m_Dropped{0};
    // Writer thread only (the main thread in inline mode).
    int m_Fd = -1;
    std::string m_OpenPath;
};

Outbox& TheOutbox() {
    static Outbox outbox;
    return outbox;
}

std::vector<AnalyticsEvent>& Record() { return Run().Analytics.Sent; }

}  // namespace

std::string Analytics::Line(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;
    j["name"] = e.Name;
    j["params"] = e.Params.is_null() ? nlohmann::ordered_json::object() : e.Params;
    j["game_time"] = e.GameTime;
    j["wall_time"] = e.WallTime;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Analytics::ReportEvent(const std::string& name, const nlohmann::ordered_json& params) {
    AnalyticsEvent e;
    e.Name = name;
    if (params.is_object()) e.Params = params;
    e.GameTime = Time::Now();
    e.WallTime = WallClockNow();
    if (Run().Analytics.Backend) Run().Analytics.Backend->ReportEvent(e);
    else TheOutbox().ReportEvent(e);
    auto& r = Record();
    if (r.size() < MaxRecorded) r.push_back(std::move(e));
}

void Analytics::SendEventsBuffer() {
    if (Run().Analytics.Backend) Run().Analytics.Backend->SendEventsBuffer();
    else TheOutbox().SendEventsBuffer();
}

void Analytics::Shutdown() { TheOutbox().Stop(); }
void Analytics::WaitWritten() { TheOutbox().WaitWritten(); }
void Analytics::HoldWriter(bool hold) { TheOutbox().Hold(hold); }
void Analytics::WriteWithoutThread() { TheOutbox().Inline(); }
std::string Analytics::RotatedFileName(int n) { return "analytics." + std::to_string(n) + ".jsonl"; }
std::string Analytics::OutboxPath() { return Files::PathIn(OutboxFileName); }
size_t Analytics::DroppedEvents() { return TheOutbox().Dropped(); }
const std::vector<AnalyticsEvent>& Analytics::Sent() { return Record(); }

void Analytics::Reset() {
    TheOutbox().Forget();
    Run().Analytics = {};
}

}  // namespace engine
