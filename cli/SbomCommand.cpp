#include "cli/SbomCommand.h"

#include <cstdio>

#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/ImageArgument.h"
#include "cli/ManifestOption.h"
#include "cli/Report.h"
#include "cli/SbomOutput.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FullPath.h"

namespace corva::cli {

namespace {

// "r220.json" names the image "r220": the manifest says nothing of the image's file name.
std::string NameAfterManifest(const std::string& strManifest)
{
    const std::string strName = SbomImageName(strManifest);
    constexpr std::string_view kSuffix = ".json";
    return strName.size() > kSuffix.size() && strName.ends_with(kSuffix) ? strName.substr(0, strName.size() - kSuffix.size())
                                                                         : strName;
}

}  // namespace

int RunSbomCommand(const SbomArguments& args)
{
    const std::string strManifest = FullPathFromWorkingFolder(args.strManifest, kOptManifest);
    const bool bToStdout = NamesStandardStream(args.strOutput);
    const std::string strOutput = bToStdout ? std::string() : FullPathFromWorkingFolder(args.strOutput, kOptOutput);
    if (!bToStdout && NamesAnyOf(strOutput, {strManifest})) {
        throw CUsageError(MakeMessage(texts::kFmtCliSbomTaken, kOptOutput, ShownText(strOutput).c_str()));
    }
    const BuildManifest manifest = LoadManifestOption(strManifest);
    const SbomOptions options = SbomOptionsOf(args.sbom, args.imageName.value_or(NameAfterManifest(strManifest)));
    if (bToStdout) {
        // The document asked for, as --json's, even with --quiet.
        WriteAlways(stdout, SbomText(manifest, options));
        return kExitSuccess;
    }
    CBesideTarget target(std::string(), kOptOutput, strOutput, args.bForce, kSbomFileTexts);
    if (const std::optional<Message> error = target.Commit(SbomText(manifest, options))) {
        throw CUsageError(*error);
    }
    return kExitSuccess;
}

}  // namespace corva::cli
