#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/files/ByteSource.h"

namespace corva::cli {

// How progress is shown, chosen once from -q, --progress and standard error: nowhere; on a
// terminal, one line rewritten in place once the work has taken a while; or, with --progress,
// plain lines from the start, for logs.
enum class ProgressStyle { Hidden, Terminal, Lines };
void SetProgressStyle(bool bQuiet, bool bForced);

// How far one command's long pass has come, on standard error as the style says. A line is
// written each tenth of the work or each second, whichever comes first, and a last one at the end;
// a terminal's line is cleared at the end.
class CProgress {
public:
    // bOutputOnTerminal: the command's output goes to the terminal while it works (an image in
    // records), which a line rewritten in place would break into; only --progress shows lines then.
    explicit CProgress(std::string strCommand, bool bOutputOnTerminal = false);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    void Update(std::uint64_t nDone, std::uint64_t nTotal);
    // The work is done: its last line says 100 %.
    void Complete();
    // Ends the lines before the command's report: nothing is shown after it.
    void Finish();

private:
    std::string LineOf(std::uint64_t nDone, std::uint64_t nTotal) const;
    void Show(std::uint64_t nDone, std::uint64_t nTotal);
    void ClearLine();

    using Clock = std::chrono::steady_clock;
    std::string m_strCommand;
    ProgressStyle m_style;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastShown{};
    int m_nLastTenth = -1;
    std::uint64_t m_nLastDone = 0;
    std::string m_strShown;  // the line written last
    std::uint64_t m_nTotal = 0;
    bool m_bFinished = false;
    std::size_t m_nLineWidth = 0;  // of the terminal line written last, 0 when none stands
};

// The reads of one pass over an image as progress: how far into it they have come.
CObservedByteSource::Observer OnePassOver(CProgress& progress, std::uint64_t nLength);
// Every byte read as progress, for work that reads an image more than once: about nExpected bytes
// in all, and 100 % only once the work is complete.
CObservedByteSource::Observer EveryRead(CProgress& progress, std::uint64_t nExpected);

}  // namespace corva::cli
