#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corva {

// Keys in minisign's file formats: Ed25519 keys with an 8-byte key id, base64 under an untrusted
// comment line. Parsing throws CInputError naming strWhere (the file).
using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
    KeyId keyId{};
    std::array<std::uint8_t, 32> key{};
};

// An opened secret key: libsodium's form, the seed followed by the public key.
struct MinisignSecretKey {
    KeyId keyId{};
    std::array<std::uint8_t, 64> key{};
    ~MinisignSecretKey();
};

// A secret key file as read, before its password (if it has one) opens it.
class CMinisignSecretKeyFile {
public:
    CMinisignSecretKeyFile(const std::string& strText, std::string strWhere);
    ~CMinisignSecretKeyFile();
    CMinisignSecretKeyFile(const CMinisignSecretKeyFile&) = delete;
    CMinisignSecretKeyFile& operator=(const CMinisignSecretKeyFile&) = delete;
    // minisign encrypts with scrypt by default; -W keys are not.
    bool Encrypted() const { return m_bEncrypted; }
    // Throws CInputError when the password does not open the key.
    MinisignSecretKey Open(const std::string& strPassword) const;

private:
    std::string m_strWhere;
    bool m_bEncrypted = false;
    std::array<std::uint8_t, 32> m_salt{};
    std::uint64_t m_nOpsLimit = 0;
    std::uint64_t m_nMemLimit = 0;
    // key id, secret key, checksum; encrypted when m_bEncrypted.
    std::array<std::uint8_t, 104> m_keyBlock{};
};

MinisignPublicKey ParsePublicKey(const std::string& strText, const std::string& strWhere);

// As minisign shows it: the id read as a little-endian number, in upper-case hex.
std::string KeyIdText(const KeyId& keyId);

}  // namespace corva
