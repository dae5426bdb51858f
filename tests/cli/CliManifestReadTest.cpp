#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CliRun;
using test::ReadAll;
using test::RunCli;

std::string WriteText(const std::string& strPath, const std::string& strText)
{
    return test::WriteFile(strPath, std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

// A number no manifest value can be written as by nlohmann: set first, then replaced in the text.
constexpr std::uint64_t kMarker = 987654321987ULL;

std::string WithRaw(const nlohmann::json& manifest, const std::string& strRaw)
{
    std::string strText = manifest.dump();
    const std::string strMarker = std::to_string(kMarker);
    return strText.replace(strText.find(strMarker), strMarker.size(), strRaw);
}

const char* const kNot32Bit = "is not a whole number from 0 to 4294967295";

// Every command that reads a manifest reads it as strictly as a project: a value no manifest holds
// is refused with exit 2 and one line naming the file and the key, before anything is written or
// compared. A number beyond 32 bits is never taken modulo 2^32, nor -1 as 0xFFFFFFFF.
TEST(CliManifestRead, WhatNoManifestHoldsIsRefusedByNameInEveryCommand)
{
    // The English texts of bad input.
    const test::CCliLocale english(test::kEnglishLocale);
    const test::BuildCase& c = test::FindCase("r200");
    const test::CCaseFiles files(c);
    const std::string strImage = files.Path("flash.bin");
    const std::string strGood = files.Path("flash.json");
    std::vector<std::string> build = test::BuildArgs(c, files, strImage);
    build.insert(build.end(), {"--manifest", strGood});
    ASSERT_EQ(RunCli(build).nExitCode, 0);
    const nlohmann::json good = nlohmann::json::parse(ReadAll(strGood));
    ASSERT_EQ(good["rows"][1]["offset"], 0x1238);
    const std::string strFolder = files.Path("folder");
    std::filesystem::create_directory(PathFromUtf8(strFolder));
    std::string strLarge = good.dump();
    strLarge.append((std::size_t{4} << 20) - strLarge.size() + 1, ' ');

    struct Case {
        const char* pszName;
        std::function<std::string()> text;  // the manifest's text
        std::string strMessage;             // after "<manifest>: "
    };
    const auto Set = [&good](const nlohmann::json::json_pointer& key, const nlohmann::json& value) {
        return [&good, key, value] {
            nlohmann::json manifest = good;
            manifest[key] = value;
            return manifest.dump();
        };
    };
    const auto Raw = [&good](const nlohmann::json::json_pointer& key, const std::string& strRaw) {
        return [&good, key, strRaw] {
            nlohmann::json manifest = good;
            manifest[key] = kMarker;
            return WithRaw(manifest, strRaw);
        };
    };
    using Key = nlohmann::json::json_pointer;
    const std::vector<Case> kCases = {
        {"offset beyond 32 bits", Set(Key("/rows/1/offset"), (std::uint64_t{1} << 32) + 0x1238),
         std::string("rows[1].offset: '4294971960' ") + kNot32Bit},
        {"negative lead word", Set(Key("/rows/0/lead_word"), -1), std::string("rows[0].lead_word: '-1' ") + kNot32Bit},
        {"negative offset", Set(Key("/rows/2/offset"), -1), std::string("rows[2].offset: '-1' ") + kNot32Bit},
        {"offset as a fraction", Set(Key("/rows/2/offset"), 1e10), std::string("rows[2].offset: '10000000000.0' ") + kNot32Bit},
        {"size beyond 32 bits", Set(Key("/rows/3/size"), std::uint64_t{1} << 32), std::string("rows[3].size: '4294967296' ") + kNot32Bit},
        {"a record's CRC beyond 32 bits", Set(Key("/records/0/crc"), std::uint64_t{1} << 32),
         std::string("records[0].crc: '4294967296' ") + kNot32Bit},
        {"alignment beyond 32 bits", Set(Key("/align"), std::uint64_t{1} << 33), std::string("align: '8589934592' ") + kNot32Bit},
        {"negative image length", Set(Key("/image/length"), -5), "image.length: '-5' is not a whole number from 0 to 18446744073709551615"},
        {"number beyond any double", Raw(Key("/rows/1/offset"), "1e400"),
         "rows[1].offset: '1e400' is beyond any number a manifest holds"},
        {"row number 9", Set(Key("/rows/3/row"), 9), "rows[3].row: '9' is not a row number from 1 to 8"},
        {"rows out of order", Set(Key("/rows/1/row"), 3), "rows[1].row: row 3 where row 2 belongs (rows are listed 1, 2, ... in order)"},
        {"offset as a string", Set(Key("/rows/1/offset"), "0x1238"), "'rows[1].offset' must be a number"},
        {"fastboot as a string", Set(Key("/fastboot"), "no"), "'fastboot' must be true or false"},
        {"row without its SHA-256",
         [&good] {
             nlohmann::json manifest = good;
             manifest["rows"][2].erase("sha256");
             return manifest.dump();
         },
         "'rows[2].sha256' is missing"},
        {"unknown format", Set(Key("/format"), "elf"), "format: unknown format 'elf' (bin, hex or srec)"},
        {"unknown platform", Set(Key("/platform"), "r999"), "platform: unknown platform 'r999' (r200, r220 or r260)"},
        // The library would keep the last value silently.
        {"offset twice", Raw(Key("/rows/1/offset"), "4664, \"offset\": 4664"), "duplicate key 'rows[1].offset'"},
        {"larger than 4 MiB", [&strLarge] { return strLarge; }, "larger than 4096 KiB, more than any manifest holds"},
        {"nested deeper than a manifest", [] { return std::string(100000, '[') + std::string(100000, ']'); },
         "nested deeper than any manifest is"},
        {"UTF-16", [] { return std::string("\xFF\xFE{\0}\0", 6); }, "manifests are UTF-8; this one is UTF-16 (little-endian)"},
    };
    const std::string strManifest = files.Path("bad.json");
    const std::string strRows = files.Path("rows");
    const std::string strOut = files.Path("out.bin");
    const std::vector<std::vector<std::string>> kCommands = {
        {"verify", strImage, "--manifest", strManifest},
        {"diff", strImage, strImage, "--manifest", strManifest},
        {"extract", strImage, "--manifest", strManifest, "-d", strRows},
        {"replace", strImage, "--row", "2", files.files[1], "--manifest", strManifest, "-o", strOut},
    };
    for (const Case& c : kCases) {
        WriteText(strManifest, c.text());
        for (const std::vector<std::string>& args : kCommands) {
            SCOPED_TRACE(::testing::Message() << c.pszName << ": " << args[0]);
            const CliRun run = RunCli(args);
            EXPECT_EQ(run.nExitCode, 2);
            EXPECT_EQ(test::WithoutCodes(run.strErr), FormatText(texts::kFmtCliError, (strManifest + ": " + c.strMessage).c_str()));
            EXPECT_EQ(run.strOut, "");
            EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strOut)));
            EXPECT_TRUE(!std::filesystem::exists(PathFromUtf8(strRows)) || test::FolderNames(strRows).empty());
        }
    }
    // What is not a file is refused before it is opened, as every input file is.
    for (std::vector<std::string> args : kCommands) {
        std::replace(args.begin(), args.end(), strManifest, strFolder);
        SCOPED_TRACE(args[0]);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(test::WithoutCodes(run.strErr),
                  FormatText(texts::kFmtCliError, FormatText(texts::kFmtCliNotAFile.pszEnglish, "--manifest", strFolder.c_str()).c_str()));
    }
}

}  // namespace
}  // namespace corva
