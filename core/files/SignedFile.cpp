#include "core/files/SignedFile.h"

#include <sodium.h>

#include <vector>

#include "core/base/InputError.h"
#include "core/base/MessageTexts.h"
#include "core/base/MinisignText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"

namespace corva {

namespace {

// Key and signature files are a few lines; a larger file is not one of them.
constexpr std::uint64_t kSmallFileMost = 64 * 1024;
constexpr std::size_t kHashChunk = 1 << 20;

CInputFile OpenOrRefuse(const std::string& strPath)
{
    CInputFile file;
    if (!file.Open(strPath)) {
        throw CInputError(texts::kErrSignFileUnreadable, {strPath});
    }
    return file;
}

}  // namespace

std::string ReadSmallTextFile(const std::string& strPath)
{
    const CInputFile file = OpenOrRefuse(strPath);
    const std::uint64_t nLength = file.GetLength();
    if (nLength > kSmallFileMost) {
        throw CInputError(texts::kErrSignFileUnreadable, {strPath});
    }
    std::string strText(static_cast<std::size_t>(nLength), '\0');
    bool bFailed = false;
    if (file.ReadAt(0, strText.data(), strText.size(), &bFailed) != strText.size() || bFailed) {
        throw CInputError(texts::kErrSignFileUnreadable, {strPath});
    }
    return strText;
}

FileHash HashFileForSignature(const std::string& strPath)
{
    StartSodium();
    const CInputFile file = OpenOrRefuse(strPath);
    crypto_generichash_state state;
    FileHash hash{};
    crypto_generichash_init(&state, nullptr, 0, hash.size());
    std::vector<unsigned char> chunk(kHashChunk);
    std::uint64_t nPos = 0;
    for (;;) {
        bool bFailed = false;
        const std::size_t nRead = file.ReadAt(nPos, chunk.data(), chunk.size(), &bFailed);
        if (bFailed) {
            throw CInputError(texts::kErrSignFileUnreadable, {strPath});
        }
        if (nRead == 0) {
            break;
        }
        crypto_generichash_update(&state, chunk.data(), nRead);
        nPos += nRead;
    }
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

FileSignatureCheck CheckFileSignature(const std::string& strFile, const std::string& strSignature,
                                      const std::string& strPublicKey)
{
    FileSignatureCheck check;
    check.key = ParsePublicKey(ReadSmallTextFile(strPublicKey), strPublicKey);
    check.signature = ParseSignature(ReadSmallTextFile(strSignature), strSignature);
    check.verdict = CheckSignature(check.signature, check.key, HashFileForSignature(strFile));
    return check;
}

std::optional<Message> SignatureProblem(const FileSignatureCheck& check, const std::string& strFile,
                                        const std::string& strSignature)
{
    switch (check.verdict) {
    case SignatureVerdict::Good:
        return std::nullopt;
    case SignatureVerdict::OtherKey:
        return MakeMessage(texts::kSignatureOtherKey, strSignature, KeyIdText(check.signature.keyId),
                           KeyIdText(check.key.keyId));
    case SignatureVerdict::Bad:
        break;
    }
    return MakeMessage(texts::kSignatureBad, strSignature, strFile);
}

}  // namespace corva
