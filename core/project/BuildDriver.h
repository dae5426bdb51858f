#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/UserActions.h"

namespace corva {

// The choices a user makes in the window to build one image. Paths are full UTF-8 paths, as a
// file dialog returns them.
struct BuildChoices {
    ChipPlatform platform = ChipPlatform::R200;
    PackMode mode = PackMode::Normal;
    std::optional<std::uint32_t> sysInfoAddr;
    std::optional<std::uint32_t> sysInfoGap;
    int nAlign = 8;
    std::vector<std::string> files;  // file 1 goes to row 1, the others to the rows after the fastboot file
    std::optional<std::string> fastboot;
    std::map<int, std::uint32_t> offsets;  // by row number, 1 to 8
    std::string strOutput;

    bool operator==(const BuildChoices&) const = default;
};

// Fills the SYSINFO fields of choices as a user would for a build of these settings: a setting of 0
// is the field's own value and left alone, unless the records need the fields filled in, where a
// user typed it.
void ChooseSysInfoSettings(const RecordSettings& settings, BuildChoices& choices);

// The row the fastboot file takes.
inline constexpr int kFastbootRow = 2;

// The row number (1 to 8) that file nFile of BuildChoices::files goes to: the fastboot file takes
// row 2, so every file after the first moves down by one.
constexpr int RowOfFile(std::size_t nFile, bool bFastboot)
{
    return static_cast<int>(nFile) + 1 + (nFile > 0 && bFastboot ? 1 : 0);
}

// The user's steps, in the order the driver takes them.
enum class BuildStep { Platform, PackMode, SysInfoAddr, SysInfoGap, Align, OpenRow, ImportFastboot, AddRow, Offset, Output };

enum class BuildOutcome {
    Written,  // the box of kind Done was shown
    Ready,    // every step before the output button was taken; the replay stopped there
    Failed,   // a handler showed a box of kind Error, or ended the build silently
    Refused,  // the control for a step is disabled or hidden at that point, so a user could not take it
};

struct BuildMessage {
    Message message;  // the window shows its Chinese text
    MessageKind kind = MessageKind::Error;
};

struct BuildReport {
    BuildOutcome outcome = BuildOutcome::Failed;
    BuildStep lastStep = BuildStep::Platform;  // the step that ended the build, or Output
    int nRow = 0;                              // its row number, for row steps
    std::vector<BuildMessage> messages;        // every box, in order, the success box included
};

enum class ReplayEnd { Output, BeforeOutput };

// Replays the user's steps for one build on a window, through the same handlers a user's actions
// run: corva-cli replays on the headless window, the desktop window replays an opened project on
// itself and stops before the output button. So the image is the one the window would write for
// the same choices.
class CBuildDriver {
public:
    CBuildDriver(IUserActions& wnd, const CCorvaLogic& logic) : m_wnd(wnd), m_logic(logic) {}

    BuildReport Run(const BuildChoices& choices, ReplayEnd end = ReplayEnd::Output);

private:
    // Takes one step; false ends the build with the report filled in.
    bool Step(BuildStep step, int nRow, bool bTaken, BuildReport& report);

    IUserActions& m_wnd;
    const CCorvaLogic& m_logic;
    std::size_t m_nSeenMessages = 0;
};

// The control a step acts on: where the window shows that a replay stopped.
int StepControlId(BuildStep step, int nRow);

// The step as the window names it to the user, with its row where it has one.
std::string ReplayStepText(BuildStep step, int nRow);
// A step the window would not take, as the one thing that stopped a replay.
Message ReplayStepMessage(BuildStep step, int nRow);

}  // namespace corva
