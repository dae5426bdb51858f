#include "core/project/ImageVerify.h"

#include <filesystem>
#include <memory>

#include "core/base/NumberText.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/image/ImageBuild.h"
#include "core/image/ManifestPlan.h"
#include "core/project/Replay.h"

namespace corva {

namespace {

CImageWriter::Sink SinkInto(CImageComparer& comparer)
{
    return [&comparer](const std::uint8_t* pData, std::size_t nCount) { return comparer.Feed(pData, nCount); };
}

}  // namespace

VerifyRun VerifyAgainstBuild(const IByteSource& image, const BuildChoices& choices, const char* pszRowFormat)
{
    VerifyRun run;
    CReplay replay(choices);
    run.layout = LayoutMapInputOf(replay.m_logic);
    if (replay.m_report.outcome != BuildOutcome::Ready) {
        run.failure = replay.Failure();
        return run;
    }
    replay.m_wnd.ClearMessages();
    std::optional<BuildPlan> plan = replay.m_logic.PlanOfFields();
    if (!plan) {
        run.failure = replay.m_wnd.ShownMessages().empty() ? Message() : replay.m_wnd.ShownMessages().back();
        return run;
    }
    CImageComparer comparer(image, CompareRegionsOf(run.layout, pszRowFormat));
    CImageBuild build(std::move(*plan));
    if (const FailureText failure = build.BuildInto(SinkInto(comparer))) {
        run.failure = *failure;
        return run;
    }
    // The output's records are placed from what the build found: the map shows those.
    run.layout = MapInputOfPlan(build.Plan());
    VerifyOutcome outcome;
    outcome.compare = comparer.Finish();
    run.outcome = std::move(outcome);
    return run;
}

VerifyRun VerifyAgainstManifest(const IByteSource& image, const BuildManifest& manifest,
                                const std::vector<std::string>& rowPaths, const char* pszRowFormat)
{
    return VerifyAgainstManifest(image, manifest, rowPaths, pszRowFormat, nullptr);
}

VerifyRun VerifyAgainstManifest(const IByteSource& image, const BuildManifest& manifest,
                                const std::vector<std::string>& rowPaths, const char* pszRowFormat, const ExpectedMask& mask)
{
    VerifyRun run;
    RecordWords words;
    CImageBuild build(PlanOfManifest(manifest, rowPaths, words));
    run.layout = MapInputOfPlan(build.Plan());
    run.layout.burnImageCopyInRow1 = BurnImageCopyOfRow1(build.Plan());

    CImageComparer comparer(image, CompareRegionsOf(run.layout, pszRowFormat));
    // A padded file is compared with its padding; the digests are those of the raw image all the same.
    std::vector<std::uint8_t> masked;
    std::uint64_t nPos = 0;
    const CImageWriter::Sink maskedSink = [&](const std::uint8_t* pData, std::size_t nCount) {
        masked.assign(pData, pData + nCount);
        mask(nPos, masked.data(), nCount);
        nPos += nCount;
        return comparer.Feed(masked.data(), nCount);
    };
    if (const FailureText failure = build.BuildInto(mask ? maskedSink : SinkInto(comparer), manifest.form.padTo, true)) {
        run.failure = *failure;
        return run;
    }
    run.layout = MapInputOfPlan(build.Plan());

    const BuildManifest rendered = build.Manifest();
    VerifyOutcome outcome;
    outcome.compare = comparer.Finish();
    for (std::size_t i = 0; i < manifest.rows.size() && i < rendered.rows.size(); ++i) {
        if (manifest.rows[i].strSha256 != rendered.rows[i].strSha256) {
            outcome.changedRows.push_back(static_cast<int>(i) + 1);
        }
    }
    outcome.bImageHashDiffers = manifest.image.strSha256 != rendered.image.strSha256;
    outcome.strManifestSha256 = manifest.image.strSha256;
    outcome.strBuiltSha256 = rendered.image.strSha256;
    run.outcome = std::move(outcome);
    return run;
}

std::optional<std::string> RowFileAtHand(const std::string& strFile, const std::string& strManifest)
{
    std::error_code ec;
    const std::filesystem::path given = PathFromUtf8(strFile);
    if (std::filesystem::is_regular_file(given, ec)) {
        return strFile;
    }
    const std::filesystem::path beside = PathFromUtf8(strManifest).parent_path() / given;
    // Joining a folder with an absolute path gives that absolute path again, which has already
    // been tried, so only relative names are looked for beside the manifest.
    if (given.is_relative() && std::filesystem::is_regular_file(beside, ec)) {
        return Utf8FromPath(beside);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> RowFilesAtHand(const BuildManifest& manifest, const std::string& strManifest)
{
    std::vector<std::string> paths;
    for (const ManifestRow& row : manifest.rows) {
        const std::optional<std::string> file = RowFileAtHand(row.strFile, strManifest);
        if (!file) {
            return std::nullopt;
        }
        paths.push_back(FullPathFromWorkingFolder(*file, strManifest));
    }
    return paths;
}

}  // namespace corva
