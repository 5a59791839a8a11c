#pragma once
// Log: one line a message to stderr, and to a capture buffer that tests can read.
#include <sstream>
#include <string>
#include <vector>

namespace engine {

class Log {
public:
    enum class Level { Info, Warning, Error };
    template <class... A> static void Info(const A&... a) { Write(Level::Info, Join(a...)); }
    template <class... A> static void Warning(const A&... a) { Write(Level::Warning, Join(a...)); }
    template <class... A> static void Error(const A&... a) { Write(Level::Error, Join(a...)); }
    // Logs an error the first time a key is seen, for faults that would otherwise repeat every frame.
    template <class... A> static void ErrorOnce(const std::string& key, const A&... a) {
        if (FirstTime(key)) Write(Level::Error, Join(a...));
    }
    static void Write(Level level, const std::string& line);
    static std::vector<std::string>& Captured();  // every line written, "E: text" style
    static void SetQuiet(bool quiet);             // keep capturing, print nothing (tests)
    static void ResetOnce();

private:
    static bool FirstTime(const std::string& key);
    template <class... A> static std::string Join(const A&... a) {
        std::ostringstream s;
        (s << ... << a);
        return s.str();
    }
};

}  // namespace engine
