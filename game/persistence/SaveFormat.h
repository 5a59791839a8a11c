#pragma once
// SaveFormat: the save file's encoding, from the document inwards:
//   file text = Base64( AES-128-CBC/PKCS#7( int32 little-endian N ++ N bytes of UTF-8 document ) )
// Key and IV are both the MD5 digest of the UTF-8 pass phrase. Kept apart from SaveSystem so a
// developer tool can read files without a scene, and so the byte format is tested on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class SaveFormat {
public:
    // The file text for a document; nothing only if the cipher library fails.
    static std::optional<std::string> Encode(std::string_view document, std::string_view passPhrase);

    struct Decoded {
        std::optional<std::string> Document;  // may be empty text (the save service refuses it)
        std::string Error;                    // why there is no document; never holds key material
    };
    // A length prefix larger than the bytes that follow is not an error: the bytes that are there
    // form the document. Bytes after the document are ignored. A negative prefix is an error.
    static Decoded Decode(std::string_view fileText, std::string_view passPhrase);

    // Encodes an arbitrary plain payload (prefix included). For tests and tools that need files
    // the game would never write.
    static std::optional<std::string> EncodePayload(std::string_view payload, std::string_view passPhrase);
};

}  // namespace game
