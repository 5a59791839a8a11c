#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

#include "engine/core/RunContext.h"

namespace engine {
namespace {
// Lines may come from workers (a scene built while the window opens, analytics, icons).
std::mutex g_Lock;
}  // namespace

std::vector<std::string>& Log::Captured() { return Run().Log.Captured; }

void Log::Write(Level level, const std::string& line) {
    const char* tag = level == Level::Error ? "E" : level == Level::Warning ? "W" : "I";
    std::string full = std::string(tag) + ": " + line;
    std::lock_guard lock(g_Lock);
    auto& c = Captured();
    if (c.size() > 10000) c.erase(c.begin(), c.begin() + 5000);  // bounded for long runs
    c.push_back(full);
    if (!Run().Log.Quiet) std::fprintf(stderr, "%s\n", full.c_str());
}

void Log::SetQuiet(bool quiet) { Run().Log.Quiet = quiet; }
void Log::ResetOnce() {
    std::lock_guard lock(g_Lock);
    Run().Log.OnceKeys.clear();
}
bool Log::FirstTime(const std::string& key) {
    std::lock_guard lock(g_Lock);
    return Run().Log.OnceKeys.insert(key).second;
}

}  // namespace engine
