#include "cli/VerifyCommand.h"

#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/InputFileCheck.h"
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

BuildManifest LoadManifest(const std::string& strPath)
{
    ManifestFile file = ReadManifestFile(strPath);
    switch (file.error) {
    case ManifestFileError::Unreadable:
        throw CUsageError(FormatText(texts::kFmtCliNoSuchFile, kOptManifest, ShownText(strPath).c_str()));
    case ManifestFileError::NotManifest:
        throw CUsageError(FormatText(texts::kFmtCliVerifyBadManifest, kOptManifest, ShownText(strPath).c_str()));
    case ManifestFileError::None:
        break;
    }
    return std::move(file.manifest);
}

// The manifest's build as command-line arguments, so it is checked as a build's arguments are.
BuildArguments ArgumentsFromChoices(const BuildChoices& choices)
{
    BuildArguments args;
    args.platform = PlatformName(choices.platform);
    args.mode = PackModeName(choices.mode);
    args.align = std::to_string(choices.nAlign);
    if (choices.sysInfoAddr) {
        args.sysInfoAddr = FormatText("0x%X", *choices.sysInfoAddr);
    }
    if (choices.sysInfoGap) {
        args.sysInfoGap = FormatText("0x%X", *choices.sysInfoGap);
    }
    args.fastboot = choices.fastboot;
    args.files = choices.files;
    args.output = choices.strOutput;
    return args;
}

std::string ByteText(std::optional<std::uint8_t> byte)
{
    return byte ? FormatText("0x%02X", *byte) : std::string(texts::kCliVerifyNoByte);
}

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
    if (compare.bReadFailed) {
        WriteText(stdout, texts::kCliVerifyReadFailed);
    }
}

Json OutcomeJson(const std::string& strImage, const VerifyOutcome& outcome)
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
    }
    for (const RegionDifference& difference : compare.differences) {
        json["differences"].push_back({{"where", RegionName(difference.strName, false)}, {"bytes", difference.nDiffering}});
    }
    if (compare.nPastEnd != 0) {
        json["differences"].push_back({{"where", texts::kCliVerifyPastEnd}, {"bytes", compare.nPastEnd}});
    }
    return json;
}

std::string CrcText(std::optional<std::uint32_t> crc)
{
    return crc ? FormatText("0x%08X", *crc) : std::string(texts::kCliVerifyNoByte);
}

int VerifyByManifestAlone(const std::string& strImage, const IByteSource& image, const BuildManifest& manifest, bool bJson)
{
    const ManifestCheckResult result = CheckAgainstManifest(image, manifest, texts::kFmtCliVerifyRow);
    // The whole file's hash decides; the parts only say where it differs.
    const bool bSame = result.bImageSame;
    if (bJson) {
        Json json = {{"command", "verify"},
                     {"image", strImage},
                     {"ok", bSame},
                     {"rows_at_hand", false},
                     {"expected_length", manifest.image.nLengthWithChecksum},
                     {"found_length", image.Length()},
                     {"mismatches", Json::array()},
                     {"unchecked_rows", result.uncheckedRows}};
        for (const ManifestMismatch& mismatch : result.mismatches) {
            Json item = {{"where", RegionName(mismatch.strName, false)}, {"address", mismatch.nAddress}};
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
    if (image.Length() != manifest.image.nLengthWithChecksum) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyLengths, static_cast<unsigned long long>(manifest.image.nLengthWithChecksum),
                                     static_cast<unsigned long long>(image.Length())));
    }
    for (const ManifestMismatch& mismatch : result.mismatches) {
        const auto nAddress = static_cast<unsigned long long>(mismatch.nAddress);
        if (mismatch.expectedCrc && mismatch.foundCrc == mismatch.expectedCrc) {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashRecordBytes, mismatch.strName.c_str(), nAddress));
        } else if (mismatch.expectedCrc) {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashRecord, mismatch.strName.c_str(), nAddress,
                                         CrcText(mismatch.foundCrc).c_str(), *mismatch.expectedCrc));
        } else if (mismatch.strName.empty()) {
            WriteText(stdout, FormatText(texts::kFmtCliVerifyHashFill, texts::kCliVerifyFill,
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
        throw CUsageError(texts::kCliVerifyNeedsOne);
    }
    CFileByteSource image;
    std::error_code ec;
    if (const char* pszFormat = NoFileToReadFormat(args.strImage, ec)) {
        throw CUsageError(FormatText(pszFormat, kArgImage, ShownText(args.strImage).c_str()));
    }
    if (!image.Open(args.strImage)) {
        throw CUsageError(FormatText(texts::kFmtCliInspectUnreadable, ShownText(args.strImage).c_str()));
    }

    std::optional<BuildManifest> manifest;
    BuildArguments buildArgs;
    if (args.manifest) {
        manifest = LoadManifest(*args.manifest);
        const std::optional<BuildChoices> fromManifest = ChoicesFromManifest(*manifest, *args.manifest, args.strImage);
        if (!fromManifest) {
            return VerifyByManifestAlone(args.strImage, image, *manifest, args.bJson);
        }
        buildArgs = ArgumentsFromChoices(*fromManifest);
    } else {
        buildArgs.project = args.project;
        buildArgs.output = args.strImage;
    }
    const BuildChoices choices = ResolveBuild(buildArgs).choices;
    const VerifyRun run = VerifyAgainstBuild(image, choices, manifest ? &*manifest : nullptr, texts::kFmtCliVerifyRow);
    if (!run.outcome) {
        const std::string strText = run.strFailure.empty() ? std::string(texts::kCliBuildEndedSilently) : run.strFailure;
        throw CUsageError(FormatText(texts::kFmtCliVerifyBuildFailed, strText.c_str()));
    }
    const VerifyOutcome& outcome = *run.outcome;
    if (args.bJson) {
        PrintJson(OutcomeJson(args.strImage, outcome));
    } else {
        PrintOutcome(args.strImage, outcome);
    }
    return outcome.Same() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
