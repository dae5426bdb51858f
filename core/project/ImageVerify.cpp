#include "core/project/ImageVerify.h"

#include <filesystem>
#include <memory>

#include "core/base/NumberText.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/project/Replay.h"

namespace corva {

VerifyRun VerifyAgainstBuild(const IByteSource& image, BuildChoices choices, const BuildManifest* pManifest,
                             const char* pszRowFormat, std::optional<std::uint64_t> padTo)
{
    VerifyRun run;
    auto replay = std::make_unique<CReplay>(choices);
    // Offsets the replay does not give by itself were typed by hand: type them too. Typing one
    // lays the rows after it afresh, so the rows are looked at again after each replay.
    for (int nPass = 0; pManifest && nPass <= kMaxRows && replay->m_report.outcome == BuildOutcome::Ready; ++nPass) {
        const LayoutMapInput input = LayoutMapInputOf(replay->m_logic);
        bool bTyped = false;
        for (const ManifestRow& row : pManifest->rows) {
            const auto nRow = static_cast<std::size_t>(row.nRow);
            if (nRow >= 1 && nRow <= input.rows.size() && input.rows[nRow - 1].entry.dwOffset != row.entry.dwOffset) {
                choices.offsets[row.nRow] = row.entry.dwOffset;
                bTyped = true;
            }
        }
        if (!bTyped) {
            break;
        }
        replay = std::make_unique<CReplay>(choices);
    }
    run.layout = LayoutMapInputOf(replay->m_logic);
    if (replay->m_report.outcome != BuildOutcome::Ready) {
        run.strFailure = replay->Failure();
        return run;
    }

    CImageComparer comparer(image, CompareRegionsOf(run.layout, pszRowFormat));
    const CImageWriter::Sink sink = [&comparer](const std::uint8_t* pData, std::size_t nCount) {
        return comparer.Feed(pData, nCount);
    };
    replay->m_logic.SetOutputSink(&sink);
    // Hashes only where there is a manifest to hold them against: against a project they would
    // cost more than the whole comparison.
    BuildManifest rendered;
    if (pManifest) {
        replay->m_logic.SetBuildManifest(&rendered);
    }
    // The padding of a padded file is compared too.
    replay->m_logic.SetOutputForm({ImageFormat::Binary, padTo, 0});
    replay->m_wnd.ClearMessages();
    replay->m_wnd.Click(IDC_BTN_OUTPUT);
    const auto& kinds = replay->m_wnd.MessageKinds();
    if (kinds.empty() || kinds.back() != MessageKind::Done) {
        run.strFailure = kinds.empty() ? std::string() : replay->m_wnd.Messages().back();
        return run;
    }
    // The output's records are placed from what the build found: the map shows those.
    run.layout = LayoutMapInputOf(replay->m_logic);

    VerifyOutcome outcome;
    outcome.compare = comparer.Finish();
    if (pManifest) {
        for (std::size_t i = 0; i < pManifest->rows.size() && i < rendered.rows.size(); ++i) {
            if (pManifest->rows[i].strSha256 != rendered.rows[i].strSha256) {
                outcome.changedRows.push_back(static_cast<int>(i) + 1);
            }
        }
        outcome.bImageHashDiffers = pManifest->image.strSha256 != rendered.image.strSha256;
        outcome.strManifestSha256 = pManifest->image.strSha256;
        outcome.strBuiltSha256 = rendered.image.strSha256;
    }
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
    if (given.is_relative() && std::filesystem::is_regular_file(beside, ec)) {
        return Utf8FromPath(beside);
    }
    return std::nullopt;
}

std::optional<BuildChoices> ChoicesFromManifest(const BuildManifest& manifest, const std::string& strManifest,
                                                const std::string& strImage)
{
    BuildChoices choices;
    const RecordSettings& settings = manifest.settings;
    choices.platform = settings.platform;
    choices.mode = settings.mode;
    choices.nAlign = static_cast<int>(manifest.nAlign);
    ChooseSysInfoSettings(settings, choices);
    for (const ManifestRow& row : manifest.rows) {
        const std::optional<std::string> file = RowFileAtHand(row.strFile, strManifest);
        if (!file) {
            return std::nullopt;
        }
        const std::string strFull = FullPathFromWorkingFolder(*file, strManifest);
        if (settings.bFastboot && row.nRow == kFastbootRow) {
            choices.fastboot = strFull;
        } else {
            choices.files.push_back(strFull);
        }
    }
    choices.strOutput = strImage;
    return choices;
}

}  // namespace corva
