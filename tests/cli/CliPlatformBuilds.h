#pragma once

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva::test {

// One small build per platform: its options and the sizes of its input files. R200's image must
// reach past both SYSINFO slots; R260 appends its checksum.
struct PlatformBuild {
    const char* pszName;
    std::vector<std::string> options;
    std::vector<std::size_t> fileSizes;
    bool bChecksum;
};

inline const std::vector<PlatformBuild>& PlatformBuilds()
{
    static const std::vector<PlatformBuild> kBuilds = {
        {"r200", {"-p", "r200"}, {0x1234, 0x10, 0x100, 0x3F000}, false},
        {"r220", {"-p", "r220", "-a", "4096"}, {0x1800, 0x900, 0x20}, false},
        {"r260-normal", {"-p", "r260", "--sysinfo-addr", "0x10000", "--sysinfo-gap", "0x1000"},
         {0x8000, 0x300, 0x301, 0x40, 0x41}, true},
        {"r260-mcu-only", {"-p", "r260", "-m", "mcu-only"}, {0x1000, 0x200}, true},
    };
    return kBuilds;
}

// The input files of a build in a fresh folder, and the arguments that build them into strOutput.
class CPlatformBuildFiles {
public:
    explicit CPlatformBuildFiles(const PlatformBuild& build) : m_build(build)
    {
        for (std::size_t i = 0; i < build.fileSizes.size(); ++i) {
            m_files.push_back(MakeFile(m_dir.File("in" + std::to_string(i + 1) + ".bin"), build.fileSizes[i],
                                       0x11223344, static_cast<std::uint32_t>(i + 3)));
        }
    }

    const CTempDir& Dir() const { return m_dir; }
    std::vector<std::string> Args(const std::string& strOutput, const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), m_files.begin(), m_files.end());
        args.insert(args.end(), m_build.options.begin(), m_build.options.end());
        args.insert(args.end(), {"-o", strOutput});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // The image as the build writes it without any factory option.
    std::vector<std::uint8_t> PlainImage() const
    {
        const std::string strPlain = m_dir.File("plain.bin");
        const CliRun run = RunCli(Args(strPlain));
        EXPECT_EQ(run.nExitCode, 0) << m_build.pszName << ": " << run.strErr;
        std::vector<std::uint8_t> bytes = ReadAll(strPlain);
        std::filesystem::remove(strPlain);
        return bytes;
    }

private:
    const PlatformBuild& m_build;
    CTempDir m_dir;
    std::vector<std::string> m_files;
};

}  // namespace corva::test
