/*
 * Turns untrusted JSON text into a parsed document or a list of raw members, checking limits
 * before parsing. Parse runs the size check, then the depth scan, and only then the library's
 * parser. ObjectMembers goes through Parse first and then walks the same text again, because the
 * parsed document does not keep the original spelling or repeated keys. Both scans use StringEnd
 * to jump over strings, so brackets and commas inside them are never counted.
 */
#include "engine/platform/JsonRead.h"

#include <exception>

namespace engine {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Index just past the string whose opening quote is at `i` (or the end, for an unterminated one).
size_t StringEnd(std::string_view t, size_t i) {
    // The character after a backslash is stepped over, so an escaped quote does not end the
    // string: for "a\"b" starting at 0 the result is 6.
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    // A trailing backslash can push i past the end; returning the size keeps the index within the
    // text.
    return t.size();
}

size_t SkipSpace(std::string_view t, size_t i) {
    while (i < t.size() && IsSpace(t[i])) ++i;
    return i;
}

// The parser takes a UTF-8 byte-order mark before the document; so must the member scan.
size_t DocumentStart(std::string_view t) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    return SkipSpace(t, t.substr(0, kBom.size()) == kBom ? kBom.size() : 0);
}

bool Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

bool Admissible(std::string_view text, std::string* why, size_t maxBytes) {
    // Size comes first, so the depth scan never walks more than maxBytes.
    if (text.size() > maxBytes)
        return Refuse(why, "the document is too large (" + std::to_string(text.size()) + " bytes, at most " + std::to_string(maxBytes) + ")");
    if (!JsonRead::WithinDepth(text))
        return Refuse(why, "the document is nested deeper than " + std::to_string(JsonRead::kMaxDepth) + " levels");
    return true;
}

}  // namespace

bool JsonRead::WithinDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            i = StringEnd(text, i);
            continue;
        }
        if (c == '[' || c == '{') {
            // With maxDepth 2, [[],[]] passes because depth peaks at 2, while [[[ is refused at
            // its third bracket.
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closing brackets are ignored at depth 0; a negative depth would let later
            // openings exceed the limit.
            --depth;
        }
        ++i;
    }
    return true;
}

std::optional<nlohmann::json> JsonRead::Parse(std::string_view text, std::string* why, size_t maxBytes) {
    if (!Admissible(text, why, maxBytes)) return std::nullopt;
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Refuse(why, e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<JsonRead::Member>> JsonRead::ObjectMembers(std::string_view text, std::string* why, size_t maxBytes) {
    // Checked by the real parser first, so the scan below only ever walks well-formed JSON and
    // can find each value's end by its brackets alone.
    const auto doc = Parse(text, why, maxBytes);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        Refuse(why, "not a JSON object");
        return std::nullopt;
    }
    std::vector<Member> members;
    // Only a hint: the parsed object holds a repeated key once, so more members than this may
    // follow.
    members.reserve(doc->size());
    size_t i = DocumentStart(text) + 1;  // past the '{'
    for (;;) {
        i = SkipSpace(text, i);
        if (i >= text.size() || text[i] == '}') break;
        // The value scan below stops at the separating comma without consuming it.
        if (text[i] == ',') {
            ++i;
            continue;
        }
        const size_t keyEnd = StringEnd(text, i);
        Member m;
        // The key is parsed with its quotes on, as a JSON string, so that its escapes are decoded.
        m.Key = nlohmann::json::parse(text.substr(i, keyEnd - i)).get<std::string>();
        i = SkipSpace(text, keyEnd) + 1;  // past the ':'
        i = SkipSpace(text, i);
        const size_t start = i;
        int depth = 0;
        // In {"a": [1,2] ,"b":3} the value starts at 6. The comma at 8 is at depth 1 and is passed
        // over; the one at 12 is at depth 0 and ends the scan. Trimming the space then leaves
        // [1,2].
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = StringEnd(text, i);
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            else if (c == ']' || c == '}') {
                if (depth == 0) break;  // the object's own closing brace
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++i;
        }
        size_t end = i;
        while (end > start && IsSpace(text[end - 1])) --end;
        m.Text = text.substr(start, end - start);
        members.push_back(std::move(m));
    }
    return members;
}

}  // namespace engine
