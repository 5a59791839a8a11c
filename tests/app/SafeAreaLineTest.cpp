// A recording's safe-area lines: the page writes them when the screen's insets change, and a
// replay reads them back to the same four values; anything but four finite insets from 0 to a
// screen's largest side is a damaged line.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputScript.h"

namespace engine {
namespace {

TEST(SafeAreaLine, FormatsAndParsesBackExactly) {
    ScriptEvent e;
    e.Frame = 7;
    e.Type = ScriptEvent::Kind::SafeArea;
    e.Insets = {60.0f, 68.25f, 0.1f, 96.0f};
    const std::string line = InputScript::Format(e);
    std::string error;
    auto s = InputScript::Parse(line + "\n", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->EventsAt(7).size(), 1u);
    EXPECT_EQ(s->EventsAt(7)[0].Type, ScriptEvent::Kind::SafeArea);
    EXPECT_EQ(s->EventsAt(7)[0].Insets, e.Insets) << line;
    EXPECT_EQ(s->LastFrame(), 7);
}

TEST(SafeAreaLine, DamagedLinesAreRefused) {
    for (const char* bad : {"3 safe-area", "3 safe-area 1 2 3", "3 safe-area 1 2 3 nan", "3 safe-area 1 2 3 inf",
                            "3 safe-area -1 0 0 0", "3 safe-area 0 0 0 16385", "3 safe-area 1 2 3 4 5",
                            "3 safe-area a b c d"}) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(std::string(bad) + "\n", error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(InputScript::Parse("3 safe-area 0 0 0 16384\n", error)) << error;
}

}  // namespace
}  // namespace engine
