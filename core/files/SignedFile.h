#pragma once

#include <optional>
#include <string>

#include "core/base/Message.h"
#include "core/base/MinisignSignature.h"

namespace corva {

// A key or signature file's text; throws CInputError when it cannot be read.
std::string ReadSmallTextFile(const std::string& strPath);
// BLAKE2b-512 of the file, as minisign signs it; throws CInputError when it cannot be read.
FileHash HashFileForSignature(const std::string& strPath);

// A file checked against its minisign signature and a public key, each read from its file.
struct FileSignatureCheck {
    SignatureVerdict verdict = SignatureVerdict::Bad;
    MinisignSignature signature;
    MinisignPublicKey key;
};
FileSignatureCheck CheckFileSignature(const std::string& strFile, const std::string& strSignature,
                                      const std::string& strPublicKey);
// Why the check does not let the file be trusted; nothing when it does.
std::optional<Message> SignatureProblem(const FileSignatureCheck& check, const std::string& strFile,
                                        const std::string& strSignature);

}  // namespace corva
