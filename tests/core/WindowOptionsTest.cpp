/*
 * Checks the two steps that turn the window's command line into build settings.
 * SplitWindowCommandLine sorts the arguments into option texts, the rest in its order, and the
 * help and version flags; ChoicesFromOptions then turns those texts into typed values or throws
 * CInputError. The split passes a value on unjudged, so a bad one surfaces in the second step,
 * with a message in English and in Chinese.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/InputError.h"
#include "core/project/WindowOptions.h"

namespace corva {
namespace {

// The window takes corva-cli build's setting options in the same forms, and leaves the files and
// the toolkit's own options, in their order, for the toolkit.
TEST(WindowOptions, SettingOptionsAreTakenOutInCorvaCliForms)
{
    struct Case {
        const char* pszName;
        std::vector<std::string> arguments;
        // Settings an entry does not name keep their defaults and are compared too, so a value
        // stored in the wrong field fails the case.
        WindowOptions expected;
        std::vector<std::string> rest;
    };
    const Case kCases[] = {
        {"long, value apart", {"--platform", "r260", "a.bin"}, {.platform = "r260"}, {"a.bin"}},
        {"long, value after =", {"a.bin", "--mode=cpu-only", "b.bin"}, {.mode = "cpu-only"}, {"a.bin", "b.bin"}},
        {"short, value apart", {"-a", "4096", "a.bin"}, {.align = "4096"}, {"a.bin"}},
        {"short, value attached", {"-pr220", "-mnormal", "-a16", "a.bin"}, {.platform = "r220", .mode = "normal", .align = "16"},
         {"a.bin"}},
        {"SYSINFO", {"--sysinfo-addr", "0x3C000", "--sysinfo-gap=0x2000"}, {.sysInfoAddr = "0x3C000", .sysInfoGap = "0x2000"}, {}},
        {"the last one counts", {"-p", "r200", "--platform", "r260"}, {.platform = "r260"}, {}},
        {"a value that looks like an option", {"--platform", "--mode"}, {.platform = "--mode"}, {}},
        {"no value at the end", {"a.bin", "--sysinfo-gap"}, {.noValue = "--sysinfo-gap"}, {"a.bin"}},
        // The toolkit's own options stay its own, with one dash or two.
        {"toolkit options", {"-platform", "offscreen", "--platformtheme", "x", "-plugin", "y", "-style", "z"}, {},
         {"-platform", "offscreen", "--platformtheme", "x", "-plugin", "y", "-style", "z"}},
        {"names that are only alike", {"--platforms", "--align8", "-x"}, {}, {"--platforms", "--align8", "-x"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const WindowCommandLine line = SplitWindowCommandLine(c.arguments);
        EXPECT_EQ(c.expected.platform, line.options.platform);
        EXPECT_EQ(c.expected.mode, line.options.mode);
        EXPECT_EQ(c.expected.align, line.options.align);
        EXPECT_EQ(c.expected.sysInfoAddr, line.options.sysInfoAddr);
        EXPECT_EQ(c.expected.sysInfoGap, line.options.sysInfoGap);
        // noValue holds the option as typed: with --sysinfo-gap last, the gap keeps its default
        // and a.bin still reaches rest.
        EXPECT_EQ(c.expected.noValue, line.options.noValue);
        EXPECT_EQ(c.rest, line.rest);
        // No argument in the table asks for help or the version; the calls after the loop do.
        EXPECT_FALSE(line.bHelp || line.bVersion);
    }
    EXPECT_TRUE(SplitWindowCommandLine({"a.bin", "--help"}).bHelp);
    EXPECT_TRUE(SplitWindowCommandLine({"-h"}).bHelp);
    EXPECT_TRUE(SplitWindowCommandLine({"--version"}).bVersion);
}

TEST(WindowOptions, ValuesAreReadAsCorvaCliReadsThem)
{
    // The gap goes in as decimal 8192 and must come out as 0x2000, the same number, while the
    // address is given in hexadecimal.
    const BuildChoices choices = ChoicesFromOptions(
        {.platform = "r260", .mode = "cpu-only", .align = "4096", .sysInfoAddr = "0x3C000", .sysInfoGap = "8192"});
    EXPECT_EQ(ChipPlatform::R260, choices.platform);
    EXPECT_EQ(PackMode::CpuOnly, choices.mode);
    EXPECT_EQ(4096, choices.nAlign);
    EXPECT_EQ(0x3C000U, choices.sysInfoAddr);
    EXPECT_EQ(0x2000U, choices.sysInfoGap);
    // What is not given stays as a fresh window has it.
    EXPECT_EQ(BuildChoices{}, ChoicesFromOptions({}));

    struct Case {
        WindowOptions options;
        const char* pszEnglish;
        const char* pszChinese;
    };
    // The alignment is decimal only, so 0x10 is refused there although SYSINFO values may be
    // hexadecimal. The last entry has a valid platform, yet the missing value noted in noValue
    // must still raise the error.
    const Case kBad[] = {
        {{.platform = "r999"}, "--platform: unknown platform 'r999' (r200, r220 or r260)",
         "--platform: 未知的平台 'r999' (可选 r200, r220, r260)"},
        {{.align = "0x10"}, "--align: '0x10' is not a decimal number", "--align: '0x10' 不是十进制数"},
        {{.sysInfoGap = "2K"}, "--sysinfo-gap: '2K' is not a 32-bit number (hexadecimal with 0x, or decimal)",
         "--sysinfo-gap: '2K' 不是32位数值 (应为以 0x 开头的十六进制数, 或十进制数)"},
        {{.platform = "r260", .noValue = "-m"}, "-m: the option needs a value", "-m: 此选项缺少取值"},
    };
    for (const Case& c : kBad) {
        SCOPED_TRACE(c.pszEnglish);
        try {
            ChoicesFromOptions(c.options);
            // Reached only when nothing was thrown. An exception of another type leaves the test
            // body, and GoogleTest reports that as a failure.
            ADD_FAILURE() << "accepted";
        } catch (const CInputError& error) {
            // The std::string makes this compare characters; two plain char pointers would be
            // compared by address.
            EXPECT_EQ(c.pszEnglish, std::string(error.what()));
            EXPECT_EQ(c.pszChinese, error.Message(Language::Chinese));
        }
    }
}

}  // namespace
}  // namespace corva
