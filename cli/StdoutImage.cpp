#include "cli/StdoutImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"

namespace corva::cli {

CStdoutImage::CStdoutImage()
{
    if (!IsStreamOpen(stdout)) {
        throw CUsageError(MakeMessage(texts::kFmtCliStdoutFailed, std::strerror(EBADF)));
    }
    FailWritesToClosedPipes();
    // The render hands on large pieces; a stream buffer would only keep bytes back after a failure.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    m_sink = [this](const std::uint8_t* pData, std::size_t nCount) {
        return std::fwrite(pData, 1, nCount, stdout) == nCount || Fail();
    };
}

bool CStdoutImage::Flush()
{
    return (std::fflush(stdout) == 0 || Fail()) && !m_bFailed;
}

bool CStdoutImage::Fail()
{
    if (!m_bFailed) {
        m_bFailed = true;
        m_nError = errno;
    }
    // The failure is this image's, said once; the command's end does not say it again as a lost report.
    std::clearerr(stdout);
    return false;
}

std::string CStdoutImage::FailureReason() const
{
    return std::strerror(m_nError);
}

}  // namespace corva::cli
