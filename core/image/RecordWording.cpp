#include "core/image/RecordWording.h"

#include "core/base/NumberText.h"

namespace corva {

static_assert(std::tuple_size_v<decltype(texts::ReportWords::records)> == kRecordKinds);
static_assert(std::tuple_size_v<decltype(texts::ReportWords::checks)> == kCheckKinds);
static_assert(std::tuple_size_v<decltype(texts::ReportWords::findings)> == kCheckFindings);

std::string RecordPartName(const RecordPart& part, const texts::ReportWords& words)
{
    const char* pszRecord = words.records.at(static_cast<std::size_t>(part.kind));
    switch (part.nCopy) {
    case RecordPart::kOnly:
        return pszRecord;
    case RecordPart::kBoth:
        return FormatText(words.pszCopiesFormat, pszRecord);
    default:
        return FormatText(words.pszCopyFormat, pszRecord, part.nCopy);
    }
}

const char* CheckName(CheckKind kind, const texts::ReportWords& words)
{
    return words.checks.at(static_cast<std::size_t>(kind));
}

std::string CheckDetailText(const CheckDetail& detail, const texts::ReportWords& words)
{
    // Every finding's text takes its numbers in this order; a text may use fewer.
    return FormatText(words.findings.at(static_cast<std::size_t>(detail.finding)), detail.values[0], detail.values[1],
                      detail.values[2]);
}

CheckWording WordCheck(const InspectCheck& check, const texts::ReportWords& words)
{
    return {RecordPartName(check.subject, words), CheckName(check.kind, words),
            check.bPassed ? std::string() : CheckDetailText(check.detail, words)};
}

std::optional<RecordPart> RecordPartNamed(const std::string& strName)
{
    for (std::size_t i = 0; i < kRecordKinds; ++i) {
        for (const int nCopy : {RecordPart::kOnly, 1, 2, RecordPart::kBoth}) {
            const RecordPart part{static_cast<RecordKind>(i), nCopy};
            if (RecordPartName(part) == strName) {
                return part;
            }
        }
    }
    return std::nullopt;
}

}  // namespace corva
