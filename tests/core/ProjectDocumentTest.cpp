#include <gtest/gtest.h>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/project/ProjectDocument.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CTempDir;
using test::MakeFile;

BuildChoices TwoRows(const CTempDir& dir)
{
    BuildChoices choices;
    choices.files = {dir.File("a.bin"), dir.File("b.bin")};
    choices.offsets = {{1, 0}, {2, 0x100}};
    choices.strOutput = dir.File("saved.bin");
    return choices;
}

// The mark follows what the window holds, back to unmarked when the window holds the saved state
// again; the image is the one built last, else the saved one.
TEST(ProjectDocumentTest, TheWindowIsModifiedWhileItsSnapshotDiffersFromTheSavedOne)
{
    CTempDir dir;
    CProjectDocument doc;
    const BuildChoices saved = TwoRows(dir);
    doc.Settle(dir.File("p.json"), saved);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(dir.File("saved.bin"), doc.Output(""));
    EXPECT_EQ(dir.File("built.bin"), doc.Output(dir.File("built.bin")));

    BuildChoices moved = saved;
    moved.offsets[2] = 0x200;
    doc.Track(moved);
    EXPECT_TRUE(doc.IsModified());
    doc.Track(saved);
    EXPECT_FALSE(doc.IsModified());
}

// A project that opened short of its rows: the status line says so until the next settle, and
// saving over that very file, by whatever name, needs the user's word.
TEST(ProjectDocumentTest, AProjectThatOpenedIncompletelyIsNotedAndAskedAbout)
{
    CTempDir dir;
    const std::string strProject = MakeFile(dir.File("p.json"), 2, 0);
    CProjectDocument doc;
    doc.Settle(strProject, TwoRows(dir));
    EXPECT_EQ(std::nullopt, doc.OverwriteQuestion(strProject, 2));

    const BuildReport report = {BuildOutcome::Failed, BuildStep::OpenRow, 3, {}};
    const std::string strStop = doc.ReplayStopped(report, 4);
    EXPECT_EQ(FormatText(texts::kFmtReplayStopped, ReplayStepText(BuildStep::OpenRow, 3).c_str()), strStop);
    EXPECT_EQ(strStop + '\n' + FormatText(texts::kFmtProjectIncomplete, 4, 2), doc.StatusNote());
    EXPECT_EQ(4, doc.IncompleteRows());
    const std::string strSameFile = Utf8FromPath(dir.Path() / "." / "p.json");
    EXPECT_EQ(FormatText(texts::kFmtSaveIncompleteProject, strSameFile.c_str(), 4, 3), doc.OverwriteQuestion(strSameFile, 3));
    EXPECT_EQ(std::nullopt, doc.OverwriteQuestion(MakeFile(dir.File("other.json"), 2, 0), 3));

    doc.Settle(strProject, TwoRows(dir));
    EXPECT_TRUE(doc.StatusNote().empty());
    EXPECT_EQ(std::nullopt, doc.OverwriteQuestion(strProject, 2));
}

}  // namespace
}  // namespace corva
