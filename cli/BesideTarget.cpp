#include "cli/BesideTarget.h"

#include "cli/UsageError.h"
#include "core/base/MessageTexts.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"

namespace corva::cli {

CBesideTarget::CBesideTarget(const std::string& strImage, const char* pszOption, const std::string& strPath,
                             std::optional<bool> force, const BesideFileTexts& texts)
    : m_strPath(strPath), m_texts(texts)
{
    if (!strImage.empty()) {
        m_lock.Take(strImage);
    }
    // Marked read-only by its user, as an image is: replaced only on the same word.
    if (IsReadOnlyOutput(strPath) && !force.value_or(false)) {
        throw CUsageError(force ? MakeMessage(texts.readOnly, pszOption, ShownText(strPath).c_str())
                                : MakeMessage(texts.unusable, pszOption, ShownText(strPath).c_str(),
                                              texts::kReasonReadOnly));
    }
    if (!m_file.Create(strPath)) {
        throw CUsageError(MakeMessage(texts.unusable, pszOption, ShownText(strPath).c_str(), m_file.Failure().reason));
    }
}

std::optional<Message> CBesideTarget::Commit(const std::string& strText)
{
    if (m_file.Write(strText.data(), strText.size()) && m_file.Commit()) {
        return std::nullopt;
    }
    return MakeMessage(m_texts.notWritten, ShownText(m_strPath).c_str(), m_file.Failure().reason);
}

}  // namespace corva::cli
