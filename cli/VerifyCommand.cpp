#include "cli/VerifyCommand.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/InputFileCheck.h"
#include "cli/ManifestJson.h"
#include "cli/Replay.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/files/ByteSource.h"
#include "core/files/FileIo.h"
#include "core/image/ImageCompare.h"
#include "core/image/Manifest.h"
#include "core/image/ManifestCheck.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

// A row file named in a manifest: as given from the working folder, else beside the manifest.
std::optional<std::string> RowFileAtHand(const std::string& strFile, const std::string& strManifest)
{
    std::error_code ec;
    const std::filesystem::path given = PathFromUtf8(strFile);
    if (std::filesystem::is_regular_file(given, ec)) {
        return strFile;
    }
    const std::filesystem::path beside = PathFromUtf8(strManifest).parent_path() / given;
    if (given.is_relative() && std::filesystem::is_regular_file(beside, ec)) {
        return Utf8FromPath(beside);
    }
    return std::nullopt;
}

// The build a manifest describes, or nothing when a row file is not at hand. Offsets the replay
// gives by itself are left to it, as the window would.
std::optional<BuildArguments> ArgumentsFromManifest(const Json& manifest, const std::string& strManifest,
                                                    const std::string& strImage)
{
    BuildArguments args;
    args.platform = manifest["platform"].get<std::string>();
    args.mode = manifest["mode"].get<std::string>();
    args.align = std::to_string(manifest["align"].get<std::uint32_t>());
    if (manifest.value("sysinfo_addr", 0U) != 0) {
        args.sysInfoAddr = FormatText("0x%X", manifest["sysinfo_addr"].get<std::uint32_t>());
    }
    if (manifest.value("sysinfo_gap", 0U) != 0) {
        args.sysInfoGap = FormatText("0x%X", manifest["sysinfo_gap"].get<std::uint32_t>());
    }
    const bool bFastboot = manifest.value("fastboot", false);
    for (const Json& row : manifest["rows"]) {
        const std::optional<std::string> file = RowFileAtHand(row["file"].get<std::string>(), strManifest);
        if (!file) {
            return std::nullopt;
        }
        if (bFastboot && row["row"] == kFastbootRow) {
            args.fastboot = *file;
        } else {
            args.files.push_back(*file);
        }
    }
    args.output = strImage;
    return args;
}

std::string RegionName(const std::string& strName, bool bPastEnd)
{
    if (!strName.empty()) {
        return strName;
    }
    return bPastEnd ? texts::kCliVerifyPastEnd : texts::kCliVerifyFill;
}

struct VerifyOutcome {
    CompareResult compare;
    std::vector<std::string> changedRows;  // rows whose file no longer has the manifest's SHA-256
    bool bImageHashDiffers = false;        // the manifest's image is not the one the files give now

    bool Same() const { return compare.Same() && changedRows.empty() && !bImageHashDiffers; }
};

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
    for (const std::string& strRow : outcome.changedRows) {
        WriteText(stdout, FormatText(texts::kFmtCliVerifyRowChanged, strRow.c_str()));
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
                 {"changed_rows", outcome.changedRows},
                 {"read_failed", compare.bReadFailed}};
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

    std::optional<Json> manifest;
    BuildArguments buildArgs;
    if (args.manifest) {
        manifest = LoadManifestJson(*args.manifest);
        std::optional<BuildArguments> fromManifest;
        try {
            fromManifest = ArgumentsFromManifest(*manifest, *args.manifest, args.strImage);
        } catch (const nlohmann::json::exception&) {
            throw CUsageError(FormatText(texts::kFmtCliVerifyBadManifest, kOptManifest, ShownText(*args.manifest).c_str()));
        }
        if (!fromManifest) {
            BuildManifest facts;
            try {
                facts = ManifestFromJson(*manifest);
            } catch (const std::exception&) {
                throw CUsageError(FormatText(texts::kFmtCliVerifyBadManifest, kOptManifest, ShownText(*args.manifest).c_str()));
            }
            return VerifyByManifestAlone(args.strImage, image, facts, args.bJson);
        }
        buildArgs = std::move(*fromManifest);
    } else {
        buildArgs.project = args.project;
        buildArgs.output = args.strImage;
    }
    BuildChoices choices = ResolveBuild(buildArgs).choices;

    auto replay = std::make_unique<CReplay>(choices);
    if (manifest) {
        // Offsets the replay does not give by itself were typed by hand: type them too.
        const LayoutMapInput input = LayoutMapInputOf(replay->m_logic);
        for (const Json& row : (*manifest)["rows"]) {
            const auto nRow = row["row"].get<std::size_t>();
            if (nRow >= 1 && nRow <= input.rows.size() && input.rows[nRow - 1].entry.dwOffset != row["offset"].get<std::uint32_t>()) {
                choices.offsets[static_cast<int>(nRow)] = row["offset"].get<std::uint32_t>();
            }
        }
        if (!choices.offsets.empty()) {
            replay = std::make_unique<CReplay>(choices);
        }
    }
    if (replay->m_report.outcome != BuildOutcome::Ready) {
        throw CUsageError(FormatText(texts::kFmtCliVerifyBuildFailed, replay->Failure().c_str()));
    }

    CImageComparer comparer(image, CompareRegionsOf(LayoutMapInputOf(replay->m_logic), texts::kFmtCliVerifyRow));
    const CImageWriter::Sink sink = [&comparer](const std::uint8_t* pData, std::size_t nCount) {
        return comparer.Feed(pData, nCount);
    };
    replay->m_logic.SetOutputSink(&sink);
    BuildManifest rendered;
    replay->m_logic.SetBuildManifest(&rendered);
    replay->m_wnd.ClearMessages();
    replay->m_wnd.Click(IDC_BTN_OUTPUT);
    const auto& kinds = replay->m_wnd.MessageKinds();
    if (kinds.empty() || kinds.back() != MessageKind::Done) {
        const std::string strText = kinds.empty() ? std::string(texts::kCliBuildEndedSilently) : replay->m_wnd.Messages().back();
        throw CUsageError(FormatText(texts::kFmtCliVerifyBuildFailed, strText.c_str()));
    }

    VerifyOutcome outcome{comparer.Finish(), {}, false};
    if (manifest) {
        const Json& rows = (*manifest)["rows"];
        for (std::size_t i = 0; i < rows.size() && i < rendered.rows.size(); ++i) {
            if (rows[i].value("sha256", std::string()) != rendered.rows[i].strSha256) {
                outcome.changedRows.push_back(FormatText(texts::kFmtCliVerifyRow, static_cast<int>(i) + 1));
            }
        }
        outcome.bImageHashDiffers = (*manifest)["image"].value("sha256", std::string()) != rendered.image.strSha256;
    }
    if (args.bJson) {
        PrintJson(OutcomeJson(args.strImage, outcome));
    } else {
        PrintOutcome(args.strImage, outcome);
    }
    return outcome.Same() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
