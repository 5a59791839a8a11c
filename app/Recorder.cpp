#include "app/Recorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Crypto.h"

namespace app {

namespace {

bool IsOutboxFile(const std::string& name) {
    if (name == engine::Analytics::OutboxFileName) return true;
    for (int n = 1; n <= engine::Analytics::KeptRotations; ++n)
        if (name == engine::Analytics::RotatedFileName(n)) return true;
    return false;
}

}  // namespace

Recorder::Recorder(uint64_t seed, glm::ivec2 screen, size_t limit) : m_Limit(limit) {
    m_Text = "# buzzcut recording: replay with --replay FILE\nseed " + std::to_string(seed) + "\nscreen " +
             std::to_string(screen.x) + "x" + std::to_string(screen.y) + "\n";
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(engine::Files::DataDirectory(), ec)) {
        const std::string name = entry.path().filename().string();
        // Small plain files only: the save and the preferences, not whatever else lies there.
        // The analytics outbox is only ever appended to, never read back by the game, so a
        // replay needs none of it (and with its set-aside files it would be megabytes).
        if (IsOutboxFile(name)) continue;
        if (entry.is_regular_file(ec) && entry.file_size(ec) <= kMaxFileBytes && engine::InputScript::PlainFileName(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names)
        if (auto bytes = engine::Files::Read(engine::Files::PathIn(name), kMaxFileBytes); bytes && !bytes->empty())
            m_Text += "file " + name + " " + engine::Crypto::Base64Encode(*bytes) + "\n";
    if (m_Text.size() + kQuitReserve > m_Limit) {
        // Without every file the game started from, a replay would play another game.
        std::fprintf(stderr, "buzzcut: the game's files do not fit in a recording of %zu bytes; nothing is recorded\n", m_Limit);
        m_Text.clear();
        m_Stopped = true;
        m_Usable = false;
    }
    m_FrameStart = m_Text.size();
}

void Recorder::Append(const std::string& line) {
    if (m_Stopped) return;
    if (m_Text.size() + line.size() + kQuitReserve > m_Limit) {
        std::fprintf(stderr, "buzzcut: the recording is full (%zu bytes, as much as a replay reads) at frame %lld; "
                     "it keeps the game up to there\n", m_Limit, m_NextFrame);
        Stop();
        return;
    }
    m_Text += line;
}

void Recorder::Add(const engine::ScriptEvent& e) { Append(engine::InputScript::Format(e) + "\n"); }

void Recorder::Step(long long frame, float dt) {
    if (m_Stopped) return;
    char b[64];
    std::snprintf(b, sizeof b, "%lld dt %.9g\n", frame, static_cast<double>(dt));
    Append(b);
    if (m_Stopped) return;
    m_FrameStart = m_Text.size();
    m_NextFrame = frame + 1;
}

void Recorder::Stop() {
    if (m_Stopped) return;
    m_Stopped = true;
    m_Text.resize(m_FrameStart);
}

std::string Recorder::FileName(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char b[64];
    std::strftime(b, sizeof b, "buzzcut-%Y%m%d-%H%M%S.rec", &t);
    return b;
}

std::string Recorder::Text(long long frames) const {
    if (!m_Usable) return {};
    engine::ScriptEvent quit;
    quit.Type = engine::ScriptEvent::Kind::Quit;
    quit.Frame = EndFrame(frames);  // the replay stops here
    return m_Text + engine::InputScript::Format(quit) + "\n";
}

}  // namespace app
