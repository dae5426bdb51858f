#include "cli/DiffCommand.h"

#include <nlohmann/json.hpp>

#include "cli/BuildSettings.h"
#include "cli/ChangeDiff.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestOption.h"
#include "cli/MessageLanguage.h"
#include "cli/Progress.h"
#include "cli/RecordCheckCommand.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/image/ImageDiff.h"
#include "core/project/ImageExtract.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

// As it stands by default, this is the fallback: no regions, and "bytes" as the source. The
// pointer refers to constants, so nothing has to be freed.
struct NamedLayout {
    DiffLayout layout;
    const char* pszSource = texts::kCliDiffLayoutBytes;
};

NamedLayout LayoutFromProject(const std::string& strProject, const std::string& strImage)
{
    const ReplayedLayout replayed = ReplayLayout(ResolveProject(strProject, strImage).choices);
    if (!replayed.layout) {
        throw CUsageError(MakeMessage(texts::kFmtCliDiffBuildFailed, replayed.failure.In(MessageLanguage())));
    }
    return {{CompareRegionsOf(*replayed.layout, texts::kFmtCliVerifyRow), true}, texts::kCliDiffLayoutProject};
}

NamedLayout LayoutFromManifest(const std::string& strManifest)
{
    return {{CompareRegionsOf(LoadManifestOption(strManifest), texts::kFmtCliVerifyRow), true}, texts::kCliDiffLayoutManifest};
}

// A project wins over a manifest, and a manifest over the records. The first two throw when they
// cannot be used, while records that give no regions fall through to the plain comparison.
NamedLayout ChooseLayout(const DiffArguments& args, const IByteSource& imageA)
{
    if (args.project) {
        return LayoutFromProject(*args.project, args.strImageA);
    }
    if (args.manifest) {
        return LayoutFromManifest(*args.manifest);
    }
    if (args.bRecords) {
        DiffLayout found = LayoutFoundIn(imageA, ResolveInspectSettings(args.records), texts::kFmtCliVerifyRow);
        if (!found.regions.empty()) {
            return {std::move(found), texts::kCliDiffLayoutRecords};
        }
    }
    return {};
}

// Rows and records carry their own names; the other kinds have fixed words and strName is not used
// for them.
std::string PartName(const DiffPart& part)
{
    switch (part.kind) {
    case DiffPartKind::Fill:
        return texts::kCliVerifyFill;
    case DiffPartKind::Bytes:
        return texts::kCliDiffBytes;
    case DiffPartKind::PastEnd:
        return texts::kCliVerifyPastEnd;
    case DiffPartKind::Row:
    case DiffPartKind::Record:
        break;
    }
    return part.strName;
}

// Indexed by the enum's value, so the names must keep the order of DiffPartKind, and a new kind
// needs an entry here or the read goes past the array.
const char* KindName(DiffPartKind kind)
{
    constexpr const char* kNames[] = {"row", "record", "fill", "bytes", "past_end"};
    return kNames[static_cast<int>(kind)];
}

// The region is an index into diff.parts. A difference that lies in no region is named as past the
// end.
std::string FirstWhere(const ImageDiff& diff)
{
    return diff.first && diff.first->region ? PartName(diff.parts[*diff.first->region]) : std::string(texts::kCliVerifyPastEnd);
}

void PrintDiff(const DiffArguments& args, const ImageDiff& diff)
{
    using ull = unsigned long long;
    const std::string strA = ShownText(args.strImageA);
    const std::string strB = ShownText(args.strImageB);
    if (diff.first) {
        WriteText(stdout, FormatText(texts::kFmtCliDiffFirst, strA.c_str(), strB.c_str(), static_cast<ull>(diff.first->nAddress),
                                     FirstWhere(diff).c_str(), ByteText(diff.first->expected).c_str(),
                                     ByteText(diff.first->found).c_str()));
    }
    // Printed apart from the first difference, since the shorter image may match the longer one up
    // to its end.
    if (diff.nLengthA != diff.nLengthB) {
        WriteText(stdout, FormatText(texts::kFmtCliDiffLengths, strA.c_str(), static_cast<ull>(diff.nLengthA), strB.c_str(),
                                     static_cast<ull>(diff.nLengthB)));
    }
    WriteText(stdout, texts::kCliDiffHeading);
    // Each part takes one of three forms: one line when it is the same, one line for each range
    // when it has ranges, else one line with its count and first address. Without a first address,
    // the start of the part is shown.
    for (const DiffPart& part : diff.parts) {
        const std::string strName = PartName(part);
        if (part.Same()) {
            WriteText(stdout, FormatText(texts::kFmtCliDiffSame, strName.c_str(), static_cast<ull>(part.nStart), static_cast<ull>(part.nEnd)));
        } else if (!part.count.ranges.empty()) {
            for (const ByteRange& range : part.count.ranges) {
                WriteText(stdout, FormatText(texts::kFmtCliDiffRange, strName.c_str(), static_cast<ull>(range.nStart),
                                             static_cast<ull>(range.nEnd), static_cast<ull>(range.nDiffering)));
            }
        } else {
            WriteText(stdout, FormatText(texts::kFmtCliDiffPart, strName.c_str(), static_cast<ull>(part.nStart),
                                         static_cast<ull>(part.nEnd), static_cast<ull>(part.count.nDiffering),
                                         static_cast<ull>(part.count.first.value_or(part.nStart))));
        }
    }
}

Json DiffJson(const DiffArguments& args, const char* pszLayout, const ImageDiff& diff)
{
    Json json = {{"command", "diff"},
                 {"images", Json::array({args.strImageA, args.strImageB})},
                 {"layout", pszLayout},
                 {"ok", diff.Same()},
                 {"length_a", diff.nLengthA},
                 {"length_b", diff.nLengthB},
                 {"first", nullptr},
                 {"parts", Json::array()},
                 {"differences", Json::array()},
                 {"read_failed", diff.bReadFailed}};
    if (diff.first) {
        json["first"] = {{"where", FirstWhere(diff)},
                         {"address", diff.first->nAddress},
                         {"a", diff.first->expected ? Json(*diff.first->expected) : Json(nullptr)},
                         {"b", diff.first->found ? Json(*diff.first->found) : Json(nullptr)}};
        if (diff.first->region) {
            const DiffPart& part = diff.parts[*diff.first->region];
            json["first"]["kind"] = KindName(part.kind);
            AddPartId(json["first"], part.id, false);
        } else {
            json["first"]["kind"] = KindName(DiffPartKind::PastEnd);
        }
    }
    for (const DiffPart& part : diff.parts) {
        Json item = {{"where", PartName(part)},
                     {"kind", KindName(part.kind)},
                     {"start", part.nStart},
                     {"end", part.nEnd},
                     {"size", part.nEnd - part.nStart},
                     {"same", part.Same()},
                     {"bytes", part.count.nDiffering},
                     {"address", part.count.first ? Json(*part.count.first) : Json(nullptr)}};
        AddPartId(item, part.id, false);
        if (part.kind == DiffPartKind::Bytes) {
            item["ranges"] = Json::array();
            for (const ByteRange& range : part.count.ranges) {
                item["ranges"].push_back({{"start", range.nStart},
                                          {"end", range.nEnd},
                                          {"size", range.nEnd - range.nStart},
                                          {"bytes", range.nDiffering}});
            }
        }
        if (!part.Same()) {
            Json difference = {{"where", item["where"]}, {"address", item["address"]}, {"bytes", item["bytes"]}, {"kind", item["kind"]}};
            AddPartId(difference, part.id, false);
            json["differences"].push_back(std::move(difference));
        }
        json["parts"].push_back(std::move(item));
    }
    return json;
}

}  // namespace

int RunDiffCommand(const DiffArguments& args)
{
    if (WantsChanges(args)) {
        return RunChangeDiff(args);
    }
    if (args.markdown) {
        throw CUsageError(MakeMessage(texts::kCliDiffMarkdownNeedsChanges));
    }
    if (NamesStandardStream(args.strImageA) && NamesStandardStream(args.strImageB)) {
        throw CUsageError(MakeMessage(texts::kCliBothStdin));
    }
    // Standard input first: were it closed, the other image's file would take its descriptor.
    CImageArgument argumentA;
    CImageArgument argumentB;
    if (NamesStandardStream(args.strImageB)) {
        argumentB.Open(args.strImageB);
        argumentA.Open(args.strImageA);
    } else {
        argumentA.Open(args.strImageA);
        argumentB.Open(args.strImageB);
    }
    const CFileByteSource& imageA = argumentA.Source();
    const NamedLayout chosen = ChooseLayout(args, imageA);
    // The pass reads both images side by side; the longer one says how far it has come.
    const bool bALonger = imageA.Length() >= argumentB.Source().Length();
    CProgress progress("diff");
    const CObservedByteSource observedA(imageA, bALonger ? OnePassOver(progress, imageA.Length()) : nullptr);
    const CObservedByteSource observedB(argumentB.Source(),
                                        bALonger ? nullptr : OnePassOver(progress, argumentB.Source().Length()));
    const ImageDiff diff = DiffImages(observedA, observedB, chosen.layout);
    progress.Finish();
    if (diff.bReadFailed) {
        throw CUsageError(MakeMessage(texts::kFmtCliDiffReadFailed, ShownText(args.strImageA).c_str(), ShownText(args.strImageB).c_str()));
    }
    if (args.bJson) {
        PrintJson(DiffJson(args, chosen.pszSource, diff));
    } else if (!diff.Same()) {
        PrintDiff(args, diff);
    }
    return diff.Same() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
