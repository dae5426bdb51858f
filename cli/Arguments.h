#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace corva::cli {

// An SBOM as the options ask for it: --sbom-format and --sbom-timestamp, for the build with --sbom.
struct SbomRequest {
    std::optional<std::string> file;
    std::optional<std::string> format;
    bool bTimestamp = false;
};

// The build options as given on the command line; an option not given stays empty so that the
// project file, then the default, can fill it.
struct BuildArguments {
    std::vector<std::string> files;
    std::optional<std::string> output;
    std::optional<std::string> platform;
    std::optional<std::string> mode;
    std::optional<std::string> align;
    std::optional<std::string> sysInfoAddr;
    std::optional<std::string> sysInfoGap;
    std::optional<std::string> fastboot;
    std::optional<std::string> project;
    std::optional<std::string> manifest;
    std::optional<std::string> depFile;
    std::vector<std::string> offsets;  // "ROW=X", in the order given
    std::optional<std::string> padTo;
    std::optional<std::string> format;
    std::optional<std::string> base;
    std::optional<std::string> skipErased;  // the erase block size
    std::optional<std::string> eraseMap;
    bool bMap = false;
    bool bJson = false;
    bool bForce = false;
    bool bStrict = false;
    bool bDryRun = false;
    SbomRequest sbom;
};

// Where an image's records lie, as inspect is told.
struct RecordOptions {
    // Set after a successful parse of inspect; for diff it is empty unless the option was given.
    std::string strPlatform;
    std::optional<std::string> mode;
    std::optional<std::string> sysInfoAddr;
    std::optional<std::string> sysInfoGap;
};

struct InspectArguments {
    std::string strImage;
    RecordOptions records;
    bool bJson = false;
};

// How verify reads a dump of a whole chip, as given.
struct ReadbackArguments {
    bool bReadback = false;
    std::optional<std::string> base;
    std::optional<std::string> tail;
    std::vector<std::string> ignored;  // "START+LENGTH", in the order given
};

struct VerifyArguments {
    std::string strImage;
    std::optional<std::string> project;
    std::optional<std::string> manifest;
    bool bJson = false;
    // The manifest's minisign signature and the public key it is checked with.
    std::optional<std::string> signature;
    std::optional<std::string> publicKey;
    ReadbackArguments readback;
};

struct ExtractArguments {
    std::string strImage;
    std::optional<std::string> manifest;
    std::optional<std::string> project;
    std::optional<std::string> platform;
    std::optional<std::string> mode;
    std::optional<std::string> sysInfoAddr;
    std::optional<std::string> sysInfoGap;
    std::string strDir;
    bool bForce = false;
    bool bOverwrite = false;
    bool bJson = false;
};

struct ReplaceArguments {
    std::string strImage;
    int nRow = 0;
    std::string strFile;
    std::optional<std::string> manifest;
    std::optional<std::string> project;
    std::string strOutput;
    std::optional<std::string> manifestOut;
    bool bRelayout = false;
    bool bJson = false;
};

struct DiffArguments {
    std::string strImageA;
    std::string strImageB;
    std::optional<std::string> project;
    std::optional<std::string> manifest;
    RecordOptions records;
    bool bRecords = false;  // --platform given
    bool bJson = false;
    // What changed, in words: two manifests given, or --fields for two images.
    bool bFields = false;
    std::optional<std::string> manifestB;
    std::optional<std::string> markdown;
};

struct SbomArguments {
    std::string strManifest;
    std::string strOutput;
    std::optional<std::string> imageName;
    SbomRequest sbom;  // its file unused: the output is strOutput
    bool bForce = false;
};

// Option names, as errors name them.
inline constexpr char kOptPlatform[] = "--platform";
inline constexpr char kOptMode[] = "--mode";
inline constexpr char kOptAlign[] = "--align";
inline constexpr char kOptSysInfoAddr[] = "--sysinfo-addr";
inline constexpr char kOptSysInfoGap[] = "--sysinfo-gap";
inline constexpr char kOptFastboot[] = "--fastboot";
inline constexpr char kOptOffset[] = "--offset";
inline constexpr char kOptOutput[] = "--output";
inline constexpr char kOptProject[] = "--project";
inline constexpr char kOptManifest[] = "--manifest";
inline constexpr char kOptDepFile[] = "--depfile";
inline constexpr char kOptPadTo[] = "--pad-to";
inline constexpr char kOptFormat[] = "--format";
inline constexpr char kOptBase[] = "--base";
inline constexpr char kOptSkipErased[] = "--skip-erased";
inline constexpr char kOptEraseMap[] = "--erase-map";
inline constexpr char kOptReadback[] = "--readback";
inline constexpr char kOptTail[] = "--tail";
inline constexpr char kOptIgnore[] = "--ignore";
inline constexpr char kOptManifestOut[] = "--manifest-out";
inline constexpr char kOptDir[] = "--dir";
inline constexpr char kOptRow[] = "--row";
inline constexpr char kOptSbom[] = "--sbom";
inline constexpr char kOptSbomFormat[] = "--sbom-format";
// Placeholders for positional arguments in the help, hence without dashes.
inline constexpr char kArgFile[] = "FILE";
inline constexpr char kArgImage[] = "IMAGE";

CLI::App* AddBuildCommand(CLI::App& app, BuildArguments& args);
CLI::App* AddInspectCommand(CLI::App& app, InspectArguments& args);
CLI::App* AddVerifyCommand(CLI::App& app, VerifyArguments& args);
CLI::App* AddExtractCommand(CLI::App& app, ExtractArguments& args);
CLI::App* AddReplaceCommand(CLI::App& app, ReplaceArguments& args);
CLI::App* AddDiffCommand(CLI::App& app, DiffArguments& args);
CLI::App* AddSbomCommand(CLI::App& app, SbomArguments& args);

}  // namespace corva::cli
