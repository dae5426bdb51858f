#include "core/files/SystemReason.h"

#include <array>
#include <utility>

#include "core/base/MessageTexts.h"

namespace corva {

Message SystemReason(const std::error_condition& condition, const std::string& strSystemText)
{
    static const std::array<std::pair<std::errc, const MessageFormat*>, 12> kKnown = {{
        {std::errc::no_such_file_or_directory, &texts::kReasonNoFolder},
        {std::errc::not_a_directory, &texts::kReasonNotAFolder},
        {std::errc::is_a_directory, &texts::kReasonIsFolder},
        {std::errc::permission_denied, &texts::kReasonNoPermission},
        {std::errc::operation_not_permitted, &texts::kReasonNoPermission},
        {std::errc::read_only_file_system, &texts::kReasonReadOnlyFileSystem},
        {std::errc::no_space_on_device, &texts::kReasonNoSpace},
        {std::errc::file_too_large, &texts::kReasonFileTooLarge},
        {std::errc::filename_too_long, &texts::kReasonNameTooLong},
        {std::errc::too_many_symbolic_link_levels, &texts::kReasonLinkLoop},
        {std::errc::device_or_resource_busy, &texts::kReasonBusy},
        {std::errc::io_error, &texts::kReasonIoError},
    }};
    for (const auto& [errc, pFormat] : kKnown) {
        if (condition == std::make_error_condition(errc)) {
            return MakeMessage(*pFormat);
        }
    }
    // The system's words, the same in either language.
    return SameInEveryLanguage(strSystemText);
}

}  // namespace corva
