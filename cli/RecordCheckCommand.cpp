#include "cli/RecordCheckCommand.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/Report.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/image/RecordDecode.h"
#include "core/image/Platforms.h"
#include "core/project/ValueParsing.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string strText;
    for (std::uint8_t b : bytes) {
        strText += FormatText("%02X", b);
    }
    return strText;
}

void PrintText(const std::string& strImage, const InspectSettings& settings, const InspectResult& result)
{
    WriteText(stdout, FormatText(texts::kFmtCliInspectHeading, strImage.c_str(),
                                 static_cast<unsigned long long>(result.nFileLength), PlatformName(settings.platform),
                                 PackModeName(settings.mode)));
    for (const InspectRecord& record : result.records) {
        WriteText(stdout, FormatText(texts::kFmtCliInspectRecord, record.strName.c_str(),
                                     static_cast<unsigned long long>(record.nOffset), record.nLength));
        for (const InspectField& field : record.fields) {
            WriteText(stdout, field.IsWord() ? FormatText(texts::kFmtCliInspectWordField, field.strName.c_str(), field.Word())
                                             : FormatText(texts::kFmtCliInspectBytesField, field.strName.c_str(),
                                                          HexBytes(field.bytes).c_str()));
        }
    }
    std::size_t nFailed = 0;
    for (const InspectCheck& check : result.checks) {
        nFailed += check.bPassed ? 0 : 1;
        WriteText(stdout, check.bPassed ? FormatText(texts::kFmtCliInspectPassed, check.strSubject.c_str(), check.strName.c_str())
                                        : FormatText(texts::kFmtCliInspectFailed, check.strSubject.c_str(),
                                                     check.strName.c_str(), check.strDetail.c_str()));
    }
    WriteText(stdout, nFailed == 0 ? FormatText(texts::kFmtCliInspectSummaryPassed, result.checks.size())
                                   : FormatText(texts::kFmtCliInspectSummaryFailed, nFailed, result.checks.size()));
}

Json ResultJson(const std::string& strImage, const InspectSettings& settings, const InspectResult& result)
{
    Json json = {{"command", "inspect"},
                 {"image", strImage},
                 {"platform", PlatformName(settings.platform)},
                 {"mode", PackModeName(settings.mode)},
                 {"ok", result.AllPassed()},
                 {"file_length", result.nFileLength},
                 {"image_length", result.nImageLength},
                 {"records", Json::array()},
                 {"checks", Json::array()}};
    for (const InspectRecord& record : result.records) {
        Json fields = Json::array();
        for (const InspectField& field : record.fields) {
            fields.push_back({{"name", field.strName},
                              {"value", field.IsWord() ? Json(field.Word()) : Json(HexBytes(field.bytes))}});
        }
        // offset and length as scripts first read them; start, end and size as every other report says.
        Json item = {{"name", record.strName},
                     {"offset", record.nOffset},
                     {"length", record.nLength},
                     {"start", record.nOffset},
                     {"end", record.nOffset + record.nLength},
                     {"size", record.nLength},
                     {"fields", fields}};
        AddPartId(item, PartId::Record(record.part), false);
        json["records"].push_back(std::move(item));
    }
    for (const InspectCheck& check : result.checks) {
        constexpr const char* kCheckIds[] = {"in_image", "length", "crc", "fixed_words", "fill_bytes", "identical", "second_copy"};
        static_assert(std::size(kCheckIds) == kCheckKinds);
        Json item = {{"subject", check.strSubject}, {"check", check.strName}, {"ok", check.bPassed}, {"detail", check.strDetail}};
        AddPartId(item, PartId::Record(check.subject), false);
        item["check_id"] = kCheckIds[static_cast<std::size_t>(check.kind)];
        json["checks"].push_back(std::move(item));
    }
    return json;
}

}  // namespace

InspectSettings ResolveInspectSettings(const RecordOptions& args)
{
    InspectSettings settings;
    settings.platform = ParsePlatform(kOptPlatform, args.strPlatform);
    if (args.mode) {
        settings.mode = ParsePackMode(kOptMode, *args.mode);
    }
    const char* pszPlatform = PlatformName(settings.platform);
    const char* pszMode = PackModeName(settings.mode);
    if (settings.platform != ChipPlatform::R260 && settings.mode != PackMode::Normal) {
        throw CUsageError(MakeMessage(texts::kFmtCliInspectModeUnused, pszMode));
    }
    const SysInfoUse sysInfoUse = PlatformSysInfoUse(settings);
    const bool bHasSysInfo = sysInfoUse != SysInfoUse::None;
    for (const auto& [pszOption, value] : {std::pair{kOptSysInfoAddr, &args.sysInfoAddr}, std::pair{kOptSysInfoGap, &args.sysInfoGap}}) {
        if (*value && !bHasSysInfo) {
            throw CUsageError(MakeMessage(texts::kFmtCliInspectNoSysInfo, pszOption, pszPlatform, pszMode));
        }
    }
    if (sysInfoUse == SysInfoUse::Required && (!args.sysInfoAddr || !args.sysInfoGap)) {
        throw CRefusal(MakeMessage(texts::kFmtCliInspectNeedsSysInfo, pszMode));
    }
    if (args.sysInfoAddr) {
        settings.nSysInfoAddr = ParseNumber32(kOptSysInfoAddr, *args.sysInfoAddr);
    }
    if (args.sysInfoGap) {
        settings.nSysInfoGap = ParseNumber32(kOptSysInfoGap, *args.sysInfoGap);
    }
    return settings;
}

int RunInspectCommand(const InspectArguments& args)
{
    const InspectSettings settings = ResolveInspectSettings(args.records);
    CImageArgument image;
    image.Open(args.strImage);
    const InspectResult result = InspectImage(image.Source(), settings);
    if (args.bJson) {
        PrintJson(ResultJson(args.strImage, settings, result));
    } else {
        PrintText(args.strImage, settings, result);
    }
    return result.AllPassed() ? kExitSuccess : kExitFailed;
}

}  // namespace corva::cli
