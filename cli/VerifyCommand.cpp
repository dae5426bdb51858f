#include "cli/VerifyCommand.h"

#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestOption.h"
#include "cli/MessageLanguage.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/files/ByteSource.h"
#include "core/files/FileIo.h"
#include "core/image/Manifest.h"
#include "core/image/ManifestCheck.h"
#include "core/project/ImageVerify.h"
#include "core/project/ManifestJson.h"
#include "core/project/ValueParsing.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

// An empty name marks bytes outside the named regions; bPastEnd then chooses between the text for
// bytes past the end and the one for fill.
std::string RegionName(const std::string& strName, bool bPastEnd)
{
    if (!strName.empty()) {
        return strName;
    }
    return bPastEnd ? texts::kCliVerifyPastEnd : texts::kCliVerifyFill;
}

void PrintOutcome(const std::string& strImage, const VerifyOutcome& outcome)
{
    const CompareResult& compare = outcome.compare;
    if (outcome.Same()) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifySame, ShownText(strImage).c_str(),
                                     static_cast<unsigned long long>(compare.nFoundLength)));
        return;
    }
    // The bytes are the build's; the row files or the image changed since the manifest was written.
    if (compare.Same()) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifySameButNotManifests, ShownText(strImage).c_str(),
                                     static_cast<unsigned long long>(compare.nFoundLength)));
    }
    if (compare.first) {
        const FirstDifference& first = *compare.first;
        WriteText(stdout, FormatText(texts::kFmtCliVerifyFirst, ShownText(strImage).c_str(),
                                     static_cast<unsigned long long>(first.nAddress),
                                     RegionName(first.strName, compare.PastEnd(first.nAddress)).c_str(),
                                     ByteText(first.expected).c_str(), ByteText(first.found).c_str()));
    }
    if (compare.nExpectedLength != compare.nFoundLength) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyLengths, static_cast<unsigned long long>(compare.nExpectedLength),
                                     static_cast<unsigned long long>(compare.nFoundLength)));
    }
    for (const RegionDifference& difference : compare.differences) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyCount, RegionName(difference.strName, false).c_str(),
                                     static_cast<unsigned long long>(difference.nDiffering)));
    }
    if (compare.nPastEnd != 0) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyCount, texts::kCliVerifyPastEnd,
                                     static_cast<unsigned long long>(compare.nPastEnd)));
    }
    for (int nRow : outcome.changedRows) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyRowChanged, FormatText(texts::kFmtCliVerifyRow, nRow).c_str()));
    }
    // The only difference there may be: a manifest whose image is not the one its rows build.
    if (outcome.bImageHashDiffers) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifySha, texts::kCliVerifyBuiltImage, outcome.strBuiltSha256.c_str(),
                                     outcome.strManifestSha256.c_str()));
    }
    if (compare.bReadFailed) {
        WriteText(stdout, texts::kCliVerifyReadFailed);
    }
}

Json OutcomeJson(const std::string& strImage, const VerifyOutcome& outcome, bool bManifest)
{
    const CompareResult& compare = outcome.compare;
    Json json = {{"command", "verify"},
                 {"image", strImage},
                 {"ok", outcome.Same()},
                 {"expected_length", compare.nExpectedLength},
                 {"found_length", compare.nFoundLength},
                 {"first", nullptr},
                 {"differences", Json::array()},
                 {"changed_rows", Json::array()},
                 {"read_failed", compare.bReadFailed}};
    for (int nRow : outcome.changedRows) {
        json["changed_rows"].push_back(FormatText(texts::kFmtCliVerifyRow, nRow));
    }
    if (compare.first) {
        const FirstDifference& first = *compare.first;
        json["first"] = {{"where", RegionName(first.strName, compare.PastEnd(first.nAddress))},
                         {"address", first.nAddress},
                         {"expected", first.expected ? Json(*first.expected) : Json(nullptr)},
                         {"found", first.found ? Json(*first.found) : Json(nullptr)}};
        AddPartId(json["first"], first.id);
    }
    for (const RegionDifference& difference : compare.differences) {
        Json item = {{"where", RegionName(difference.strName, false)}, {"bytes", difference.nDiffering}};
        AddPartId(item, difference.id);
        json["differences"].push_back(std::move(item));
    }
    if (compare.nPastEnd != 0) {
        Json item = {{"where", texts::kCliVerifyPastEnd}, {"bytes", compare.nPastEnd}};
        AddPartId(item, {PartKind::PastEnd, 0, std::nullopt});
        json["differences"].push_back(std::move(item));
    }
    if (bManifest) {
        json["manifest_sha256"] = outcome.strManifestSha256;
        json["built_sha256"] = outcome.strBuiltSha256;
    }
    return json;
}

std::string CrcText(std::optional<std::uint32_t> crc)
{
    return crc ? FormatText("0x%08X", *crc) : std::string(texts::kCliVerifyNoByte);
}

int VerifyByManifestAlone(const std::string& strImage, const IByteSource& image, const BuildManifest& manifest, bool bJson,
                          CProgress& progress)
{
    ManifestCheckResult result = CheckAgainstManifest(image, manifest, texts::kFmtCliVerifyRow);
    progress.Finish();
    for (ManifestMismatch& mismatch : result.mismatches) {
        if (mismatch.id.kind == PartKind::Padding) {
            mismatch.strName = texts::kCliVerifyPadding;
        }
    }
    // The whole file's hash decides; the parts only say where it differs.
    const bool bSame = result.Same();
    const std::uint64_t nExpectedLength = result.nExpectedLength;
    if (bJson) {
        Json json = {{"command", "verify"},
                     {"image", strImage},
                     {"ok", bSame},
                     {"rows_at_hand", false},
                     {"expected_length", nExpectedLength},
                     {"found_length", image.Length()},
                     {"mismatches", Json::array()},
                     {"unchecked_rows", result.uncheckedRows},
                     {"manifest_sha256", manifest.image.strSha256},
                     {"found_sha256", result.strFoundSha256}};
        for (const ManifestMismatch& mismatch : result.mismatches) {
            Json item = {{"where", RegionName(mismatch.strName, false)}, {"address", mismatch.nAddress}};
            AddPartId(item, mismatch.id);
            if (mismatch.expectedCrc) {
                item["expected_crc"] = *mismatch.expectedCrc;
                item["found_crc"] = mismatch.foundCrc ? Json(*mismatch.foundCrc) : Json(nullptr);
            }
            if (mismatch.nFillBytes != 0) {
                item["bytes"] = mismatch.nFillBytes;
            }
            json["mismatches"].push_back(std::move(item));
        }
        PrintJson(json);
        return bSame ? kExitSuccess : kExitFailed;
    }
    if (bSame) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyHashSame, ShownText(strImage).c_str(),
                                     static_cast<unsigned long long>(image.Length())));
        return kExitSuccess;
    }
    WriteText(stdout, FormatText(texts::kFmtCliVerifyHashDiffers, ShownText(strImage).c_str()));
    if (image.Length() != nExpectedLength) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyLengths, static_cast<unsigned long long>(nExpectedLength),
                                     static_cast<unsigned long long>(image.Length())));
    }
    if (result.strFoundSha256 != manifest.image.strSha256) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifySha, texts::kCliVerifyImage, result.strFoundSha256.c_str(),
                                     manifest.image.strSha256.c_str()));
    }
    for (const ManifestMismatch& mismatch : result.mismatches) {
        const auto nAddress = static_cast<unsigned long long>(mismatch.nAddress);
        if (mismatch.expectedCrc && mismatch.foundCrc == mismatch.expectedCrc) {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashRecordBytes, mismatch.strName.c_str(), nAddress));
        } else if (mismatch.expectedCrc) {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashRecord, mismatch.strName.c_str(), nAddress,
                                         CrcText(mismatch.foundCrc).c_str(), *mismatch.expectedCrc));
        } else if (mismatch.nFillBytes != 0) {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashFill, RegionName(mismatch.strName, false).c_str(),
                                         static_cast<unsigned long long>(mismatch.nFillBytes), nAddress));
        } else {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashRow, mismatch.strName.c_str(), nAddress));
        }
    }
    for (int nRow : result.uncheckedRows) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyUnchecked, FormatText(texts::kFmtCliVerifyRow, nRow).c_str()));
    }
    return kExitFailed;
}

}  // namespace

int RunVerifyCommand(const VerifyArguments& args)
{
    if (!args.project && !args.manifest) {
        throw CUsageError(MakeMessage(texts::kCliVerifyNeedsOne));
    }
    CImageArgument imageArgument;
    imageArgument.Open(args.strImage);
    CProgress progress("verify");
    const CObservedByteSource image(imageArgument.Source(), OnePassOver(progress, imageArgument.Source().Length()));

    std::optional<BuildManifest> manifest;
    VerifyRun run;
    if (args.manifest) {
        manifest = LoadManifestOption(*args.manifest);
        // Only the raw bytes can be compared; a HEX or S-record file is a text about them, which is
        // decoded when its name says what it is.
        if (manifest->form.format != ImageFormat::Binary && !imageArgument.Decoded()) {
            throw CUsageError(MakeMessage(texts::kFmtCliVerifyEncoded, kOptManifest, ShownText(*args.manifest).c_str(),
                                         kImageFormatNames[static_cast<std::size_t>(manifest->form.format)]));
        }
        const std::optional<std::vector<std::string>> rowPaths = RowFilesAtHand(*manifest, *args.manifest);
        if (!rowPaths) {
            return VerifyByManifestAlone(args.strImage, image, *manifest, args.bJson, progress);
        }
        run = VerifyAgainstManifest(image, *manifest, *rowPaths, texts::kFmtCliVerifyRow);
    } else {
        run = VerifyAgainstBuild(image, ResolveProject(*args.project, args.strImage).choices, texts::kFmtCliVerifyRow);
    }
    if (!run.outcome) {
        const Message failure = run.failure.strChinese.empty() ? MakeMessage(texts::kCliBuildEndedSilently) : run.failure;
        throw CUsageError(MakeMessage(texts::kFmtCliVerifyBuildFailed, failure));
    }
    progress.Finish();
    const VerifyOutcome& outcome = *run.outcome;
    if (args.bJson) {
        PrintJson(OutcomeJson(args.strImage, outcome, manifest.has_value()));
    } else {
        PrintOutcome(args.strImage, outcome);
    }
    return outcome.Same() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
