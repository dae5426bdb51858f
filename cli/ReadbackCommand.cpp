#include "cli/ReadbackCommand.h"

#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestOption.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "cli/VerifyCommand.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/ByteSource.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;
using ULL = unsigned long long;

IgnoredRegion ParseIgnored(const std::string& strText)
{
    const std::size_t nPlus = strText.find('+');
    if (nPlus == std::string::npos || nPlus == 0 || nPlus + 1 == strText.size()) {
        throw CUsageError(MakeMessage(texts::kFmtCliBadIgnore, kOptIgnore, ShownText(strText).c_str()));
    }
    const std::uint64_t nStart = ParseSize(kOptIgnore, strText.substr(0, nPlus));
    const std::uint64_t nLength = ParseSize(kOptIgnore, strText.substr(nPlus + 1));
    if (nLength == 0) {
        throw CUsageError(MakeMessage(texts::kFmtCliBadIgnore, kOptIgnore, ShownText(strText).c_str()));
    }
    return {nStart, nStart + nLength};
}

void PrintTail(const TailCheck& tail)
{
    if (tail.bReadFailed) {
        WriteText(stdout, texts::kCliReadbackTailReadFailed);
    } else if (!tail.bChecked) {
        WriteText(stdout, FormatText(texts::kFmtCliReadbackTailAny, static_cast<ULL>(tail.nLength)));
    } else if (tail.first) {
        WriteText(stdout, FormatText(texts::kFmtCliReadbackTailWritten, static_cast<ULL>(tail.nNotErased),
                                     static_cast<ULL>(tail.nLength), static_cast<ULL>(*tail.first)));
    } else {
        WriteText(stdout, FormatText(texts::kFmtCliReadbackTailErased, static_cast<ULL>(tail.nLength)));
    }
}

Json ReadbackJson(const ReadbackOptions& options, const TailCheck& tail)
{
    Json ignored = Json::array();
    for (const IgnoredRegion& region : options.ignored) {
        ignored.push_back({{"start", region.nStart}, {"end", region.nEnd}});
    }
    return {{"base", options.nBase},
            {"tail", options.bTailAny ? texts::kCliReadbackTailAnyName : texts::kCliReadbackTailErasedName},
            {"ignored", ignored},
            {"tail_start", tail.nStart},
            {"tail_length", tail.nLength},
            {"tail_not_erased", tail.nNotErased},
            {"tail_first", tail.first ? Json(*tail.first) : Json(nullptr)},
            {"tail_read_failed", tail.bReadFailed}};
}

}  // namespace

ReadbackOptions ReadbackOptionsOf(const ReadbackArguments& args)
{
    ReadbackOptions options;
    if (args.base) {
        options.nBase = ParseSize(kOptBase, *args.base);
    }
    if (args.tail) {
        const std::string strTail = *args.tail;
        if (strTail == texts::kCliReadbackTailAnyName) {
            options.bTailAny = true;
        } else if (strTail != texts::kCliReadbackTailErasedName && strTail != "0xFF") {
            throw CUsageError(MakeMessage(texts::kFmtCliBadTail, kOptTail, ShownText(strTail).c_str()));
        }
    }
    for (const std::string& strIgnored : args.ignored) {
        options.ignored.push_back(ParseIgnored(strIgnored));
    }
    return options;
}

int RunReadbackVerify(const VerifyArguments& args)
{
    const ReadbackOptions options = ReadbackOptionsOf(args.readback);
    // A dump is compared with the bytes the rows build, whatever form the file programmed had.
    const BuildManifest manifest = LoadManifestOption(*args.manifest);
    const std::optional<std::vector<std::string>> rowPaths = RowFilesAtHand(manifest, *args.manifest);
    if (!rowPaths) {
        throw CUsageError(MakeMessage(texts::kFmtCliReadbackNeedsRows, ShownText(*args.manifest).c_str()));
    }
    CImageArgument imageArgument;
    imageArgument.Open(args.strImage);
    CProgress progress("verify");
    const CObservedByteSource dump(imageArgument.Source(), OnePassOver(progress, imageArgument.Source().Length()));
    const ReadbackRun readback = VerifyReadback(dump, manifest, *rowPaths, options, texts::kFmtCliVerifyRow);
    if (!readback.run.outcome) {
        const Message failure =
            readback.run.failure.strChinese.empty() ? MakeMessage(texts::kCliBuildEndedSilently) : readback.run.failure;
        throw CUsageError(MakeMessage(texts::kFmtCliVerifyBuildFailed, failure));
    }
    progress.Finish();
    const VerifyOutcome& outcome = *readback.run.outcome;
    if (args.bJson) {
        Json json = OutcomeJson(args.strImage, outcome, true);
        json["ok"] = readback.Same();
        json["readback"] = ReadbackJson(options, readback.tail);
        PrintJson(json);
    } else {
        WriteText(stdout, FormatText(texts::kFmtCliReadbackImage, ShownText(args.strImage).c_str(),
                                     static_cast<ULL>(dump.Length()), static_cast<ULL>(manifest.image.nLengthWithChecksum),
                                     static_cast<ULL>(options.nBase), options.ignored.size()));
        PrintOutcome(args.strImage, outcome);
        PrintTail(readback.tail);
    }
    return readback.Same() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
