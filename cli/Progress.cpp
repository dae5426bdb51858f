#include "cli/Progress.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "core/base/NumberText.h"

namespace corva::cli {

namespace {

ProgressStyle s_style = ProgressStyle::Hidden;

// A terminal shows nothing for work that ends before a person would wonder.
constexpr auto kTerminalDelay = std::chrono::seconds(1);
// A terminal's line is rewritten often enough to move, seldom enough to cost nothing.
constexpr auto kTerminalPeriod = std::chrono::milliseconds(100);
constexpr auto kLinePeriod = std::chrono::seconds(1);

std::string SizeText(std::uint64_t nBytes)
{
    const double dBytes = static_cast<double>(nBytes);
    if (nBytes < (std::uint64_t{1} << 20)) {
        return FormatText(texts::kFmtCliSizeKiB, dBytes / 1024.0);
    }
    if (nBytes < (std::uint64_t{1} << 30)) {
        return FormatText(texts::kFmtCliSizeMiB, dBytes / (1024.0 * 1024.0));
    }
    return FormatText(texts::kFmtCliSizeGiB, dBytes / (1024.0 * 1024.0 * 1024.0));
}

int Percent(std::uint64_t nDone, std::uint64_t nTotal)
{
    return nTotal == 0 ? 100 : static_cast<int>(static_cast<double>(nDone) * 100.0 / static_cast<double>(nTotal));
}

}  // namespace

void SetProgressStyle(bool bQuiet, bool bForced)
{
    s_style = bQuiet ? ProgressStyle::Hidden
              : bForced ? ProgressStyle::Lines
              : IsTerminal(stderr) ? ProgressStyle::Terminal
                                   : ProgressStyle::Hidden;
}

CProgress::CProgress(std::string strCommand, bool bOutputOnTerminal)
    : m_strCommand(std::move(strCommand)),
      m_style(bOutputOnTerminal && s_style == ProgressStyle::Terminal ? ProgressStyle::Hidden : s_style)
{
}

CProgress::~CProgress()
{
    Finish();
}

void CProgress::Complete()
{
    Update(m_nTotal, m_nTotal);
}

void CProgress::Finish()
{
    // Work that stopped short still ends its lines: a log shows where it stopped, a terminal is clean.
    if (m_style == ProgressStyle::Lines && m_nLastTenth >= 0 && !m_bFinished && LineOf(m_nLastDone, m_nTotal) != m_strShown) {
        Show(m_nLastDone, m_nTotal);
    }
    m_bFinished = true;
    ClearLine();
}

void CProgress::ClearLine()
{
    if (m_nLineWidth > 0) {
        WriteAlways(stderr, '\r' + std::string(m_nLineWidth, ' ') + '\r');
        m_nLineWidth = 0;
    }
}

void CProgress::Update(std::uint64_t nDone, std::uint64_t nTotal)
{
    if (m_style == ProgressStyle::Hidden || m_bFinished) {
        return;
    }
    m_nLastDone = nDone;
    m_nTotal = nTotal;
    const Clock::time_point now = Clock::now();
    const bool bEnd = nDone >= nTotal;
    if (m_style == ProgressStyle::Terminal) {
        // The last line is only cleared: the command's own report follows.
        if (bEnd) {
            m_bFinished = true;
            ClearLine();
            return;
        }
        if (now - m_start >= kTerminalDelay && now - m_lastShown >= kTerminalPeriod) {
            Show(nDone, nTotal);
            m_lastShown = now;
        }
        return;
    }
    const int nTenth = Percent(nDone, nTotal) / 10;
    if (bEnd || nTenth > m_nLastTenth || now - m_lastShown >= kLinePeriod) {
        Show(nDone, nTotal);
        m_nLastTenth = nTenth;
        m_lastShown = now;
        m_bFinished = bEnd;
    }
}

std::string CProgress::LineOf(std::uint64_t nDone, std::uint64_t nTotal) const
{
    return FormatText(texts::kFmtCliProgress, m_strCommand.c_str(), Percent(nDone, nTotal), SizeText(nDone).c_str(),
                      SizeText(nTotal).c_str());
}

void CProgress::Show(std::uint64_t nDone, std::uint64_t nTotal)
{
    const std::string strLine = LineOf(nDone, nTotal);
    m_strShown = strLine;
    if (m_style == ProgressStyle::Lines) {
        WriteAlways(stderr, strLine + '\n');
        return;
    }
    // Padded over a longer line before it.
    const std::size_t nWidth = std::max(strLine.size(), m_nLineWidth);
    WriteAlways(stderr, '\r' + strLine + std::string(nWidth - strLine.size(), ' '));
    std::fflush(stderr);
    m_nLineWidth = nWidth;
}

CObservedByteSource::Observer OnePassOver(CProgress& progress, std::uint64_t nLength)
{
    return [&progress, nLength, nFurthest = std::uint64_t{0}](std::uint64_t nPos, std::size_t nCount) mutable {
        if (nPos + nCount > nFurthest) {
            nFurthest = nPos + nCount;
            progress.Update(nFurthest, nLength);
        }
    };
}

CObservedByteSource::Observer EveryRead(CProgress& progress, std::uint64_t nExpected)
{
    return [&progress, nExpected, nRead = std::uint64_t{0}](std::uint64_t, std::size_t nCount) mutable {
        nRead += nCount;
        if (nExpected > 0) {
            progress.Update(std::min(nRead, nExpected - 1), nExpected);
        }
    };
}

}  // namespace corva::cli
