#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace engine {
namespace {
bool g_Quiet = false;
// Lines may come from workers (a scene built while the window opens, analytics, icons).
std::mutex g_Lock;
std::set<std::string>& OnceKeys() { static std::set<std::string> k; return k; }
}  // namespace

std::vector<std::string>& Log::Captured() {
    static std::vector<std::string> lines;
    return lines;
}

void Log::Write(Level level, const std::string& line) {
    const char* tag = level == Level::Error ? "E" : level == Level::Warning ? "W" : "I";
    std::string full = std::string(tag) + ": " + line;
    std::lock_guard lock(g_Lock);
    auto& c = Captured();
    if (c.size() > 10000) c.erase(c.begin(), c.begin() + 5000);  // bounded for long runs
    c.push_back(full);
    if (!g_Quiet) std::fprintf(stderr, "%s\n", full.c_str());
}

void Log::SetQuiet(bool quiet) { g_Quiet = quiet; }
void Log::ResetOnce() {
    std::lock_guard lock(g_Lock);
    OnceKeys().clear();
}
bool Log::FirstTime(const std::string& key) {
    std::lock_guard lock(g_Lock);
    return OnceKeys().insert(key).second;
}

}  // namespace engine
