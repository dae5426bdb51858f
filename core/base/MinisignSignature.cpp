#include "core/base/MinisignSignature.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/InputError.h"
#include "core/base/MinisignText.h"
#include "core/base/Texts.h"

namespace corva {

namespace {

constexpr char kPrehashed[] = "ED";

const unsigned char* Bytes(const std::string& str)
{
    return reinterpret_cast<const unsigned char*>(str.data());
}

}  // namespace

MinisignSignature ParseSignature(const std::string& strText, const std::string& strWhere)
{
    const std::vector<std::string> lines = MinisignLines(strText);
    const auto Refuse = [&] { return CInputError(texts::kErrSignNotMinisign, {strWhere, texts::kWordSignature}); };
    const std::string strUntrusted = kUntrustedCommentPrefix;
    const std::string strTrusted = kTrustedCommentPrefix;
    if (lines.size() < 4 || lines[0].rfind(strUntrusted, 0) != 0 || lines[2].rfind(strTrusted, 0) != 0) {
        throw Refuse();
    }
    const std::optional<std::vector<std::uint8_t>> bytes = FromBase64(lines[1]);
    const std::optional<std::vector<std::uint8_t>> global = FromBase64(lines[3]);
    if (!bytes || bytes->size() != 2 + 8 + 64 || !global || global->size() != 64) {
        throw Refuse();
    }
    // "Ed" is minisign's legacy signature of the whole file (-l); it signs the hash by default.
    if (std::memcmp(bytes->data(), kPrehashed, 2) != 0) {
        throw CInputError(texts::kErrSignUnknownAlgorithm, {strWhere});
    }
    MinisignSignature signature;
    signature.strUntrustedComment = lines[0].substr(strUntrusted.size());
    std::copy_n(bytes->begin() + 2, 8, signature.keyId.begin());
    std::copy_n(bytes->begin() + 10, 64, signature.signature.begin());
    signature.strTrustedComment = lines[2].substr(strTrusted.size());
    std::copy_n(global->begin(), 64, signature.globalSignature.begin());
    return signature;
}

std::string SignatureText(const MinisignSignature& signature)
{
    std::vector<std::uint8_t> bytes(kPrehashed, kPrehashed + 2);
    bytes.insert(bytes.end(), signature.keyId.begin(), signature.keyId.end());
    bytes.insert(bytes.end(), signature.signature.begin(), signature.signature.end());
    return kUntrustedCommentPrefix + signature.strUntrustedComment + "\n" + ToBase64(bytes.data(), bytes.size()) + "\n" +
           kTrustedCommentPrefix + signature.strTrustedComment + "\n" +
           ToBase64(signature.globalSignature.data(), signature.globalSignature.size()) + "\n";
}

std::string GlobalSignedBytes(const MinisignSignature& signature)
{
    return std::string(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size()) +
           signature.strTrustedComment;
}

Ed25519Signature SignBytes(const MinisignSecretKey& key, const std::string& strBytes)
{
    StartSodium();
    Ed25519Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, Bytes(strBytes), strBytes.size(), key.key.data());
    return signature;
}

bool SignatureOfBytes(const MinisignPublicKey& key, const Ed25519Signature& signature, const std::string& strBytes)
{
    StartSodium();
    return crypto_sign_verify_detached(signature.data(), Bytes(strBytes), strBytes.size(), key.key.data()) == 0;
}

MinisignSignature SignHash(const MinisignSecretKey& key, const FileHash& hash, const std::string& strTrustedComment,
                           const std::string& strUntrustedComment)
{
    MinisignSignature signature;
    signature.strUntrustedComment = strUntrustedComment;
    signature.keyId = key.keyId;
    signature.signature = SignBytes(key, std::string(reinterpret_cast<const char*>(hash.data()), hash.size()));
    signature.strTrustedComment = strTrustedComment;
    signature.globalSignature = SignBytes(key, GlobalSignedBytes(signature));
    return signature;
}

SignatureVerdict CheckSignature(const MinisignSignature& signature, const MinisignPublicKey& key, const FileHash& hash)
{
    if (signature.keyId != key.keyId) {
        return SignatureVerdict::OtherKey;
    }
    const bool bHash =
        SignatureOfBytes(key, signature.signature, std::string(reinterpret_cast<const char*>(hash.data()), hash.size()));
    return bHash && SignatureOfBytes(key, signature.globalSignature, GlobalSignedBytes(signature)) ? SignatureVerdict::Good
                                                                                                   : SignatureVerdict::Bad;
}

}  // namespace corva
