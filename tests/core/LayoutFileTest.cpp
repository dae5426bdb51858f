// The file the window takes beside an image (its image check and its import): a manifest, else a
// project, read as strictly as corva-cli reads either.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/image/Manifest.h"
#include "core/project/LayoutFile.h"
#include "core/project/ManifestJson.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

// A manifest with every key a build may write: padded, encoded, with a fastboot file.
BuildManifest EveryKeyManifest()
{
    BuildManifest manifest;
    manifest.settings.platform = ChipPlatform::R260;
    manifest.settings.nSysInfoAddr = 0x10000;
    manifest.settings.nSysInfoGap = 0x1000;
    manifest.settings.bFastboot = 1;
    manifest.nAlign = 8;
    manifest.rows = {{1, "固件/a.bin", {0x11223344, 0, 0x1234}, std::string(64, 'a'), 0xFFFFFFFF},
                     {2, "fast boot.bin", {0x0F0F0F0F, 0x1238, 0x10}, std::string(64, 'b'), 7}};
    manifest.records = {{"SYSINFO block copy 1", 0x10000, 0x84, 0xCAFEF00D}, {"image checksum", 0x1248, 4, std::nullopt}};
    manifest.image = {0x1248, 0x124C, std::string(64, 'c'), 0x12345678, 0x9ABCDEF0};
    manifest.form = {ImageFormat::IntelHex, 0x400000, 0x08000000};
    return manifest;
}

std::string WriteText(const std::string& strPath, const std::string& strText)
{
    return test::WriteFile(strPath, std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

// Whatever a build writes reads back as it was written.
TEST(LayoutFile, AManifestReadsBackAsWritten)
{
    const test::CTempDir dir;
    const BuildManifest manifest = EveryKeyManifest();
    const std::string strPath = dir.File("m.json");
    ASSERT_TRUE(WriteManifestFile(strPath, manifest));
    const LayoutFile file = ReadLayoutFile(strPath);
    EXPECT_EQ(file.strError, "");
    ASSERT_TRUE(file.manifest);
    EXPECT_EQ(ManifestText(*file.manifest), ManifestText(manifest));
}

// A manifest with a value no manifest holds is refused in Chinese by its key, never taken modulo
// 2^32 nor mistaken for a project; a JSON file of another shape is read as a project.
TEST(LayoutFile, WhatNoManifestHoldsIsRefusedByName)
{
    const test::CTempDir dir;
    nlohmann::json good = nlohmann::json::parse(ManifestText(EveryKeyManifest()));
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strWhy;  // after "<file>: "
    };
    const auto With = [&good](const char* pszPointer, const nlohmann::json& value) {
        nlohmann::json manifest = good;
        manifest[nlohmann::json::json_pointer(pszPointer)] = value;
        return manifest.dump();
    };
    std::string strTwice = good.dump();
    strTwice.insert(strTwice.find("\"offset\":"), "\"offset\":0,");
    const Case kCases[] = {
        {"offset beyond 32 bits", With("/rows/1/offset", (std::uint64_t{1} << 32) + 0x1238),
         "rows[1].offset: '4294971960' 不是 0 到 4294967295 之间的整数"},
        {"negative lead word", With("/rows/0/lead_word", -1), "rows[0].lead_word: '-1' 不是 0 到 4294967295 之间的整数"},
        {"row number 0", With("/rows/0/row", 0), "rows[0].row: '0' 不是 1 到 8 之间的文件序号"},
        {"fastboot as a number", With("/fastboot", 1), "'fastboot' 必须为true 或 false"},
        {"offset twice", strTwice, "键 'rows[0].offset' 重复出现"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = WriteText(dir.File("m.json"), c.strText);
        const LayoutFile file = ReadLayoutFile(strPath);
        EXPECT_FALSE(file.manifest);
        EXPECT_FALSE(file.project);
        EXPECT_EQ(file.strError, FormatText(texts::kFmtCheckWithUnreadable, ShownText(strPath).c_str(),
                                            (ShownText(strPath) + ": " + c.strWhy).c_str()));
    }
    const LayoutFile project = ReadLayoutFile(WriteText(dir.File("p.json"), R"({"platform": "r220", "rows": []})"));
    EXPECT_EQ(project.strError, "");
    ASSERT_TRUE(project.project);
    EXPECT_EQ(project.project->platform, ChipPlatform::R220);
}

// A named pipe with no writer is no file: it is refused at once, never waited on. Should a read
// wait all the same, the test lets it go on rather than hang.
TEST(LayoutFile, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    if (!test::NamedPipesLiveInFolders()) {
        GTEST_SKIP() << "named pipes do not live in folders here";
    }
    const test::CTempDir dir;
    const std::string strPipe = dir.File("m.json");
    ASSERT_TRUE(test::MakeNamedPipe(strPipe));
    std::future<LayoutFile> reading = std::async(std::launch::async, ReadLayoutFile, strPipe);
    const bool bAnswered = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(bAnswered) << "the read waits for a writer";
    while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        test::ReleasePipeReader(strPipe);
    }
    const LayoutFile file = reading.get();
    EXPECT_FALSE(file.manifest);
    EXPECT_FALSE(file.project);
    EXPECT_NE(file.strError, "");
}

}  // namespace
}  // namespace corva
