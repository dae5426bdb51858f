#include "cli/Arguments.h"

#include <CLI/CLI.hpp>
#include <array>

#include "cli/CliTexts.h"
#include "core/base/Texts.h"

namespace corva::cli {

namespace {

// Adds a text option through a callback that runs only when the option is given, so the optional
// stays empty otherwise and an absent option can be told from a given one. The option is returned
// so that the caller can tie it to others with excludes or needs.
CLI::Option* AddText(CLI::App& command, const std::string& strNames, std::optional<std::string>& value,
                     const char* pszHelp, const char* pszTypeName)
{
    return command.add_option_function<std::string>(strNames, [&value](const std::string& str) { value = str; }, pszHelp)
        ->type_name(pszTypeName);
}

// --sbom-format and --sbom-timestamp, for the build (where they need --sbom) and the sbom subcommand.
void AddSbomFormatOptions(CLI::App& command, SbomRequest& request, CLI::Option* pNeeded)
{
    CLI::Option* pFormat = AddText(command, kOptSbomFormat, request.format, texts::kCliHelpSbomFormat, "FORMAT");
    CLI::Option* pTimestamp = command.add_flag("--sbom-timestamp", request.bTimestamp, texts::kCliHelpSbomTimestamp);
    if (pNeeded != nullptr) {
        pFormat->needs(pNeeded);
        pTimestamp->needs(pNeeded);
    }
}

}  // namespace

CLI::App* AddBuildCommand(CLI::App& app, BuildArguments& args)
{
    CLI::App* pBuild = app.add_subcommand("build", texts::kCliHelpBuild);
    pBuild->add_option("files", args.files, texts::kCliHelpFiles)->type_name(kArgFile);
    AddText(*pBuild, "-o,--output", args.output, texts::kCliHelpOutputStream, "FILE");
    AddText(*pBuild, "-p,--platform", args.platform, texts::kCliHelpPlatform, "PLATFORM");
    AddText(*pBuild, "-m,--mode", args.mode, texts::kCliHelpMode, "MODE");
    AddText(*pBuild, "-a,--align", args.align, texts::kCliHelpAlign, "N");
    AddText(*pBuild, "--sysinfo-addr", args.sysInfoAddr, texts::kCliHelpSysInfoAddr, "X");
    AddText(*pBuild, "--sysinfo-gap", args.sysInfoGap, texts::kCliHelpSysInfoGap, "X");
    AddText(*pBuild, "--fastboot", args.fastboot, texts::kCliHelpFastboot, "FILE");
    // One value per occurrence, so that the files after it stay files.
    pBuild->add_option("--offset", args.offsets, texts::kCliHelpOffset)->type_name("ROW=X")->allow_extra_args(false);
    AddText(*pBuild, "--project", args.project, texts::kCliHelpProject, "FILE.json");
    AddText(*pBuild, kOptPadTo, args.padTo, texts::kCliHelpPadTo, "SIZE");
    AddText(*pBuild, kOptFormat, args.format, texts::kCliHelpFormat, "FORMAT");
    AddText(*pBuild, kOptBase, args.base, texts::kCliHelpBase, "ADDR");
    AddText(*pBuild, kOptSkipErased, args.skipErased, texts::kCliHelpSkipErased, "SIZE");
    AddText(*pBuild, kOptEraseMap, args.eraseMap, texts::kCliHelpEraseMap, "FILE.json");
    // --manifest-out as replace names its output; --manifest, the older name, stays for scripts.
    AddText(*pBuild, "--manifest-out,--manifest", args.manifest, texts::kCliHelpManifest, "FILE");
    AddText(*pBuild, kOptDepFile, args.depFile, texts::kCliHelpDepFile, "FILE");
    pBuild->add_flag("--map", args.bMap, texts::kCliHelpMap);
    pBuild->add_flag("--json", args.bJson, texts::kCliHelpJson);
    pBuild->add_flag("--overwrite-read-only,--force", args.bForce, texts::kCliHelpForce);
    pBuild->add_flag("--strict", args.bStrict, texts::kCliHelpStrict);
    pBuild->add_flag("--dry-run", args.bDryRun, texts::kCliHelpDryRun);
    AddSbomFormatOptions(*pBuild, args.sbom, AddText(*pBuild, kOptSbom, args.sbom.file, texts::kCliHelpSbom, "FILE"));
    pBuild->footer(texts::kCliHelpFooterBuild);
    return pBuild;
}

// The options that tell where an image's records lie. The platform is required, or else the
// others need it.
CLI::Option* AddRecordOptions(CLI::App& command, RecordOptions& options, const char* pszPlatformHelp, bool bRequired)
{
    // Bound straight to a string, unlike the three below. If it is absent the string stays empty,
    // and a caller that must know whether it was given asks count() on the returned option.
    CLI::Option* pPlatform = command.add_option("-p,--platform", options.strPlatform, pszPlatformHelp)->type_name("PLATFORM");
    const std::array<CLI::Option*, 3> others = {
        AddText(command, "-m,--mode", options.mode, texts::kCliHelpInspectMode, "MODE"),
        AddText(command, "--sysinfo-addr", options.sysInfoAddr, texts::kCliHelpInspectSysInfoAddr, "X"),
        AddText(command, "--sysinfo-gap", options.sysInfoGap, texts::kCliHelpInspectSysInfoGap, "X")};
    if (bRequired) {
        pPlatform->required();
    } else {
        // Without a platform the other values have nothing to apply to. So "diff A B" parses and
        // "diff A B --mode M" is rejected, while "diff A B --mode M -p P" parses again. In the
        // required case the parser already insists on the platform, and this tie would add
        // nothing.
        for (CLI::Option* pOther : others) {
            pOther->needs(pPlatform);
        }
    }
    return pPlatform;
}

CLI::App* AddInspectCommand(CLI::App& app, InspectArguments& args)
{
    CLI::App* pInspect = app.add_subcommand("inspect", texts::kCliHelpInspect);
    pInspect->add_option("image", args.strImage, texts::kCliHelpImageStream)->type_name(kArgImage)->required();
    AddRecordOptions(*pInspect, args.records, texts::kCliHelpInspectPlatform, true);
    pInspect->add_flag("--json", args.bJson, texts::kCliHelpJson);
    pInspect->footer(texts::kCliHelpFooterInspect);
    return pInspect;
}

CLI::App* AddVerifyCommand(CLI::App& app, VerifyArguments& args)
{
    CLI::App* pVerify = app.add_subcommand("verify", texts::kCliHelpVerify);
    pVerify->add_option("image", args.strImage, texts::kCliHelpImageStream)->type_name(kArgImage)->required();
    CLI::Option* pProject = AddText(*pVerify, "--project", args.project, texts::kCliHelpVerifyProject, "FILE.json");
    CLI::Option* pManifest = AddText(*pVerify, "--manifest", args.manifest, texts::kCliHelpVerifyManifest, "FILE.json");
    pProject->excludes(pManifest);
    CLI::Option* pReadback = pVerify->add_flag(kOptReadback, args.readback.bReadback, texts::kCliHelpReadback);
    pReadback->needs(pManifest);
    AddText(*pVerify, kOptBase, args.readback.base, texts::kCliHelpReadbackBase, "ADDR")->needs(pReadback);
    AddText(*pVerify, kOptTail, args.readback.tail, texts::kCliHelpReadbackTail, "0xff|any")->needs(pReadback);
    pVerify->add_option(kOptIgnore, args.readback.ignored, texts::kCliHelpReadbackIgnore)
        ->type_name("START+LENGTH")
        ->allow_extra_args(false)
        ->needs(pReadback);
    pVerify->add_flag("--json", args.bJson, texts::kCliHelpJson);
    AddText(*pVerify, "--signature", args.signature, texts::kCliHelpVerifySignature, "FILE.minisig");
    AddText(*pVerify, "--public-key", args.publicKey, texts::kCliHelpVerifyPublicKey, "KEY.pub");
    pVerify->footer(texts::kCliHelpFooterVerify);
    return pVerify;
}

CLI::App* AddExtractCommand(CLI::App& app, ExtractArguments& args)
{
    CLI::App* pExtract = app.add_subcommand("extract", texts::kCliHelpExtract);
    pExtract->add_option("image", args.strImage, texts::kCliHelpImage)->type_name(kArgImage)->required();
    CLI::Option* pManifest = AddText(*pExtract, "--manifest", args.manifest, texts::kCliHelpExtractManifest, "FILE.json");
    CLI::Option* pProject = AddText(*pExtract, "--project", args.project, texts::kCliHelpExtractProject, "FILE.json");
    pProject->excludes(pManifest);
    pExtract->add_option("-d,--dir", args.strDir, texts::kCliHelpExtractDir)->type_name("DIR")->required();
    AddText(*pExtract, "-p,--platform", args.platform, texts::kCliHelpExtractPlatform, "PLATFORM");
    AddText(*pExtract, "-m,--mode", args.mode, texts::kCliHelpInspectMode, "MODE");
    AddText(*pExtract, "--sysinfo-addr", args.sysInfoAddr, texts::kCliHelpInspectSysInfoAddr, "X");
    AddText(*pExtract, "--sysinfo-gap", args.sysInfoGap, texts::kCliHelpInspectSysInfoGap, "X");
    pExtract->add_flag("--allow-damaged,--force", args.bForce, texts::kCliHelpExtractForce);
    pExtract->add_flag("--overwrite", args.bOverwrite, texts::kCliHelpExtractOverwrite);
    pExtract->add_flag("--json", args.bJson, texts::kCliHelpJson);
    pExtract->footer(texts::kCliHelpFooterExtract);
    return pExtract;
}

CLI::App* AddReplaceCommand(CLI::App& app, ReplaceArguments& args)
{
    CLI::App* pReplace = app.add_subcommand("replace", texts::kCliHelpReplace);
    pReplace->add_option("image", args.strImage, texts::kCliHelpImage)->type_name(kArgImage)->required();
    pReplace->add_option("--row", args.nRow, texts::kCliHelpReplaceRow)->type_name("N")->required();
    pReplace->add_option("file", args.strFile, texts::kCliHelpReplaceFile)->type_name(kArgFile)->required();
    CLI::Option* pManifest = AddText(*pReplace, "--manifest", args.manifest, texts::kCliHelpExtractManifest, "FILE.json");
    CLI::Option* pProject = AddText(*pReplace, "--project", args.project, texts::kCliHelpExtractProject, "FILE.json");
    pProject->excludes(pManifest);
    pReplace->add_option("-o,--output", args.strOutput, texts::kCliHelpReplaceOutput)->type_name("FILE")->required();
    AddText(*pReplace, kOptManifestOut, args.manifestOut, texts::kCliHelpReplaceManifestOut, "FILE.json");
    pReplace->add_flag("--relayout", args.bRelayout, texts::kCliHelpRelayout);
    pReplace->add_flag("--json", args.bJson, texts::kCliHelpJson);
    pReplace->footer(texts::kCliHelpFooterReplace);
    return pReplace;
}

CLI::App* AddDiffCommand(CLI::App& app, DiffArguments& args)
{
    CLI::App* pDiff = app.add_subcommand("diff", texts::kCliHelpDiff);
    pDiff->add_option("image-a", args.strImageA, texts::kCliHelpDiffImageAStream)->type_name("A")->required();
    pDiff->add_option("image-b", args.strImageB, texts::kCliHelpDiffImageBStream)->type_name("B")->required();
    CLI::Option* pProject = AddText(*pDiff, "--project", args.project, texts::kCliHelpDiffProject, "FILE.json");
    CLI::Option* pManifest = AddText(*pDiff, "--manifest", args.manifest, texts::kCliHelpDiffManifest, "FILE.json");
    CLI::Option* pPlatform = AddRecordOptions(*pDiff, args.records, texts::kCliHelpDiffPlatform, false);
    pProject->excludes(pManifest);
    pPlatform->excludes(pProject)->excludes(pManifest);
    pDiff->add_flag("--json", args.bJson, texts::kCliHelpJson);
    pDiff->add_flag("--fields", args.bFields, texts::kCliHelpDiffFields);
    AddText(*pDiff, "--manifest-b", args.manifestB, texts::kCliHelpDiffManifestB, "FILE.json")->needs(pManifest);
    AddText(*pDiff, "--markdown", args.markdown, texts::kCliHelpDiffMarkdown, "FILE");
    pDiff->callback([&args, pPlatform] { args.bRecords = pPlatform->count() != 0; });
    pDiff->footer(texts::kCliHelpFooterDiff);
    return pDiff;
}

CLI::App* AddSbomCommand(CLI::App& app, SbomArguments& args)
{
    CLI::App* pSbom = app.add_subcommand("sbom", texts::kCliHelpSbomCommand);
    pSbom->add_option("--manifest", args.strManifest, texts::kCliHelpSbomManifest)->type_name("FILE.json")->required();
    pSbom->add_option("-o,--output", args.strOutput, texts::kCliHelpSbomOutput)->type_name("FILE")->required();
    AddText(*pSbom, "--image-name", args.imageName, texts::kCliHelpSbomImageName, "NAME");
    AddSbomFormatOptions(*pSbom, args.sbom, nullptr);
    pSbom->add_flag("--overwrite-read-only", args.bForce, texts::kCliHelpSbomForce);
    pSbom->footer(texts::kCliHelpFooterSbom);
    return pSbom;
}

}  // namespace corva::cli
