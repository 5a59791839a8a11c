#pragma once
// JsonRead: the one way in for a JSON document that came from outside the program (the save
// document, the preferences; a recording carries both, and its replay reads them through here
// too). Anyone can edit those files, so a document is refused, never recursed into, when it is
// larger than its cap or nested deeper than kMaxDepth. The depth is found by one linear pass that
// respects strings, before the parser builds anything: the values that are built are then never
// deep enough to overflow the stack of whatever walks them later (a destructor, a serializer
// writing them back), and writing one back indented cannot multiply its size by its depth.
//
// Depth counts arrays and objects: a top-level object is depth 1, `{"a":[1]}` depth 2. The game's
// own documents are three levels deep at most.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace engine {

class JsonRead {
public:
    static constexpr int kMaxDepth = 64;

    // True when no array or object in `text` lies deeper than `maxDepth`. Brackets inside strings
    // do not count. Stops at the first bracket past the limit. For text that is not JSON the
    // answer means nothing, but it is found as fast and just as safely.
    static bool WithinDepth(std::string_view text, int maxDepth = kMaxDepth);

    // The parsed document, or nothing with the reason in `why` when the text is larger than
    // `maxBytes`, nested deeper than kMaxDepth or not JSON. Never throws for bad text.
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string* why = nullptr,
                                               size_t maxBytes = Files::kSmallDocumentLimit);

    // A top-level object's members in the order written: each key decoded, each value's text
    // exactly as it stands in `text` (without the whitespace around it), so that a value the
    // reader does not understand can be written back as it was, never larger. Duplicated keys
    // appear as often as they are written. Nothing, with the reason, when `text` is not a JSON
    // object within the same limits as Parse.
    struct Member {
        std::string Key;
        std::string_view Text;  // points into the `text` passed in
    };
    static std::optional<std::vector<Member>> ObjectMembers(std::string_view text, std::string* why = nullptr,
                                                            size_t maxBytes = Files::kSmallDocumentLimit);
};

}  // namespace engine
