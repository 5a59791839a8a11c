// The crypto primitives under the save file, against published vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/platform/Crypto.h"

using engine::Crypto;

namespace {
// Checks base64, MD5 and AES-128-CBC with PKCS#7 padding by comparing exact outputs for known
// inputs, then gives the base64 decoder and the AES decryptor malformed input and expects an empty
// optional. Test data is written as hex: Unhex and BlockOf turn it into the raw bytes and
// fixed-size blocks the primitives take, and Hex turns results back into digits a failed
// comparison can print. The tests share no state, so their order does not matter.
std::string Hex(std::string_view bytes) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) { s.push_back(d[c >> 4]); s.push_back(d[c & 15]); }
    return s;
}
// Takes two digits at a time, so "2b7e" gives the bytes 0x2b 0x7e; an odd last digit is ignored,
// and a pair that does not start with a hex digit makes std::stoi throw.
std::string Unhex(std::string_view hex) {
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) s.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return s;
}
// The copy is bounded only by the input, so the hex must not hold more bytes than a Block; a
// shorter string leaves zeros at the end.
Crypto::Block BlockOf(std::string_view hex) {
    Crypto::Block b{};
    std::string s = Unhex(hex);
    std::copy(s.begin(), s.end(), b.begin());
    return b;
}

// ---------------------------------------------------------------------------------------------
// Crypto primitives

TEST(Crypto, Base64MatchesRfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(Crypto::Base64Encode(plain), encoded) << plain;
        EXPECT_EQ(Crypto::Base64Decode(encoded), std::optional<std::string>(plain)) << encoded;
    }
    // Every byte value survives, including those that map to "+" and "/".
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(Crypto::Base64Decode(Crypto::Base64Encode(all)), all);
    // The bits 11111011 11111111 split into 62, 63 and, with two zero bits added, 60: the symbols
    // "+", "/" and "8", then one "=" to fill the group of four.
    EXPECT_EQ(Crypto::Base64Encode("\xfb\xff"), "+/8=");
}

TEST(Crypto, Base64RejectsWhatIsNotBase64AndSkipsWhitespace) {
    // Each string breaks a different rule: missing padding, too few symbols for a byte, padding
    // with no data, a foreign symbol, data after padding, padding in front, the URL-safe "-", and
    // a byte above 127.
    for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zm9v!A==", "Zg==Zg==", "=Zg=", "Zm-v", "Zm9v\x80"}) {
        EXPECT_EQ(Crypto::Base64Decode(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(Crypto::Base64Decode("Zm9v\r\nYmFy\n"), std::optional<std::string>("foobar"));
}

TEST(Crypto, Md5MatchesRfc1321Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [text, digest] : vectors) {
        Crypto::Block d = Crypto::Md5(text);
        // The view takes an explicit size because a digest may contain a zero byte, as the sixth
        // byte of the first vector does.
        EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size())), digest) << text;
    }
}

// NIST SP 800-38A, F.2.1 (CBC-AES128.Encrypt) and F.2.2 (Decrypt).
TEST(Crypto, AesCbcMatchesNistVectorAndPadsWithPkcs7) {
    const Crypto::Block key = BlockOf("2b7e151628aed2a6abf7158809cf4f3c");
    const Crypto::Block iv = BlockOf("000102030405060708090a0b0c0d0e0f");
    const std::string plain = Unhex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string expected =
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    auto cipher = Crypto::AesCbcEncrypt(key, iv, plain);
    ASSERT_TRUE(cipher);
    // 64 bytes are whole blocks, so PKCS#7 appends a full block of padding after the vector.
    ASSERT_EQ(cipher->size(), 80u);
    EXPECT_EQ(Hex(cipher->substr(0, 64)), expected);
    EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, *cipher), plain);

    // Output length is the input rounded up to the next block, always at least one byte more.
    for (auto [in, out] : {std::pair{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}}) {
        std::string p(static_cast<size_t>(in), 'x');
        auto c = Crypto::AesCbcEncrypt(key, iv, p);
        ASSERT_TRUE(c);
        // In numbers, (in / 16 + 1) * 16: 15 gives 16, but 16 gives 32.
        EXPECT_EQ(c->size(), static_cast<size_t>(out)) << in;
        EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, *c), p) << in;
    }
}

TEST(Crypto, AesCbcDecryptRefusesBadPaddingAndPartialBlocks) {
    const Crypto::Block key = BlockOf("2b7e151628aed2a6abf7158809cf4f3c");
    const Crypto::Block iv = BlockOf("000102030405060708090a0b0c0d0e0f");
    // The first cipher block of a 16-byte plaintext, decrypted on its own, ends in the
    // plaintext's last byte, which the decryptor then reads as padding.
    struct Case { char lastByte; bool valid; };
    // Padding must be 1 to 16 equal bytes: 0x01 strips itself and leaves fifteen letters, 0x00 and
    // 0x11 (17) are out of range, and 0x02 needs another 0x02 before it but finds 'A'.
    for (const Case& c : {Case{'\x01', true}, Case{'\x00', false}, Case{'\x11', false}, Case{'\x02', false}}) {
        std::string plain = std::string(15, 'A') + c.lastByte;
        auto cipher = Crypto::AesCbcEncrypt(key, iv, plain);
        ASSERT_TRUE(cipher);
        auto first = Crypto::AesCbcDecrypt(key, iv, cipher->substr(0, 16));
        EXPECT_EQ(first.has_value(), c.valid) << int(c.lastByte);
        if (c.valid) {
            EXPECT_EQ(*first, std::string(15, 'A'));
        }
    }
    auto cipher = Crypto::AesCbcEncrypt(key, iv, "hello");
    // Even an empty plaintext encrypts to one block, so empty input cannot be a valid ciphertext;
    // 15 and 17 bytes are not whole blocks.
    EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, ""), std::nullopt);
    EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, cipher->substr(0, 15)), std::nullopt);
    EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, *cipher + "x"), std::nullopt);
}

}  // namespace
