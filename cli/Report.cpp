#include "cli/Report.h"

#include <iterator>

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/MessageLanguage.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"

namespace corva::cli {

void PrintMessageBox(std::FILE* pStream, const Message& message)
{
    WriteText(pStream, OneLine(message.In(MessageLanguage())) + '\n');
}

void PrintBuildMessages(const std::vector<BuildMessage>& messages, bool bSkipErrors)
{
    for (const BuildMessage& message : messages) {
        if (message.kind == MessageKind::Warning) {
            PrintWarning(message.message);
        } else if (message.kind == MessageKind::Error && !bSkipErrors) {
            PrintError(message.message);
        }
    }
}

nlohmann::ordered_json BuildMessageJson(const BuildMessage& message)
{
    return {{"text", message.message.strChinese},
            {"warning", message.kind == MessageKind::Warning},
            {"code", message.message.strCode}};
}

std::string ByteText(std::optional<std::uint8_t> byte)
{
    return byte ? FormatText("0x%02X", *byte) : std::string(texts::kCliVerifyNoByte);
}

std::string OneLine(const std::string& strText)
{
    std::string strLine = strText;
    while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r')) {
        strLine.pop_back();
    }
    for (char& ch : strLine) {
        if (ch == '\n' || ch == '\r') {
            ch = ' ';
        }
    }
    return strLine;
}

namespace {

std::string MessageLine(const Message& message, const char* pszCoded, const char* pszPlain)
{
    const std::string strText = OneLine(message.In(MessageLanguage()));
    return message.strCode.empty() ? FormatText(pszPlain, strText.c_str())
                                   : FormatText(pszCoded, strText.c_str(), message.strCode.c_str());
}

}  // namespace

void PrintError(const Message& message)
{
    WriteAlways(stderr, MessageLine(message, texts::kFmtCliErrorCoded, texts::kFmtCliError));
}

void PrintWarning(const Message& message)
{
    WriteText(stderr, MessageLine(message, texts::kFmtCliWarningCoded, texts::kFmtCliWarning));
}

bool FlushReport()
{
    // fflush tells only of this flush; ferror also remembers a write that failed earlier.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void PrintJson(const nlohmann::ordered_json& json)
{
    // Every document says first which shape it has.
    nlohmann::ordered_json document = json;
    if (json.is_object() && !json.contains("schema_version")) {
        document = {{"schema_version", kJsonSchemaVersion}};
        for (const auto& [strKey, value] : json.items()) {
            document[strKey] = value;
        }
    }
    const std::string strText = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    WriteAlways(stdout, strText + '\n');
}

void AddPartId(nlohmann::ordered_json& item, const PartId& id, bool bWithKind)
{
    constexpr const char* kKinds[] = {"row", "record", "fill", "past_end", "padding"};
    constexpr const char* kRecords[] = {"image_header",  "file_table",       "sysinfo_record", "loader_header",
                                        "sysinfo_block", "burnimage_header", "image_checksum"};
    static_assert(std::size(kRecords) == kRecordKinds);
    if (bWithKind) {
        item["kind"] = kKinds[static_cast<std::size_t>(id.kind)];
    }
    if (id.kind == PartKind::Row) {
        item["row"] = id.nRow;
    }
    if (id.kind == PartKind::Record) {
        item["record"] = id.record ? nlohmann::ordered_json(kRecords[static_cast<std::size_t>(id.record->kind)]) : nullptr;
        const int nCopy = id.record ? id.record->nCopy : RecordPart::kOnly;
        item["copy"] = nCopy > 0 ? nlohmann::ordered_json(nCopy) : nCopy == RecordPart::kBoth ? nlohmann::ordered_json("both") : nullptr;
    }
}

}  // namespace corva::cli
