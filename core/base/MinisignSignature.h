#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/base/MinisignKey.h"

namespace corva {

// BLAKE2b-512 of a file, which minisign signs by default ("ED", prehashed).
using FileHash = std::array<std::uint8_t, 64>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

// A .minisig file: the signature of the file's hash, and a global signature over that signature
// and the trusted comment, so that the comment cannot be changed either.
struct MinisignSignature {
    std::string strUntrustedComment;
    KeyId keyId{};
    Ed25519Signature signature{};
    std::string strTrustedComment;
    Ed25519Signature globalSignature{};
};

// Throws CInputError naming strWhere when the text is no prehashed minisign signature.
MinisignSignature ParseSignature(const std::string& strText, const std::string& strWhere);
std::string SignatureText(const MinisignSignature& signature);

// What the global signature covers: the signature, then the trusted comment's bytes.
std::string GlobalSignedBytes(const MinisignSignature& signature);

// The signature of hash with the key; comments without line ends (the caller checks).
MinisignSignature SignHash(const MinisignSecretKey& key, const FileHash& hash, const std::string& strTrustedComment,
                           const std::string& strUntrustedComment);
Ed25519Signature SignBytes(const MinisignSecretKey& key, const std::string& strBytes);
bool SignatureOfBytes(const MinisignPublicKey& key, const Ed25519Signature& signature, const std::string& strBytes);

enum class SignatureVerdict { Good, Bad, OtherKey };
// Good only when the key ids agree and both the hash's and the global signature hold.
SignatureVerdict CheckSignature(const MinisignSignature& signature, const MinisignPublicKey& key, const FileHash& hash);

}  // namespace corva
