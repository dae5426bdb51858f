#pragma once

#include <optional>
#include <string>

#include "core/base/Texts.h"
#include "core/image/ImageInspect.h"

namespace corva {

// Inspect's records, checks and findings in the words of one language.
std::string RecordPartName(const RecordPart& part, const texts::InspectWords& words = texts::kInspectEnglish);
const char* InspectCheckName(InspectCheckKind kind, const texts::InspectWords& words = texts::kInspectEnglish);
std::string InspectDetailText(const InspectDetail& detail, const texts::InspectWords& words = texts::kInspectEnglish);

// A check as a report line says it: its subject, its name and, when it failed, what it found.
struct CheckWording {
    std::string strSubject;
    const char* pszName;
    std::string strDetail;
};
CheckWording WordCheck(const InspectCheck& check, const texts::InspectWords& words);

// The record copy a name in corva-cli's English words gives (as a manifest stores it), if any.
std::optional<RecordPart> RecordPartNamed(const std::string& strName);

}  // namespace corva
