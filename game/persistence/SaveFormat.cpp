/*
 * Turns a save document into file text and back. Encode puts a four-byte length before the
 * document and passes both to EncodePayload, which encrypts and then applies Base64. Decode undoes
 * these steps in reverse order and returns a reason at the first one that fails.
 */
#include "game/persistence/SaveFormat.h"

#include "engine/platform/Crypto.h"

namespace game {

std::optional<std::string> SaveFormat::EncodePayload(std::string_view payload, std::string_view passPhrase) {
    // The same digest is key and IV: that is what existing files were written with.
    const engine::Crypto::Block key = engine::Crypto::Md5(passPhrase);
    auto cipher = engine::Crypto::AesCbcEncrypt(key, key, payload);
    if (!cipher) return std::nullopt;
    return engine::Crypto::Base64Encode(*cipher);
}

std::optional<std::string> SaveFormat::Encode(std::string_view document, std::string_view passPhrase) {
    const auto n = static_cast<std::uint32_t>(document.size());
    std::string payload;
    payload.reserve(document.size() + 4);
    // Lowest byte first, whatever the machine's own byte order: a length of 300 is written as 2C
    // 01 00 00.
    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    payload.append(document);
    return EncodePayload(payload, passPhrase);
}

SaveFormat::Decoded SaveFormat::Decode(std::string_view fileText, std::string_view passPhrase) {
    auto cipher = engine::Crypto::Base64Decode(fileText);
    if (!cipher) return {std::nullopt, "not valid Base64"};
    const engine::Crypto::Block key = engine::Crypto::Md5(passPhrase);
    auto plain = engine::Crypto::AesCbcDecrypt(key, key, *cipher);
    if (!plain) return {std::nullopt, "cannot be deciphered (damaged, truncated or another pass phrase)"};
    if (plain->size() < 4) return {std::nullopt, "no length prefix"};
    std::uint32_t u = 0;
    // The unsigned char step stops a byte of 0x80 or more from sign-extending into the higher
    // bytes.
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>((*plain)[i])) << (8 * i);
    const auto n = static_cast<std::int32_t>(u);
    if (n < 0) return {std::nullopt, "negative length prefix"};
    const size_t available = plain->size() - 4;
    // With a prefix of 10 but only 6 bytes after it, the document is those 6.
    return {plain->substr(4, std::min<size_t>(static_cast<size_t>(n), available)), {}};
}

}  // namespace game
