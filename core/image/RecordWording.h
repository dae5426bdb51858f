#pragma once

#include <optional>
#include <string>

#include "core/base/Texts.h"
#include "core/image/RecordDecode.h"

namespace corva {

// Inspect's records, checks and findings in the words of one language.
std::string RecordPartName(const RecordPart& part, const texts::ReportWords& words = texts::kReportEnglish);
const char* CheckName(CheckKind kind, const texts::ReportWords& words = texts::kReportEnglish);
std::string CheckDetailText(const CheckDetail& detail, const texts::ReportWords& words = texts::kReportEnglish);

// A check as a report line says it: its subject, its name and, when it failed, what it found.
struct CheckWording {
    std::string strSubject;
    const char* pszName;
    std::string strDetail;
};
CheckWording WordCheck(const InspectCheck& check, const texts::ReportWords& words);

// The record copy a name in corva-cli's English words gives (as a manifest stores it), if any.
std::optional<RecordPart> RecordPartNamed(const std::string& strName);

}  // namespace corva
