#pragma once
// A throw-away data directory for one test, with the preferences read from it and the log
// captured quietly: what the file, preferences and save tests all start from.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"

class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/buzzcut-data-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        engine::Files::SetDataDirectory(dir);
        engine::Preferences::Reload();
        engine::Log::SetQuiet(true);
        engine::Log::Captured().clear();
        engine::Log::ResetOnce();
    }
    void TearDown() override {
        engine::Files::SetDataDirectory("");
        engine::Preferences::Reload();
        engine::Log::SetQuiet(false);
        std::filesystem::remove_all(dir);
    }
    // The warnings and errors logged so far.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> w;
        for (auto& l : engine::Log::Captured())
            if (l.rfind("W: ", 0) == 0 || l.rfind("E: ", 0) == 0) w.push_back(l);
        return w;
    }
    std::string dir;
};
