#include "cli/CheckReport.h"

#include <algorithm>

#include "cli/CliTexts.h"
#include "cli/MessageLanguage.h"
#include "cli/Report.h"
#include "cli/ReportFile.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"

namespace corva::cli {

namespace {

using Json = nlohmann::ordered_json;

std::size_t FailedCount(const std::vector<PolicyOutcome>& outcomes)
{
    return static_cast<std::size_t>(
        std::count_if(outcomes.begin(), outcomes.end(), [](const PolicyOutcome& o) { return !o.bPassed; }));
}

std::string Xml(const std::string& str)
{
    std::string strOut;
    for (const char c : str) {
        switch (c) {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        case '\n': strOut += "&#10;"; break;
        default: strOut += c; break;
        }
    }
    return strOut;
}

std::string FailureText(const PolicyOutcome& o)
{
    std::string str = o.strSubject + ": " + o.strValue + " (limit " + o.strLimit + ")";
    for (const Message& message : o.messages) {
        // Appended piece by piece: GCC 12 warns falsely of an overlap in "literal" + a temporary.
        str += '\n';
        str += OneLine(message.In(MessageLanguage()));
        str += " [" + message.strCode + "]";
    }
    return str;
}

}  // namespace

std::string CheckText(const std::vector<PolicyOutcome>& outcomes)
{
    std::string str;
    for (const PolicyOutcome& o : outcomes) {
        str += FormatText(texts::kFmtCliCheckLine, o.bPassed ? texts::kCliCheckPass : texts::kCliCheckFail, o.strRule.c_str(),
                          o.strSubject.c_str(), o.strValue.c_str(), o.strLimit.c_str());
        for (const Message& message : o.messages) {
            str += FormatText(texts::kFmtCliCheckWarning, OneLine(message.In(MessageLanguage())).c_str(), message.strCode.c_str());
        }
    }
    const std::size_t nFailed = FailedCount(outcomes);
    str += nFailed ? FormatText(texts::kFmtCliCheckSummary, nFailed, outcomes.size())
                   : FormatText(texts::kFmtCliCheckAllHeld, outcomes.size());
    return str;
}

Json CheckJson(const CheckInputs& inputs, const std::vector<PolicyOutcome>& outcomes)
{
    Json json = {{"command", "check"},
                 {"image", inputs.strImage},
                 {"policy", inputs.strPolicy},
                 {"baseline", inputs.baseline ? Json(*inputs.baseline) : Json(nullptr)},
                 {"ok", FailedCount(outcomes) == 0},
                 {"failed", FailedCount(outcomes)},
                 {"rules", Json::array()}};
    for (const PolicyOutcome& o : outcomes) {
        Json rule = {{"rule", o.strRule}, {"subject", o.strSubject}, {"passed", o.bPassed},
                     {"value", o.strValue}, {"limit", o.strLimit},   {"messages", Json::array()}};
        for (const Message& message : o.messages) {
            rule["messages"].push_back({{"code", message.strCode}, {"text", message.In(MessageLanguage())}});
        }
        json["rules"].push_back(std::move(rule));
    }
    return json;
}

std::string CheckJunit(const CheckInputs& inputs, const std::vector<PolicyOutcome>& outcomes)
{
    const std::string strSuite = Xml("corva-cli check " + ShownText(inputs.strImage));
    std::string str = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    str += FormatText("<testsuites name=\"corva-cli check\" tests=\"%zu\" failures=\"%zu\" errors=\"0\">\n", outcomes.size(),
                      FailedCount(outcomes));
    str += FormatText("  <testsuite name=\"%s\" tests=\"%zu\" failures=\"%zu\" errors=\"0\" skipped=\"0\">\n", strSuite.c_str(),
                      outcomes.size(), FailedCount(outcomes));
    for (const PolicyOutcome& o : outcomes) {
        const std::string strName = Xml(o.strRule + " " + o.strSubject);
        str += FormatText("    <testcase classname=\"corva.check\" name=\"%s\"", strName.c_str());
        if (o.bPassed) {
            str += "/>\n";
            continue;
        }
        const std::string strFailure = Xml(FailureText(o));
        str += FormatText(">\n      <failure type=\"%s\" message=\"%s\">%s</failure>\n    </testcase>\n", Xml(o.strRule).c_str(),
                          strFailure.c_str(), strFailure.c_str());
    }
    str += "  </testsuite>\n</testsuites>\n";
    return str;
}

std::string CheckMarkdown(const CheckInputs& inputs, const std::vector<PolicyOutcome>& outcomes)
{
    const std::size_t nFailed = FailedCount(outcomes);
    std::string str = FormatText(texts::kFmtCliCheckMdHeading, MarkdownCell(ShownText(inputs.strImage)).c_str());
    str += nFailed ? FormatText(texts::kFmtCliCheckMdFailed, nFailed, outcomes.size())
                   : FormatText(texts::kFmtCliCheckMdHeld, outcomes.size());
    str += texts::kCliCheckMdTable;
    for (const PolicyOutcome& o : outcomes) {
        std::string strValue = o.strValue;
        for (const Message& message : o.messages) {
            strValue += "; ";
            strValue += message.In(MessageLanguage());
            strValue += " [" + message.strCode + "]";
        }
        str += "| " + std::string(o.bPassed ? texts::kCliCheckMdPass : texts::kCliCheckMdFail) + " | `" + MarkdownCell(o.strRule) + "` | " + MarkdownCell(o.strSubject) +
               " | " + MarkdownCell(strValue) + " | " + MarkdownCell(o.strLimit) + " |\n";
    }
    return str;
}

}  // namespace corva::cli
