#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "core/image/Platform.h"
#include "core/project/BuildDriver.h"
#include "tests/support/TestSupport.h"

// Builds of every platform and mode, as the command line, a project and inspect take them; shared
// by the tests of build, verify and diff.
namespace corva::test {

// Indexed by the numeric value of ChipPlatform, so the order here must follow the enum; kModeArgs
// stands to PackMode in the same way.
inline constexpr const char* kPlatformArgs[] = {"r200", "r220", "r260"};
inline constexpr const char* kModeArgs[] = {"normal", "mcu-only", "cpu-only"};

// One input file of a case: its size, its first word, and whether it carries a BurnImage header
// block at byte 0 with a copy at 4096 (row 1 on R260 with a fastboot file).
struct FileSpec {
    std::size_t nSize;
    std::uint32_t dwFirstWord = 0x11223344;
    // The copy takes bytes 0 to 31 to 4096, so a file with this flag needs at least 4128 bytes.
    bool bBurnImageCopy = false;
};

struct BuildCase {
    const char* pszName;
    ChipPlatform platform;
    PackMode mode;
    // Left empty, the option is not passed at all; the manifest then shows the setting as 0.
    std::optional<std::uint32_t> sysInfoAddr;
    std::optional<std::uint32_t> sysInfoGap;
    int nAlign;
    // The row files in order, without the fastboot file, whose size stands in fastbootSize. Where
    // there is one, the second file here becomes row 3.
    std::vector<FileSpec> files;
    std::optional<std::size_t> fastbootSize;
    std::map<int, std::uint32_t> offsets;
};

inline const std::vector<BuildCase>& BuildCases()
{
    static const std::vector<BuildCase> kCases = {
        // The update row (UPDF) is row 3; row 4 is moved by hand past both SYSINFO slots.
        {"r200", ChipPlatform::R200, PackMode::Normal, std::nullopt, std::nullopt, 8,
         {{0x1234, 0xA1A2A3A4}, {0x10}, {0x100, kUpdfMagic}, {0x7}}, std::nullopt, {{4, 0x40000}}},
        {"r200-sysinfo", ChipPlatform::R200, PackMode::Normal, 0x50000, 0x1000, 8, {{0x2000}, {0x60000}}, std::nullopt, {}},
        {"r220", ChipPlatform::R220, PackMode::Normal, std::nullopt, std::nullopt, 4096, {{0x1800}, {0x900}, {0x20}},
         std::nullopt, {}},
        {"r260-normal", ChipPlatform::R260, PackMode::Normal, 0x10000, 0x1000, 8,
         {{0x8000}, {0x300}, {0x301}, {0x40}, {0x41}}, std::nullopt, {}},
        {"r260-normal-fastboot", ChipPlatform::R260, PackMode::Normal, 0x20000, 0x2000, 8,
         {{0x3000, 0x11223344, true}, {0x300}, {0x301}, {0x40}, {0x41}}, 0x400, {}},
        {"r260-mcu-only", ChipPlatform::R260, PackMode::McuOnly, std::nullopt, std::nullopt, 8, {{0x1000}, {0x200}},
         std::nullopt, {}},
        {"r260-mcu-only-fastboot", ChipPlatform::R260, PackMode::McuOnly, std::nullopt, std::nullopt, 8,
         {{0x2000, 0x11223344, true}, {0x200}}, 0x100, {}},
        {"r260-cpu-only", ChipPlatform::R260, PackMode::CpuOnly, 0x4000, 0x800, 16, {{0x1000}, {0x200}, {0x33}},
         std::nullopt, {}},
        // SYSINFO settings of 0 are values the records use, not settings left out.
        {"r260-normal-gap-0", ChipPlatform::R260, PackMode::Normal, 0x10000, 0, 8, {{0x8000}, {0x300}, {0x301}, {0x40}, {0x41}},
         std::nullopt, {}},
        {"r260-normal-fastboot-gap-0", ChipPlatform::R260, PackMode::Normal, 0x20000, 0, 8,
         {{0x3000, 0x11223344, true}, {0x300}, {0x301}, {0x40}, {0x41}}, 0x400, {}},
        {"r260-cpu-only-sysinfo-0", ChipPlatform::R260, PackMode::CpuOnly, 0, 0, 8, {{0x1000}, {0x200}}, std::nullopt, {}},
        // On R200 a SYSINFO setting of 0 is the field's own default place.
        {"r200-sysinfo-0", ChipPlatform::R200, PackMode::Normal, 0, 0, 8,
         {{0x1234, 0xA1A2A3A4}, {0x10}, {0x100, kUpdfMagic}, {0x7}}, std::nullopt, {{4, 0x40000}}},
    };
    return kCases;
}

// strName must match a pszName of the table exactly, as the found element is returned directly.
// The reference stays valid for the whole process, since the table is a static vector.
inline const BuildCase& FindCase(const std::string& strName)
{
    const auto& cases = BuildCases();
    return *std::find_if(cases.begin(), cases.end(), [&](const BuildCase& c) { return strName == c.pszName; });
}

// The fixtures of a case, written into a folder whose name has a blank and non-ASCII characters.
struct CCaseFiles {
    // Declared before folder, which is built from its path: members are initialised in the order
    // of their declaration.
    CTempDir dir;
    std::filesystem::path folder;
    std::vector<std::string> files;
    std::optional<std::string> fastboot;

    explicit CCaseFiles(const BuildCase& c) : folder(dir.Path() / PathFromUtf8("固件 files"))
    {
        std::filesystem::create_directories(folder);
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const FileSpec& spec = c.files[i];
            std::vector<std::uint8_t> bytes = PatternBytes(spec.nSize, static_cast<std::uint32_t>(i + 7));
            // Pattern, first word, header copy: in this order the copy at 4096 carries the first
            // word too. A file shorter than 4 bytes takes just the part of the word that fits.
            std::memcpy(bytes.data(), &spec.dwFirstWord, std::min<std::size_t>(4, spec.nSize));
            if (spec.bBurnImageCopy) {
                std::copy_n(bytes.begin(), 32, bytes.begin() + 4096);
            }
            files.push_back(WriteFile(Path("行 " + std::to_string(i + 1) + ".bin"), bytes));
        }
        if (c.fastbootSize) {
            fastboot = MakeFile(Path("fast boot.bin"), *c.fastbootSize, 0x0F0F0F0F, 99);
        }
    }
    std::string Path(const std::string& strName) const { return Utf8FromPath(folder / PathFromUtf8(strName)); }
};

// The address goes out in hex and the gap in decimal, 0x1000 as 4096, so both number forms of the
// command line are read.
inline std::vector<std::string> SysInfoArgs(const BuildCase& c)
{
    std::vector<std::string> args;
    if (c.sysInfoAddr) {
        args.insert(args.end(), {"--sysinfo-addr", FormatText("0x%X", *c.sysInfoAddr)});
    }
    if (c.sysInfoGap) {
        args.insert(args.end(), {"--sysinfo-gap", std::to_string(*c.sysInfoGap)});
    }
    return args;
}

inline std::vector<std::string> BuildArgs(const BuildCase& c, const CCaseFiles& files, const std::string& strOutput)
{
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), files.files.begin(), files.files.end());
    args.insert(args.end(), {"-p", kPlatformArgs[static_cast<int>(c.platform)], "-m", kModeArgs[static_cast<int>(c.mode)],
                             "-a", std::to_string(c.nAlign)});
    const std::vector<std::string> sysInfo = SysInfoArgs(c);
    args.insert(args.end(), sysInfo.begin(), sysInfo.end());
    if (files.fastboot) {
        args.insert(args.end(), {"--fastboot", *files.fastboot});
    }
    // The keys already count the fastboot row, so they are passed as they stand: {4, 0x40000}
    // becomes --offset 4=0x40000.
    for (const auto& [nRow, dwOffset] : c.offsets) {
        args.insert(args.end(), {"--offset", FormatText("%d=0x%x", nRow, dwOffset)});
    }
    args.insert(args.end(), {"-o", strOutput});
    return args;
}

inline std::vector<std::string> InspectArgs(const BuildCase& c, const std::string& strImage)
{
    std::vector<std::string> args = {"inspect", strImage, "-p", kPlatformArgs[static_cast<int>(c.platform)]};
    if (c.platform == ChipPlatform::R260) {
        args.insert(args.end(), {"-m", kModeArgs[static_cast<int>(c.mode)]});
    }
    const std::vector<std::string> sysInfo = SysInfoArgs(c);
    args.insert(args.end(), sysInfo.begin(), sysInfo.end());
    return args;
}

// BuildArgs with a manifest.
inline std::vector<std::string> ManifestBuildArgs(const BuildCase& c, const CCaseFiles& files, const std::string& strOutput,
                                                  const std::string& strManifest)
{
    std::vector<std::string> args = BuildArgs(c, files, strOutput);
    args.insert(args.end(), {"--manifest", strManifest});
    return args;
}

// The project that gives the same build as BuildArgs, its paths full.
inline std::string WriteProject(const BuildCase& c, const CCaseFiles& files)
{
    nlohmann::json project = {{"platform", kPlatformArgs[static_cast<int>(c.platform)]},
                              {"mode", kModeArgs[static_cast<int>(c.mode)]},
                              {"align", c.nAlign},
                              {"rows", nlohmann::json::array()}};
    if (c.sysInfoAddr) {
        project["sysinfo_addr"] = *c.sysInfoAddr;
    }
    if (c.sysInfoGap) {
        project["sysinfo_gap"] = *c.sysInfoGap;
    }
    if (files.fastboot) {
        project["fastboot"] = *files.fastboot;
    }
    for (std::size_t i = 0; i < files.files.size(); ++i) {
        nlohmann::json row = {{"file", files.files[i]}};
        // With a fastboot file, file i is not row i + 1, so the index is turned into the row
        // number that keys the offsets.
        const auto it = c.offsets.find(RowOfFile(i, files.fastboot.has_value()));
        if (it != c.offsets.end()) {
            row["offset"] = it->second;
        }
        project["rows"].push_back(row);
    }
    const std::string strText = project.dump();
    return WriteFile(files.Path("project.json"), std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

// The first address below nEnd that no row and no record covers: fill.
// A byte inside each record copy of a manifest, with the copy's name. A copy laid where an earlier
// one lies (the SYSINFO copies with a gap of 0) is counted with that one, so it has no byte of its own.
// The keys JSON puts beside a part's "where" to say what it is as data: kind, row, record, copy.
inline nlohmann::json PartKeys(const std::string& strWhere)
{
    static const std::map<std::string, const char*> kRecords = {
        {"image header", "image_header"},   {"file table", "file_table"},         {"SYSINFO record", "sysinfo_record"},
        {"loader header", "loader_header"}, {"SYSINFO block", "sysinfo_block"},   {"BurnImage header", "burnimage_header"},
        {"image checksum", "image_checksum"}};
    static const std::map<std::string, const char*> kOthers = {
        {"fill", "fill"}, {"bytes", "bytes"}, {"past the end", "past_end"}, {"padding", "padding"}};
    if (strWhere.rfind("row ", 0) == 0) {
        return {{"kind", "row"}, {"row", std::stoi(strWhere.substr(4))}};
    }
    if (const auto other = kOthers.find(strWhere); other != kOthers.end()) {
        return {{"kind", other->second}};
    }
    const std::size_t nCopy = strWhere.find(" copy ");
    const std::string strRecord = strWhere.substr(0, nCopy);
    EXPECT_EQ(kRecords.count(strRecord), 1U) << strWhere;
    return {{"kind", "record"},
            {"record", kRecords.count(strRecord) != 0 ? nlohmann::json(kRecords.at(strRecord)) : nlohmann::json()},
            {"copy", nCopy == std::string::npos ? nlohmann::json() : nlohmann::json(std::stoi(strWhere.substr(nCopy + 6)))}};
}

// A JSON item with its "where" and the keys beside it, and the other keys given.
inline nlohmann::json PartItem(const std::string& strWhere, const nlohmann::json& others)
{
    nlohmann::json item = PartKeys(strWhere);
    item["where"] = strWhere;
    item.update(others);
    return item;
}

inline std::vector<std::pair<std::uint64_t, std::string>> RecordBytes(const nlohmann::json& manifest)
{
    std::vector<std::pair<std::uint64_t, std::string>> bytes;
    std::vector<std::uint64_t> starts;
    for (const nlohmann::json& record : manifest["records"]) {
        const auto nStart = record["start"].get<std::uint64_t>();
        if (std::find(starts.begin(), starts.end(), nStart) == starts.end()) {
            starts.push_back(nStart);
            bytes.emplace_back(nStart + 1, record["name"].get<std::string>());
        }
    }
    return bytes;
}

// The first address below nEnd that no row and no record covers: fill.
inline std::optional<std::uint64_t> FillAddress(const nlohmann::json& manifest, std::uint64_t nEnd)
{
    // Ranges are half open, so an end is the first free address. In the r200 case row 1 ends at
    // 0x1234 and row 2 starts at 0x1238, which gives 0x1234. Rows name their start "offset",
    // records "start". With no gap below nEnd the result is nullopt.
    for (std::uint64_t nAddress = 0; nAddress < nEnd; ++nAddress) {
        bool bCovered = false;
        for (const char* pszList : {"rows", "records"}) {
            for (const nlohmann::json& item : manifest[pszList]) {
                const auto nStart = item[item.contains("start") ? "start" : "offset"].get<std::uint64_t>();
                bCovered = bCovered || (nStart <= nAddress && nAddress < item["end"].get<std::uint64_t>());
            }
        }
        if (!bCovered) {
            return nAddress;
        }
    }
    return std::nullopt;
}

}  // namespace corva::test
