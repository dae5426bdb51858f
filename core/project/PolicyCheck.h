#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Message.h"
#include "core/image/LayoutMap.h"
#include "core/image/Manifest.h"
#include "core/project/PolicyFile.h"

namespace corva {

// An image as check holds it to a policy: its layout, the length of its file (padding included)
// and the warnings its build gives.
struct CheckedImage {
    LayoutMapInput layout;
    std::uint64_t nFileLength = 0;
    std::vector<Message> warnings;
};

// One rule of the policy applied to one subject. Sizes and addresses are in hex.
struct PolicyOutcome {
    std::string strRule;     // the policy's key: "flash_size", "rows[0].max_size", "forbid.overlap", ...
    std::string strSubject;  // "image", "row 3 (app.bin)", "platform", ...
    std::string strLimit;
    std::string strValue;
    bool bPassed = true;
    std::vector<Message> messages;  // the build's warnings, for forbid.warning
};

// The key of a rule that compares with a baseline, when the policy has one; such a rule cannot be
// checked without it.
std::optional<std::string> RuleNeedingBaseline(const Policy& policy);

// Every rule of the policy, in the order the policy gives them: the flash size, the erase block
// (one outcome per row), each row's rules, the forbidden kinds of layout, the fixed settings.
std::vector<PolicyOutcome> CheckPolicy(const Policy& policy, const CheckedImage& image,
                                       const std::optional<BuildManifest>& baseline);

}  // namespace corva
