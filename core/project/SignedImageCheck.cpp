#include "core/project/SignedImageCheck.h"

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/files/SignedFile.h"

namespace corva {

ImageCheckReport CheckSignedImageFile(const std::string& strImage, const std::optional<std::string>& strWith,
                                      const std::optional<std::string>& strPublicKey, const ImageSettingsChoice& choice,
                                      const std::optional<ReadbackOptions>& readback)
{
    if (!strPublicKey) {
        return CheckImageFile(strImage, strWith, choice, readback);
    }
    ImageCheckReport refused;
    if (!strWith) {
        refused.strError = texts::kCheckSignatureNeedsManifest;
        return refused;
    }
    const std::string strSignature = *strWith + ".minisig";
    std::string strComment;
    try {
        const FileSignatureCheck check = CheckFileSignature(*strWith, strSignature, *strPublicKey);
        if (const std::optional<Message> problem = SignatureProblem(check, ShownText(*strWith), ShownText(strSignature))) {
            refused.strError = problem->strChinese;
            refused.verifySame = false;
            return refused;
        }
        strComment = check.signature.strTrustedComment;
    } catch (const CInputError& error) {
        refused.strError = error.Message(Language::Chinese);
        return refused;
    }
    ImageCheckReport report = CheckImageFile(strImage, strWith, choice, readback);
    if (report.strError.empty()) {
        report.verifyLines.push_back(FormatText(texts::kCheckImageSignatureGood, ShownText(strComment).c_str()));
    }
    return report;
}

}  // namespace corva
