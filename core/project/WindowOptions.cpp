#include "core/project/WindowOptions.h"

#include <algorithm>
#include <string_view>

#include "core/base/InputError.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/dialog/CorvaLogic.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

// The member pointer lets one loop store the value of whichever option matched.
struct OptionSpec {
    const char* pszLong;
    char cShort;  // '\0' for none
    std::optional<std::string> WindowOptions::*pValue;
};

constexpr char kOptPlatform[] = "--platform";
constexpr char kOptMode[] = "--mode";
constexpr char kOptAlign[] = "--align";
constexpr char kOptSysInfoAddr[] = "--sysinfo-addr";
constexpr char kOptSysInfoGap[] = "--sysinfo-gap";

constexpr OptionSpec kOptions[] = {
    {kOptPlatform, 'p', &WindowOptions::platform},    {kOptMode, 'm', &WindowOptions::mode},
    {kOptAlign, 'a', &WindowOptions::align},          {kOptSysInfoAddr, '\0', &WindowOptions::sysInfoAddr},
    {kOptSysInfoGap, '\0', &WindowOptions::sysInfoGap},
};

// The toolkit's options that a short option with its value attached would read as.
constexpr std::string_view kToolkitOptions[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin"};

// The option an argument names, and its value when attached ("--align=8", "-a8").
const OptionSpec* MatchOption(std::string_view strArgument, std::optional<std::string>& attached)
{
    // Must come before the table: "-plugin" would otherwise match 'p' with the value "lugin".
    if (std::find(std::begin(kToolkitOptions), std::end(kToolkitOptions), strArgument) != std::end(kToolkitOptions)) {
        return nullptr;
    }
    for (const OptionSpec& spec : kOptions) {
        const std::string_view strLong = spec.pszLong;
        if (strArgument == strLong) {
            return &spec;
        }
        // The '=' test keeps "--alignment" from passing as "--align". "--align=" attaches an empty
        // value, which counts as given and is refused when parsed.
        if (strArgument.starts_with(strLong) && strArgument.size() > strLong.size() && strArgument[strLong.size()] == '=') {
            attached = std::string(strArgument.substr(strLong.size() + 1));
            return &spec;
        }
        // Everything after the letter is the value, so "-a8" attaches "8" while "-a" alone leaves
        // it to the next argument.
        if (spec.cShort != '\0' && strArgument.size() >= 2 && strArgument[0] == '-' && strArgument[1] == spec.cShort) {
            if (strArgument.size() > 2) {
                attached = std::string(strArgument.substr(2));
            }
            return &spec;
        }
    }
    return nullptr;
}

}  // namespace

WindowCommandLine SplitWindowCommandLine(const std::vector<std::string>& arguments)
{
    WindowCommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& strArgument = arguments[i];
        if (strArgument == "--help" || strArgument == "-h") {
            line.bHelp = true;
            continue;
        }
        if (strArgument == "--version") {
            line.bVersion = true;
            continue;
        }
        std::optional<std::string> value;
        const OptionSpec* pSpec = MatchOption(strArgument, value);
        if (!pSpec) {
            line.rest.push_back(strArgument);
            continue;
        }
        // The next argument is taken whatever it looks like: in "--align --mode", "--mode" becomes
        // the alignment text. Only an option at the very end lacks a value, and it is kept as
        // typed for the later error.
        if (!value) {
            if (i + 1 == arguments.size()) {
                line.options.noValue = strArgument;
                continue;
            }
            value = arguments[++i];
        }
        // Given twice, the last one counts, as with corva-cli.
        line.options.*(pSpec->pValue) = std::move(value);
    }
    return line;
}

BuildChoices ChoicesFromOptions(const WindowOptions& options)
{
    if (options.noValue) {
        throw CInputError(texts::kErrOptionNeedsValue, {*options.noValue});
    }
    BuildChoices choices;
    if (options.platform) {
        choices.platform = ParsePlatform(kOptPlatform, *options.platform);
    }
    if (options.mode) {
        choices.mode = ParsePackMode(kOptMode, *options.mode);
    }
    if (options.align) {
        choices.nAlign = ParseDecimal(kOptAlign, *options.align);
        // Refused before anything is set up, as every other value the window cannot take: replayed,
        // the alignment field would keep it and show its own message, apart from the files' fate.
        if (!IsAcceptedAlignment(choices.nAlign)) {
            throw CInputError(texts::kErrBadAlignment, {kOptAlign, ShownText(*options.align)});
        }
    }
    if (options.sysInfoAddr) {
        choices.sysInfoAddr = ParseNumber32(kOptSysInfoAddr, *options.sysInfoAddr);
    }
    if (options.sysInfoGap) {
        choices.sysInfoGap = ParseNumber32(kOptSysInfoGap, *options.sysInfoGap);
    }
    return choices;
}

}  // namespace corva
