#pragma once
// Crypto: the published primitives the save file is built from, as plain functions over byte
// strings (a std::string holds bytes here, not text).
//   Md5            RFC 1321 digest, 16 bytes
//   AesCbcEncrypt  AES-128 in CBC mode with PKCS#7 padding: the output is the input rounded up to
//                  the next multiple of 16, always at least one byte longer (a full block of
//                  padding when the input is already a multiple of 16)
//   AesCbcDecrypt  the inverse; nothing when the input is empty, not whole blocks, or its padding
//                  is wrong (the usual sign of a wrong key or a damaged file)
//   Base64Encode   RFC 4648 standard alphabet, "=" padding, no line breaks
//   Base64Decode   strict: nothing for a character outside the alphabet, a length that is not a
//                  multiple of 4 or misplaced "="; ASCII whitespace between characters is skipped,
//                  so a file touched by a text editor still reads
// AES and MD5 come from OpenSSL's EVP layer; no key material is ever logged.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Crypto {
public:
    using Block = std::array<std::uint8_t, 16>;

    static Block Md5(std::string_view data);
    // Nothing only when the cipher library itself fails.
    static std::optional<std::string> AesCbcEncrypt(const Block& key, const Block& iv, std::string_view plain);
    static std::optional<std::string> AesCbcDecrypt(const Block& key, const Block& iv, std::string_view cipher);
    static std::string Base64Encode(std::string_view bytes);
    static std::optional<std::string> Base64Decode(std::string_view text);
    // Starts the library and looks both algorithms up now. Their first use otherwise pays for
    // that (two to four milliseconds on a desktop core), which the first save of a run would do
    // in the middle of play, in the frame a level is won.
    static void Warm();
};

}  // namespace engine
