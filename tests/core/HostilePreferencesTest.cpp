// Documents and preferences files made to hurt: the JSON reader's depth check must agree with the
// parser about what is inside a string (or a deep document slips past it), and whatever sits at
// preferences.json (a FIFO, a device, a huge sparse file, a document nested without end, a read
// that fails half-way) leaves the game on its defaults with the file kept aside, never replaced
// unseen, never written back larger than it was read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Preferences.h"
#include "tests/support/DataDirectoryFixture.h"
#include "tests/support/HostileFiles.h"

// Allocations of at least this many bytes fail while a FailLargeAllocations lives, as they do on
// a machine short of memory; the rest of the program allocates as usual. (GCC, seeing this file's
// delete inlined next to its new, takes the malloc/free pair under them for a mismatch.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<size_t> g_FailFrom{SIZE_MAX};
}  // namespace

void* operator new(size_t n) {
    if (n >= g_FailFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

using namespace engine;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

struct FailLargeAllocations {
    explicit FailLargeAllocations(size_t from) { g_FailFrom = from; }
    ~FailLargeAllocations() { g_FailFrom = SIZE_MAX; }
};

std::string Nested(size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// ---------------------------------------------------------------------------------------------
// The reader

TEST(JsonRead, DepthCountsBracketsOutsideStringsOnly) {
    struct Case { const char* name; std::string text; int limit; bool within; };
    const Case cases[] = {
        {"empty text", "", 0, true},
        {"a scalar has no depth", "12", 0, true},
        {"at the limit", R"({"a":[[1]]})", 3, true},
        {"one past it", R"({"a":[[[1]]]})", 3, false},
        {"siblings do not add up", R"([[1],[2],{"b":3},[[]]])", 3, true},
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1, true},
        {"an escaped quote does not end the string", R"({"a":"\"[[[["})", 1, true},
        {"an escaped backslash does: the brackets after it count", R"({"a":"\\",[[[1]]]})", 3, false},
        {"brackets in a key", R"({"[[[[":1})", 1, true},
        {"closers first cannot buy depth", "]]]]]]" + Nested(3), 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonRead::WithinDepth(c.text, c.limit), c.within) << c.name;
}

TEST(JsonRead, ParseRefusesTooDeepTooLargeAndNonJson) {
    struct Case { const char* name; std::string text; const char* why; };
    const Case cases[] = {
        {"65 levels", Nested(JsonRead::kMaxDepth + 1, "1"), "nested deeper than 64"},
        {"200,000 levels", "{\"a\":" + Nested(200000) + "}", "nested deeper than 64"},
        {"deep after a string holding a backslash", R"({"s":"\\","a":)" + Nested(100) + "}", "nested deeper"},
        {"larger than the cap", "[" + std::string(Files::kSmallDocumentLimit, ' ') + "]", "too large"},
        {"not JSON", "{\"a\":", "parse error"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(JsonRead::Parse(c.text, &why)) << c.name;
        EXPECT_THAT(why, HasSubstr(c.why)) << c.name;
    }
    const auto atLimit = JsonRead::Parse(Nested(JsonRead::kMaxDepth, "7"));
    ASSERT_TRUE(atLimit);
    EXPECT_TRUE(atLimit->is_array());
}

// Each value's text is exactly what stands in the file, whatever it holds; keys are decoded.
TEST(JsonRead, ObjectMembersAreTheValuesAsWritten) {
    const std::string text = "\xEF\xBB\xBF \n{ \"a\" : [ 1, {\"x\":\"},]\"} ] ,\"\\u0041\\\"\":\"q\\\"}\"\t,\"n\":1e15 ,"
                             "\"a\":-0.0,\"\":{}\r\n}\n";
    std::string why;
    const auto members = JsonRead::ObjectMembers(text, &why);
    ASSERT_TRUE(members) << why;
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& m : *members) got.emplace_back(m.Key, std::string(m.Text));
    EXPECT_THAT(got, ::testing::ElementsAre(std::pair<std::string, std::string>{"a", R"([ 1, {"x":"},]"} ])"},
                                            std::pair<std::string, std::string>{"A\"", R"("q\"}")"},
                                            std::pair<std::string, std::string>{"n", "1e15"},
                                            std::pair<std::string, std::string>{"a", "-0.0"},
                                            std::pair<std::string, std::string>{"", "{}"}));
    EXPECT_THAT(*JsonRead::ObjectMembers("{}"), ::testing::IsEmpty());
    for (const std::string& bad : {std::string("[1]"), std::string("{\"a\":1"), "{\"a\":" + Nested(64) + "}"}) {
        EXPECT_FALSE(JsonRead::ObjectMembers(bad, &why)) << bad.substr(0, 20);
    }
}

// ---------------------------------------------------------------------------------------------
// The preferences file

class HostilePreferencesTest : public DataDirectoryTest {
protected:
    std::string Saved() const { return Files::Read(Preferences::FilePath(), Files::kScriptLimit).value_or("<unreadable>"); }
};

// Each must load on defaults with one warning naming why, keep the very file that was there aside
// (a hard link: the FIFO, the symlink, the sparse file itself), and leave the next save free to
// write a file that reads back without a word.
TEST_F(HostilePreferencesTest, UnreadableFilesOfEveryKindAreKeptAsideOnce) {
    const std::string path = Preferences::FilePath();
    auto write = [&](const std::string& text) { return [&, text] { ASSERT_TRUE(Files::WriteAtomic(path, text)); }; };
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
        size_t failAllocationsFrom = SIZE_MAX;
    };
    std::vector<Case> cases;
    for (const auto& k : testsupport::HostileFiles())
        cases.push_back({k.Name, [&path, make = k.Make] { ASSERT_TRUE(make(path)); }, k.Why});
    cases.insert(cases.end(), {
        {"200,000 levels deep", write("{\"a\":" + Nested(200000) + "}"), "nested deeper than 64"},
        {"65 levels deep, one past the limit", write("{\"MusicActive\":0,\"a\":" + Nested(64) + "}"), "nested deeper than 64"},
        {"a read that runs out of memory", write("{\"MusicActive\":0,\"pad\":\"" + std::string(200000, 'x') + "\"}"), "bad_alloc", 100000},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Preferences::Reload();
        Log::Captured().clear();
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        int music = -1;
        {
            FailLargeAllocations fail(c.failAllocationsFrom);
            EXPECT_NO_THROW(music = Preferences::GetInt("MusicActive", 1));
        }
        EXPECT_EQ(music, 1) << "the defaults";
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_THAT(Warnings()[0], HasSubstr("unreadable"));
        EXPECT_THAT(Warnings()[0], HasSubstr(c.why));
        ASSERT_FALSE(Preferences::KeptAsidePath().empty());
        EXPECT_THAT(Files::KeptAside(path), ::testing::ElementsAre(Preferences::KeptAsidePath()));

        Preferences::SetInt("SoundsActive", 0);
        ASSERT_TRUE(Preferences::Save());
        struct stat kept {};
        ASSERT_EQ(::lstat(Preferences::KeptAsidePath().c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, before.st_ino) << "the copy is the file that was there";
        EXPECT_EQ(kept.st_mode, before.st_mode);
        EXPECT_EQ(Warnings().size(), 1u);

        Preferences::Reload();  // the next start
        EXPECT_EQ(Preferences::GetInt("SoundsActive", 1), 0);
        EXPECT_TRUE(Preferences::KeptAsidePath().empty());
        EXPECT_EQ(Warnings().size(), 1u);
        EXPECT_EQ(Files::KeptAside(path).size(), 1u);
    }
}

// What was read and not understood goes back as it was, and the file never grows by being read
// and written again: not by indentation at every level, nor at every key, nor by a number spelt
// out in full. A file in the game's own layout comes back byte for byte; values the game reads
// are the same after the round trip.
TEST_F(HostilePreferencesTest, WrittenBackNeverLargerThanRead) {
    std::string manyKeys = "{", manyInts = "{";
    for (int i = 0; i < 30000; ++i) {
        manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":[]";
        manyInts += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":1";
    }
    manyKeys += "}";
    manyInts += "}";
    struct Case { const char* name; std::string text; bool byteForByte; std::vector<std::string> keptAsWritten; };
    const Case cases[] = {
        {"a value 64 levels deep, at the limit", "{\n  \"MusicActive\": 0,\n  \"a\": " + Nested(63, "1") + "\n}\n", true, {}},
        {"numbers the parser would spell out",
         "{\n  \"MusicActive\": 0,\n  \"a\": 1e15,\n  \"b\": 1E2,\n  \"c\": -0.0,\n  \"d\": 1.0\n}\n", true, {}},
        {"a nested value with its own spacing", "{\n  \"MusicActive\": 0,\n  \"n\": { \"x\" : [1 ,2] }\n}\n", true, {}},
        {"30,000 ignored keys", manyKeys, false, {"\"k29999\":[]"}},
        {"30,000 integer keys", manyInts, false, {"\"i29999\":1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Files::WriteAtomic(Preferences::FilePath(), c.text));
        Preferences::Reload();
        const auto values = Preferences::All();
        ASSERT_TRUE(Preferences::KeptAsidePath().empty());
        ASSERT_TRUE(Preferences::Save());
        const std::string saved = Saved();
        EXPECT_LE(saved.size(), c.text.size());
        if (c.byteForByte) {
            EXPECT_EQ(saved, c.text);
        }
        for (const std::string& v : c.keptAsWritten) EXPECT_NE(saved.find(v), std::string::npos) << v;
        Preferences::Reload();
        EXPECT_EQ(Preferences::All(), values);
        EXPECT_TRUE(Preferences::KeptAsidePath().empty());
        ASSERT_TRUE(Preferences::Save());
        EXPECT_EQ(Saved(), saved) << "a second round trip changes nothing";
    }
    EXPECT_TRUE(Files::KeptAside(Preferences::FilePath()).empty());
}

// A key written twice means what the parser makes of it, the last one, whichever kind each is;
// and a warning about thousands of ignored values stays one short line.
TEST_F(HostilePreferencesTest, RepeatedKeysAndLongWarnings) {
    ASSERT_TRUE(Files::WriteAtomic(Preferences::FilePath(), R"({"a":1,"a":"x","b":"y","b":0})"));
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("b", 5), 0);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(Saved(), "{\n  \"a\": \"x\",\n  \"b\": 0\n}\n");

    std::string many = "{";
    for (int i = 0; i < 2000; ++i) many += (i ? ",\"" : "\"") + std::string(100, 'k') + std::to_string(i) + "\":\"" + std::string(50, 'v') + "\"";
    many += "}";
    ASSERT_TRUE(Files::WriteAtomic(Preferences::FilePath(), many));
    Log::Captured().clear();
    Preferences::Reload();
    EXPECT_TRUE(Preferences::All().empty());
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_LT(Warnings()[0].size(), 2000u);
    EXPECT_THAT(Warnings()[0], HasSubstr("and 1992 more"));
}

}  // namespace
