#pragma once

#include <string>
#include <system_error>

#include "core/base/Message.h"

namespace corva {

// Why the system refused a file operation, as a reason after "无法创建: " or "写入失败: ": the common
// conditions in words of each language, any other in the system's own words.
Message SystemReason(const std::error_condition& condition, const std::string& strSystemText);

}  // namespace corva
