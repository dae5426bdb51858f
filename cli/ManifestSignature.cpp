#include "cli/ManifestSignature.h"

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/UsageError.h"
#include "core/base/ShownText.h"
#include "core/files/SignedFile.h"

namespace corva::cli {

void CheckManifestSignature(const VerifyArguments& args)
{
    if (!args.publicKey) {
        if (args.signature) {
            throw CUsageError(MakeMessage(texts::kCliSignatureNeedsKey));
        }
        return;
    }
    if (!args.manifest) {
        throw CUsageError(MakeMessage(texts::kCliSignatureNeedsKey));
    }
    const std::string strSignature = args.signature ? *args.signature : *args.manifest + ".minisig";
    const FileSignatureCheck check = CheckFileSignature(*args.manifest, strSignature, *args.publicKey);
    if (const std::optional<Message> problem = SignatureProblem(check, ShownText(*args.manifest), ShownText(strSignature))) {
        throw CRefusal(*problem);
    }
    // A JSON document on standard output stays one document; the exit code says the signature held.
    if (!args.bJson) {
        WriteText(stdout, FormatText(texts::kFmtCliSignatureGood, ShownText(strSignature).c_str(),
                                     KeyIdText(check.key.keyId).c_str(), ShownText(check.signature.strTrustedComment).c_str()));
    }
}

}  // namespace corva::cli
