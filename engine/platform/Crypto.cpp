#include "engine/platform/Crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace engine {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The algorithms are looked up once. Named by EVP_aes_128_cbc() and EVP_md5(), OpenSSL fetches
// them from its providers again on every call, which made each save (a win's, in the frame of
// the last cut) cost milliseconds. They live as long as the process.
const EVP_CIPHER* Aes128Cbc() {
    static const EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return c ? c : EVP_aes_128_cbc();
}
const EVP_MD* Md5Digest() {
    static const EVP_MD* m = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return m ? m : EVP_md5();
}

std::optional<std::string> RunCipher(bool encrypt, const Crypto::Block& key, const Crypto::Block& iv,
                                     std::string_view in) {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    // PKCS#7 padding is EVP's default for block ciphers; it is set here anyway because the file
    // format depends on it.
    if (EVP_CipherInit_ex(ctx.get(), Aes128Cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    std::string out(in.size() + 16, '\0');
    int n = 0, tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1) return std::nullopt;  // bad padding
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Crypto::Block Crypto::Md5(std::string_view data) {
    Block digest{};
    unsigned int len = 0;
    // EVP_Digest fails only on allocation failure; the zero digest then still has the right size.
    EVP_Digest(data.data(), data.size(), digest.data(), &len, Md5Digest(), nullptr);
    return digest;
}

void Crypto::Warm() {
    // One digest and one cipher run over nothing: whatever the library sets up on first use
    // (the algorithms, its per-thread state) is then set up.
    (void)Md5({});
    (void)AesCbcEncrypt(Block{}, Block{}, {});
}

std::optional<std::string> Crypto::AesCbcEncrypt(const Block& key, const Block& iv, std::string_view plain) {
    return RunCipher(true, key, iv, plain);
}

// Empty input is refused because padding turns even an empty plaintext into one 16-byte block.
std::optional<std::string> Crypto::AesCbcDecrypt(const Block& key, const Block& iv, std::string_view cipher) {
    // EVP would report these as well, but only after a partial decryption.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return RunCipher(false, key, iv, cipher);
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Going through unsigned char prevents sign extension: a negative char would otherwise set the
    // high bits and spoil the neighbouring bytes in v.
    auto b = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    // One or two bytes remain, and the missing low bits are zero. "M" gives "TQ==" and "Ma" gives
    // "TWE=".
    if (size_t rest = bytes.size() - i) {
        std::uint32_t v = b(i) << 16 | (rest == 2 ? b(i + 1) << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> Crypto::Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!IsSpace(c)) clean.push_back(c);
    if (clean.size() % 4 != 0) return std::nullopt;
    // At most two "=" count as padding; a third stays in the loop's range and is rejected there.
    size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < clean.size() - pad; ++i) {
        int v = Sextet(clean[i]);
        if (v < 0) return std::nullopt;  // includes a "=" before the end
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // At most 12 bits are pending here, so old bits shifted off the top of acc do no harm. For
        // "TQ==", 19 and 16 make acc 1232; bits drops from 12 to 4, and 1232 >> 4 is 77, "M". The
        // 4 bits left over are not output.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace engine
