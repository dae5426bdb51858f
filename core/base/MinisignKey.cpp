#include "core/base/MinisignKey.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "core/base/InputError.h"
#include "core/base/MinisignText.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

constexpr char kSignatureAlgorithm[] = "Ed";
constexpr char kScrypt[] = "Sc";
constexpr char kBlake2b[] = "B2";
constexpr std::size_t kPublicKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSecretKeyBytes = 2 + 2 + 2 + 32 + 8 + 8 + 104;
// minisign's own keys ask for 1 GiB; a file asking for more is no key of its.
constexpr std::uint64_t kMemLimitMost = 1ULL << 30;

// The payload of a key file: an untrusted comment, then the key in base64.
std::vector<std::uint8_t> KeyBytes(const std::string& strText, const std::string& strWhere,
                                   const texts::InputErrorText& kind, std::size_t nBytes)
{
    const std::vector<std::string> lines = MinisignLines(strText);
    if (lines.size() < 2 || lines[0].rfind(kUntrustedCommentPrefix, 0) != 0) {
        throw CInputError(texts::kErrSignNotMinisign, {strWhere, kind});
    }
    std::optional<std::vector<std::uint8_t>> bytes = FromBase64(lines[1]);
    if (!bytes || bytes->size() != nBytes) {
        throw CInputError(texts::kErrSignNotMinisign, {strWhere, kind});
    }
    if (std::memcmp(bytes->data(), kSignatureAlgorithm, 2) != 0) {
        throw CInputError(texts::kErrSignUnknownAlgorithm, {strWhere});
    }
    return *bytes;
}

std::uint64_t LittleEndian64(const std::uint8_t* p)
{
    std::uint64_t n = 0;
    for (int i = 7; i >= 0; --i) {
        n = (n << 8) | p[i];
    }
    return n;
}

}  // namespace

MinisignSecretKey::~MinisignSecretKey()
{
    sodium_memzero(key.data(), key.size());
}

MinisignPublicKey ParsePublicKey(const std::string& strText, const std::string& strWhere)
{
    const std::vector<std::uint8_t> bytes = KeyBytes(strText, strWhere, texts::kWordPublicKey, kPublicKeyBytes);
    MinisignPublicKey key;
    std::copy_n(bytes.begin() + 2, key.keyId.size(), key.keyId.begin());
    std::copy_n(bytes.begin() + 10, key.key.size(), key.key.begin());
    return key;
}

CMinisignSecretKeyFile::CMinisignSecretKeyFile(const std::string& strText, std::string strWhere)
    : m_strWhere(std::move(strWhere))
{
    std::vector<std::uint8_t> bytes = KeyBytes(strText, m_strWhere, texts::kWordSecretKey, kSecretKeyBytes);
    const std::uint8_t* pKdf = bytes.data() + 2;
    m_bEncrypted = std::memcmp(pKdf, kScrypt, 2) == 0;
    if ((!m_bEncrypted && (pKdf[0] != 0 || pKdf[1] != 0)) || std::memcmp(bytes.data() + 4, kBlake2b, 2) != 0) {
        throw CInputError(texts::kErrSignUnknownAlgorithm, {m_strWhere});
    }
    std::copy_n(bytes.begin() + 6, m_salt.size(), m_salt.begin());
    m_nOpsLimit = LittleEndian64(bytes.data() + 38);
    m_nMemLimit = LittleEndian64(bytes.data() + 46);
    std::copy_n(bytes.begin() + 54, m_keyBlock.size(), m_keyBlock.begin());
    sodium_memzero(bytes.data(), bytes.size());
}

CMinisignSecretKeyFile::~CMinisignSecretKeyFile()
{
    sodium_memzero(m_keyBlock.data(), m_keyBlock.size());
}

MinisignSecretKey CMinisignSecretKeyFile::Open(const std::string& strPassword) const
{
    StartSodium();
    std::array<std::uint8_t, 104> block = m_keyBlock;
    if (m_bEncrypted) {
        if (m_nMemLimit > kMemLimitMost) {
            throw CInputError(texts::kErrSignKeyCostTooHigh, {m_strWhere});
        }
        std::array<std::uint8_t, 104> stream{};
        if (crypto_pwhash_scryptsalsa208sha256(stream.data(), stream.size(), strPassword.data(), strPassword.size(),
                                               m_salt.data(), m_nOpsLimit, static_cast<std::size_t>(m_nMemLimit)) != 0) {
            throw CInputError(texts::kErrSignKeyCostTooHigh, {m_strWhere});
        }
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] ^= stream[i];
        }
        sodium_memzero(stream.data(), stream.size());
    }
    MinisignSecretKey key;
    std::copy_n(block.begin(), 8, key.keyId.begin());
    std::copy_n(block.begin() + 8, 64, key.key.begin());
    const std::uint8_t* pChecksum = block.data() + 72;
    // The checksum covers the algorithm, the key id and the key; minisign leaves it zero in keys
    // it does not encrypt, whose halves must then agree instead.
    bool bOpened = false;
    if (sodium_is_zero(pChecksum, 32) && !m_bEncrypted) {
        std::array<std::uint8_t, 32> publicKey{};
        std::array<std::uint8_t, 64> again{};
        crypto_sign_seed_keypair(publicKey.data(), again.data(), key.key.data());
        bOpened = sodium_memcmp(again.data(), key.key.data(), again.size()) == 0;
        sodium_memzero(again.data(), again.size());
    } else {
        std::array<std::uint8_t, 32> checksum{};
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, checksum.size());
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kSignatureAlgorithm), 2);
        crypto_generichash_update(&state, block.data(), 72);
        crypto_generichash_final(&state, checksum.data(), checksum.size());
        bOpened = sodium_memcmp(checksum.data(), pChecksum, checksum.size()) == 0;
    }
    sodium_memzero(block.data(), block.size());
    if (!bOpened) {
        throw CInputError(texts::kErrSignWrongPassword, {m_strWhere});
    }
    return key;
}

std::string KeyIdText(const KeyId& keyId)
{
    return FormatText("%016llX", static_cast<unsigned long long>(LittleEndian64(keyId.data())));
}

}  // namespace corva
