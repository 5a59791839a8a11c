#pragma once
// Shared by the fuzz targets: a check that stops the run (libFuzzer then saves the input), and a
// scratch data directory of the process's own, in memory where the machine has /dev/shm so that
// the millions of file writes cost little.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzz {

inline std::string ScratchDirectory(const char* name) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto dir = base / ("buzzcut-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    // Removed at exit, also when a check aborts the run is over anyway.
    static std::string keep;
    keep = dir.string();
    std::atexit([] { std::error_code e; std::filesystem::remove_all(keep, e); });
    return dir.string();
}

}  // namespace fuzz
