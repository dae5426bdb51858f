#pragma once

#include <array>

#include "core/base/Message.h"

namespace corva::texts {

// A text of corva-cli's own: one English text for both languages, with its code.
constexpr MessageFormat CliMessage(const char* pszCode, MessageCause cause, const char* pszText)
{
    return {pszCode, cause, pszText, pszText};
}

// corva-cli: errors (one line each), report headings and help.
// The text, then its code; without a code, the text alone.
inline constexpr char kFmtCliErrorCoded[] = "corva-cli: error: %s [%s]\n";
inline constexpr char kFmtCliError[] = "corva-cli: error: %s\n";
inline constexpr char kFmtCliWarningCoded[] = "corva-cli: warning: %s [%s]\n";
inline constexpr char kFmtCliWarning[] = "corva-cli: warning: %s\n";
// Errors that come with no code of their own: the command line's syntax, and the unforeseen.
inline constexpr char kCliCodeUsage[] = "usage";
inline constexpr char kCliCodeInternal[] = "internal-error";
inline constexpr MessageFormat kFmtCliOffsetRowUnused = CliMessage("offset-row-unused", MessageCause::Trouble, "--offset %d: the build has %d rows");
inline constexpr MessageFormat kFmtCliNoSuchFile = CliMessage("file-missing", MessageCause::Trouble, "%s: no such file: %s");
inline constexpr MessageFormat kFmtCliNoSuchDirectory = CliMessage("folder-missing", MessageCause::Trouble, "%s: no such directory: %s");
inline constexpr MessageFormat kFmtCliNotAFile = CliMessage("not-a-file", MessageCause::Trouble, "%s: not a file that can be read: %s");
// Where, the system's reason, the path.
inline constexpr MessageFormat kFmtCliPathUnusable = CliMessage("path-unusable", MessageCause::Trouble, "%s: %s: %s");
inline constexpr MessageFormat kFmtCliTooManyRows = CliMessage("row-limit", MessageCause::Rules, "%d rows (files and the fastboot file); the window holds at most 8");
inline constexpr MessageFormat kCliNoInputFiles = CliMessage("no-input-file", MessageCause::Trouble, "no input file given");
inline constexpr MessageFormat kCliNoOutputFile = CliMessage("no-output-file", MessageCause::Trouble, "no output file given (-o)");
// The values of --format, in the order of ImageFormat.
inline constexpr MessageFormat kFmtCliBadSize = CliMessage("bad-size", MessageCause::Trouble,
    "%s: '%s' is not a size up to 4 GiB (decimal, hexadecimal with 0x, or decimal with K or M)");
inline constexpr MessageFormat kFmtCliUnknownFormat = CliMessage("unknown-format", MessageCause::Trouble, "%s: unknown format '%s' (bin, hex or srec)");
inline constexpr MessageFormat kFmtCliBaseNeedsRecords = CliMessage("base-needs-records", MessageCause::Trouble, "%s: a base address applies to --format hex and srec only");
inline constexpr MessageFormat kFmtCliRefused = CliMessage("step-refused", MessageCause::Trouble, "%s: the window does not allow this step here (platform %s, mode %s)");
inline constexpr MessageFormat kFmtCliRefusedRow = CliMessage("step-refused", MessageCause::Trouble, "%s for row %d: the window does not allow this step here (platform %s, mode %s)");
inline constexpr MessageFormat kCliReportNotWritten = CliMessage("report-not-written", MessageCause::Trouble, "the report could not be written to standard output");
inline constexpr MessageFormat kCliBuildEndedSilently = CliMessage("build-ended-silently", MessageCause::Trouble, "the build ended without a message and wrote no output file");
inline constexpr MessageFormat kFmtCliInspectNeedsSysInfo = CliMessage("sysinfo-missing", MessageCause::Rules, "platform r260 in mode %s needs --sysinfo-addr and --sysinfo-gap");
inline constexpr MessageFormat kFmtCliInspectNoSysInfo = CliMessage("sysinfo-unused", MessageCause::Trouble, "%s: platform %s in mode %s has no SYSINFO record");
inline constexpr MessageFormat kFmtCliInspectUnreadable = CliMessage("image-unreadable", MessageCause::Trouble, "%s: cannot open the image");
inline constexpr MessageFormat kFmtCliInspectModeUnused = CliMessage("mode-unused", MessageCause::Trouble, "-m %s: the packing mode applies to platform r260 only");
// The steps of a build, as a user would name them in error messages.
inline constexpr char kCliStepPlatform[] = "-p (the platform selection)";
inline constexpr char kCliStepPackMode[] = "-m (the packing-mode selection)";
inline constexpr char kCliStepSysInfoAddr[] = "--sysinfo-addr (the SYSINFO address field)";
inline constexpr char kCliStepSysInfoGap[] = "--sysinfo-gap (the SYSINFO interval field)";
inline constexpr char kCliStepAlign[] = "-a (the alignment field)";
inline constexpr char kCliStepOpenRow[] = "FILE (the open button)";
inline constexpr char kCliStepFastboot[] = "--fastboot (the fastboot import button)";
inline constexpr char kCliStepAddRow[] = "FILE (the add-row button)";
inline constexpr char kCliStepOffset[] = "--offset (the offset field)";
inline constexpr char kCliStepOutput[] = "-o (the output button)";
// Inspect and map output.
inline constexpr char kFmtCliInspectHeading[] = "%s: %llu bytes, platform %s, mode %s\n";
inline constexpr char kFmtCliInspectRecord[] = "%s at 0x%08llX (%u bytes)\n";
inline constexpr char kFmtCliInspectWordField[] = "  %-18s 0x%08X\n";
inline constexpr char kFmtCliInspectBytesField[] = "  %-18s %s\n";
inline constexpr char kFmtCliInspectPassed[] = "ok    %s: %s\n";
inline constexpr char kFmtCliInspectFailed[] = "FAIL  %s: %s: %s\n";
inline constexpr char kFmtCliInspectSummaryPassed[] = "all %zu checks passed\n";
inline constexpr char kFmtCliInspectSummaryFailed[] = "%zu of %zu checks failed\n";
inline constexpr char kCliMapHeading[] = "row  offset      size        end         file\n";
inline constexpr char kFmtCliMapRow[] = "%-4d 0x%08X  0x%08X  0x%08llX  %s";
inline constexpr char kFmtCliMapOverlaps[] = "  <- overlaps row %s";
inline constexpr char kCliMapRecordHeading[] = "record                   start       end\n";
inline constexpr char kFmtCliMapRecord[] = "%-24s 0x%08llX  0x%08llX\n";
// The end of each subcommand's help: examples, then what its exit codes say.
inline constexpr char kCliHelpFooterBuild[] =
    "Examples:\n"
    "  corva-cli build spildr.bin stepldr.bin update.bin qrx417k.bin -o flash.bin --map\n"
    "  corva-cli build -p r260 --sysinfo-addr 0x3C000 --sysinfo-gap 0x2000 image.bin qrxldr.bin qrx417kr260.bin "
    "bootanim.bin rom.bin -o flash.bin --manifest-out flash.json\n"
    "  corva-cli build --project release.json -o flash.hex --format hex --strict\n"
    "\n"
    "Exit codes: 0 written (with --dry-run: would be written), 1 refused by the rules (the message says which), "
    "2 bad usage, unreadable input or trouble writing.";
inline constexpr char kCliHelpFooterInspect[] =
    "Examples:\n"
    "  corva-cli inspect flash.bin -p r200\n"
    "  corva-cli inspect flash.bin -p r260 --sysinfo-addr 0x3C000 --sysinfo-gap 0x2000 --json\n"
    "\n"
    "Exit codes: 0 every check passed, 1 a check failed, 2 bad usage or an unreadable image.";
inline constexpr char kCliHelpFooterVerify[] =
    "Examples:\n"
    "  corva-cli verify flash.bin --manifest flash.json\n"
    "  corva-cli verify flash.bin --project release.json --json\n"
    "\n"
    "Exit codes: 0 the same, 1 different, 2 bad usage, unreadable input or trouble.";
inline constexpr char kCliHelpFooterExtract[] =
    "Examples:\n"
    "  corva-cli extract flash.bin --manifest flash.json -d rows\n"
    "  corva-cli extract flash.bin -p r200 -d rows --json\n"
    "\n"
    "Exit codes: 0 extracted, 1 refused by the rules (names taken, a failed check, rows that do not give the image), "
    "2 bad usage, unreadable input or trouble writing.";
inline constexpr char kCliHelpFooterReplace[] =
    "Examples:\n"
    "  corva-cli replace flash.bin --row 2 stepldr.bin --manifest flash.json -o flash-2.bin --manifest-out flash-2.json\n"
    "  corva-cli replace flash.bin --row 3 update.bin --project release.json -o new.bin --relayout\n"
    "\n"
    "Exit codes: 0 written, 1 refused by the rules, 2 bad usage, unreadable input or trouble writing.";
inline constexpr char kCliHelpFooterDiff[] =
    "Examples:\n"
    "  corva-cli diff old.bin new.bin --manifest old.json\n"
    "  corva-cli diff old.bin new.bin -p r220 --json\n"
    "  corva-cli diff release-1.json release-2.json --markdown changes.md\n"
    "  corva-cli diff old.bin new.bin --fields --manifest old.json --manifest-b new.json\n"
    "\n"
    "Exit codes: 0 the same, 1 different, 2 bad usage, unreadable input or trouble.";
// Help of corva-cli.
inline constexpr char kCliDescription[] = "Merges firmware binaries into one flash image, and checks images.";
inline constexpr char kCliHelpQuiet[] = "Print nothing but errors (a JSON document asked for still is); the exit code says the rest";
inline constexpr char kCliHelpFooter[] = "corva-cli help SUBCOMMAND (or corva-cli SUBCOMMAND --help) describes one subcommand.";
// The subcommands, listed.
inline constexpr MessageFormat kFmtCliSubcommandRequired = CliMessage("usage", MessageCause::Trouble, "a subcommand is required: %s (corva-cli help lists them)");
// The word given, the subcommand it most likely meant.
inline constexpr MessageFormat kFmtCliNotSubcommandNear = CliMessage("usage", MessageCause::Trouble, "'%s' is not a subcommand; did you mean '%s'?");
// The word given, the subcommands.
inline constexpr MessageFormat kFmtCliNotSubcommand = CliMessage("usage", MessageCause::Trouble, "'%s' is not a subcommand: %s");
inline constexpr char kCliHelpBuild[] =
    "Merge the files into one flash image, with the window's own rules and bytes: each file at an aligned offset, "
    "every gap 0xFF, the records the platform expects.";
inline constexpr char kCliHelpFiles[] = "Input files: the first goes to row 1, each further one to a new row";
inline constexpr char kCliHelpPlatform[] = "r200|r220|r260 (default r200)";
inline constexpr char kCliHelpMode[] = "normal|mcu-only|cpu-only (default normal)";
inline constexpr char kCliHelpAlign[] = "Alignment in bytes: 4, 8, 16, ..., 4096, decimal or hexadecimal with 0x (default 8)";
inline constexpr char kCliHelpSysInfoAddr[] = "SYSINFO address: hexadecimal with 0x, or decimal";
inline constexpr char kCliHelpSysInfoGap[] = "SYSINFO interval: hexadecimal with 0x, or decimal";
inline constexpr char kCliHelpFastboot[] = "Fastboot file, imported into row 2 right after row 1 is loaded";
inline constexpr char kCliHelpOffset[] =
    "Offset of row ROW (hexadecimal with 0x, or decimal), set once all rows are loaded; the rows after it follow it; "
    "repeatable";
inline constexpr char kCliHelpProject[] =
    "Settings and rows from a JSON project file (paths relative to it); the command line overrides it";
inline constexpr char kCliHelpPadTo[] =
    "Fill the file with 0xFF up to SIZE bytes after the image (and its checksum): decimal, hexadecimal with 0x, "
    "or decimal with K or M (4M = 4194304); an image larger than SIZE is refused";
inline constexpr char kCliHelpFormat[] =
    "bin|hex|srec: the raw image (default), Intel HEX or Motorola S-record";
inline constexpr char kCliHelpBase[] =
    "Address of the image's first byte in the HEX or S-record file: hexadecimal with 0x, or decimal (default 0)";
inline constexpr char kCliHelpMap[] = "After a successful build, print the layout and mark overlapping rows";
inline constexpr char kCliHelpManifest[] =
    "After a successful build, write a JSON manifest of the rows, records and image (SHA-256, CRC-32) to FILE";
inline constexpr MessageFormat kFmtCliManifestIsInput = CliMessage("output-is-input", MessageCause::Trouble, "%s: the image or an input file of the build: %s");
inline constexpr MessageFormat kFmtCliManifestNotWritten = CliMessage("manifest-not-written", MessageCause::Trouble, "the manifest could not be written: %s: %s");
inline constexpr MessageFormat kFmtCliManifestTargetUnusable = CliMessage("manifest-not-written", MessageCause::Trouble, "%s: the manifest cannot be written to %s: %s");
inline constexpr MessageFormat kFmtCliManifestReadOnly = CliMessage("output-read-only", MessageCause::Trouble, "%s: the manifest %s is read-only; --overwrite-read-only replaces it");
inline constexpr char kCliHelpDepFile[] =
    "After a successful build, write the files it read as a Makefile rule for the image (as compilers write "
    "with -MD) to FILE, so that make or ninja rebuild the image when one of them changes";
inline constexpr MessageFormat kFmtCliDepFileTaken = CliMessage("output-is-input", MessageCause::Trouble, "%s: the image, its manifest or an input file of the build: %s");
inline constexpr MessageFormat kFmtCliDepFileLineBreak = CliMessage("depfile-line-break", MessageCause::Trouble, "%s: a file name with a line break cannot stand in a Makefile rule: %s");
inline constexpr MessageFormat kFmtCliDepFileNotWritten = CliMessage("depfile-not-written", MessageCause::Trouble, "the dependency file could not be written: %s: %s");
inline constexpr MessageFormat kFmtCliDepFileTargetUnusable = CliMessage("depfile-not-written", MessageCause::Trouble, "%s: the dependency file cannot be written to %s: %s");
inline constexpr char kCliHelpJson[] = "Print the result as JSON on standard output";
inline constexpr char kCliHelpForce[] = "Replace the output file and manifest even when they are read-only (--force is the older name)";
inline constexpr char kCliHelpStrict[] =
    "Treat every warning as an error: a build that warns (overlapping rows, an offset below the minimum, ...) "
    "stops with exit 1 before anything is written";
// A warning, as --strict reports it.
inline constexpr MessageFormat kFmtCliStrictWarning = CliMessage("strict-warning", MessageCause::Rules, "%s (a warning; --strict makes it an error)");
inline constexpr MessageFormat kCliStrictRefused = CliMessage("strict-warnings", MessageCause::Rules, "--strict: the build gives warnings; nothing is written");
inline constexpr char kCliHelpDryRun[] =
    "Check and lay everything as the build does and print what --map, --json and --manifest ask, but write no image";
// The output, the length of the image with its checksum.
inline constexpr char kFmtCliDryRunDone[] = "dry run: %s would be written, the image %llu bytes; nothing was written\n";
inline constexpr MessageFormat kCliReadOnlyOutputHint = CliMessage("output-read-only", MessageCause::Trouble, "the output file is read-only; --overwrite-read-only replaces it");
inline constexpr char kCliHelpInspect[] = "Decode the records of a flash image and verify their CRCs, copies and fixed bytes.";
inline constexpr char kCliHelpImage[] = "The flash image";
inline constexpr char kCliHelpInspectPlatform[] = "r200|r220|r260";
inline constexpr char kCliHelpInspectMode[] = "normal|mcu-only|cpu-only (default normal; r260 only)";
inline constexpr char kCliHelpInspectSysInfoAddr[] = "SYSINFO address the image was built with";
inline constexpr char kCliHelpInspectSysInfoGap[] = "SYSINFO interval the image was built with";
inline constexpr char kCliHelpVerify[] =
    "Check that a flash image is exactly the one a project (or a manifest) gives, byte by byte.";
inline constexpr char kCliHelpVerifyProject[] = "The project file whose build the image should be";
inline constexpr char kCliHelpVerifyManifest[] =
    "The manifest the image should match; its row files are used where they are at hand, else their SHA-256";
inline constexpr char kCliHelpDiff[] =
    "Compare two flash images by their layout: each row, record and stretch of fill, same or different.";
inline constexpr char kCliHelpDiffProject[] = "Take the layout from this project file (its row files must be at hand)";
inline constexpr char kCliHelpDiffManifest[] = "Take the layout from this manifest";
inline constexpr char kCliHelpDiffPlatform[] =
    "r200|r220|r260: take the layout from the records the first image carries, as inspect reads them";
// Verify.
inline constexpr MessageFormat kCliVerifyNeedsOne = CliMessage("verify-needs-layout", MessageCause::Trouble, "verify needs --project or --manifest");
inline constexpr MessageFormat kFmtCliVerifyBadManifest = CliMessage("not-a-manifest", MessageCause::Trouble, "%s: not a manifest: %s");
inline constexpr MessageFormat kFmtCliVerifyBuildFailed = CliMessage("expected-image-failed", MessageCause::Trouble, "the expected image cannot be made: %s");
inline constexpr char kFmtCliVerifySame[] = "%s: identical to the expected image (%llu bytes)\n";
inline constexpr char kFmtCliVerifySameButNotManifests[] =
    "%s: identical to the image the row files build (%llu bytes), which is not the manifest's\n";
inline constexpr char kFmtCliVerifyFirst[] = "%s: first difference at 0x%08llX in %s: expected %s, found %s\n";
inline constexpr char kFmtCliVerifyLengths[] = "length: expected %llu bytes, found %llu\n";
inline constexpr char kFmtCliVerifyCount[] = "  %-28s %llu bytes differ\n";
inline constexpr char kFmtCliVerifyRowChanged[] = "  %-28s SHA-256 differs from the manifest's\n";
// What holds the SHA-256, its SHA-256, the manifest's.
inline constexpr char kFmtCliVerifySha[] = "  %-28s SHA-256 %s, the manifest's %s\n";
inline constexpr char kCliVerifyImage[] = "image";
inline constexpr char kCliVerifyBuiltImage[] = "image the row files build";
inline constexpr char kCliVerifyFill[] = "fill";
inline constexpr char kCliVerifyPastEnd[] = "past the end";
inline constexpr char kCliVerifyNoByte[] = "none";
inline constexpr char kFmtCliVerifyRow[] = "row %d";
inline constexpr char kFmtCliVerifyHashSame[] = "%s: identical to the manifest's image (%llu bytes; row files not at hand)\n";
inline constexpr char kFmtCliVerifyHashDiffers[] = "%s: differs from the manifest (row files not at hand)\n";
inline constexpr char kFmtCliVerifyHashRow[] = "  %-28s at 0x%08llX: SHA-256 differs\n";
inline constexpr char kFmtCliVerifyHashRecord[] = "  %-28s at 0x%08llX: stored CRC %s, manifest 0x%08X\n";
inline constexpr char kFmtCliVerifyHashRecordBytes[] = "  %-28s at 0x%08llX: its bytes do not give its stored CRC\n";
inline constexpr char kFmtCliVerifyHashFill[] = "  %-28s %llu bytes differ, the first at 0x%08llX\n";
inline constexpr char kFmtCliVerifyUnchecked[] = "  %-28s not checked: a record or another row lies over it\n";
inline constexpr MessageFormat kFmtCliVerifyEncoded = CliMessage("manifest-encoded", MessageCause::Trouble,
    "%s: %s describes an image written as %s; verify compares raw images: build it again without --format, or give the "
    "file a name that says its format (.hex, .srec), to verify it");
inline constexpr char kCliVerifyPadding[] = "padding";
inline constexpr char kCliVerifyReadFailed[] = "the image could not be read to its end\n";
// Diff.
inline constexpr char kFmtCliDiffFirst[] = "%s and %s differ: first at 0x%08llX in %s: %s against %s\n";
inline constexpr char kFmtCliDiffLengths[] = "length: %s %llu bytes, %s %llu bytes\n";
inline constexpr char kCliDiffHeading[] = "  part                         start       end\n";
inline constexpr char kFmtCliDiffSame[] = "  %-28s 0x%08llX  0x%08llX  same\n";
inline constexpr char kFmtCliDiffPart[] = "  %-28s 0x%08llX  0x%08llX  %llu bytes differ, the first at 0x%08llX\n";
inline constexpr char kFmtCliDiffRange[] = "  %-28s 0x%08llX  0x%08llX  %llu bytes differ\n";
inline constexpr char kCliDiffBytes[] = "bytes";
inline constexpr MessageFormat kFmtCliDiffBuildFailed = CliMessage("layout-failed", MessageCause::Trouble, "the layout cannot be taken from the project: %s");
inline constexpr MessageFormat kFmtCliDiffReadFailed = CliMessage("image-unreadable", MessageCause::Trouble, "%s and %s: the images could not be read to their ends");
// How the layout was found, as --json names it.
inline constexpr char kCliDiffLayoutProject[] = "project";
inline constexpr char kCliDiffLayoutManifest[] = "manifest";
inline constexpr char kCliDiffLayoutRecords[] = "records";
inline constexpr char kCliDiffLayoutBytes[] = "bytes";

// Extract and replace.
inline constexpr char kCliHelpExtract[] =
    "Write each row of a flash image to a file in a folder, with a project whose build gives the image again.";
inline constexpr char kCliHelpExtractManifest[] = "The manifest of the image's build: its rows, their places and names";
inline constexpr char kCliHelpExtractProject[] = "The project the image was built from: its rows, their places and names";
inline constexpr char kCliHelpExtractDir[] = "The folder to write the row files and project.json to (made when missing)";
inline constexpr char kCliHelpExtractForce[] =
    "Extract an image that fails inspect; the project is written only if its build still gives the image "
    "(--force is the older name)";
inline constexpr char kCliHelpExtractOverwrite[] =
    "Replace regular files already in the folder under the names extract writes; never an input, never through a link";
inline constexpr char kCliHelpExtractPlatform[] = "r200|r220|r260: without a manifest or project, the image's platform";
inline constexpr char kCliHelpReplace[] =
    "Build a new image from a flash image with one row's bytes replaced by a file, every record laid again.";
inline constexpr char kCliHelpReplaceRow[] = "The row to replace, 1 to 8";
inline constexpr char kCliHelpReplaceFile[] = "The file that takes the row's place";
inline constexpr char kCliHelpReplaceOutput[] = "The new flash image; never the image itself";
inline constexpr char kCliHelpReplaceManifestOut[] = "Write the new image's JSON manifest to FILE";
inline constexpr char kCliHelpRelayout[] =
    "When the file does not fit before the next row, move the rows after it where the layout puts them";
inline constexpr MessageFormat kCliExtractNeedsLayout = CliMessage("extract-needs-layout", MessageCause::Trouble, "extract needs --manifest, --project or -p");
inline constexpr MessageFormat kCliReplaceNeedsLayout = CliMessage("replace-needs-layout", MessageCause::Trouble, "replace needs --manifest or --project");
inline constexpr MessageFormat kFmtCliExtractOptionUnused = CliMessage("option-unused", MessageCause::Trouble, "%s: the layout comes from %s");
inline constexpr MessageFormat kFmtCliExtractRowIsInput = CliMessage("output-is-input", MessageCause::Trouble, "%s: would replace an input, nothing written: %s; extract to another folder");
inline constexpr MessageFormat kFmtCliExtractNamesTaken = CliMessage("names-taken", MessageCause::Rules,
    "%s: already there, nothing written: %s; --overwrite replaces regular files, or extract to another folder");
inline constexpr MessageFormat kFmtCliExtractFolderBusy = CliMessage("folder-busy", MessageCause::Trouble, "%s: another command is writing the folder %s; nothing written");
inline constexpr MessageFormat kFmtCliExtractDirUnusable = CliMessage("folder-unusable", MessageCause::Trouble, "%s: cannot make the folder: %s");
// Manifest, image, the image's length, the manifest's.
inline constexpr MessageFormat kFmtCliManifestMismatch = CliMessage("manifest-mismatch", MessageCause::Rules,
    "%s: not the manifest of %s: the image (%llu bytes) does not have the manifest's length (%llu) and SHA-256");
inline constexpr MessageFormat kFmtCliManifestLengthMismatch = CliMessage("manifest-mismatch", MessageCause::Rules,
    "%s: not the manifest of %s: the image (%llu bytes) has the manifest's SHA-256 but not its length (%llu)");
// Manifest, image, the length, the image's SHA-256, the manifest's.
inline constexpr MessageFormat kFmtCliManifestShaMismatch = CliMessage("manifest-mismatch", MessageCause::Rules,
    "%s: not the manifest of %s: the image has the manifest's length (%llu bytes) but not its SHA-256 (%s, the manifest's %s)");
// Manifest, row, offset, size, end, image, the image's end.
inline constexpr MessageFormat kFmtCliManifestRowPastEnd = CliMessage("manifest-row-past-end", MessageCause::Rules,
    "%s: row %d lies at 0x%08X (0x%X bytes, to 0x%08llX), past the end of %s at 0x%08llX");
inline constexpr MessageFormat kFmtCliProjectLengthMismatch = CliMessage("project-mismatch", MessageCause::Rules,
    "%s: the project gives an image of %llu bytes, %s is %llu bytes");
inline constexpr MessageFormat kFmtCliProjectReplayFailed = CliMessage("project-not-replayed", MessageCause::Trouble, "%s: the project cannot be replayed: %s");
inline constexpr char kFmtCliInspectFailedList[] = "  %s: %s: %s\n";
inline constexpr MessageFormat kFmtCliExtractInspectFailed = CliMessage("inspect-failed", MessageCause::Rules, "%s fails %zu of %zu inspect checks; --force extracts it anyway");
inline constexpr MessageFormat kFmtCliReplaceInspectFailed = CliMessage("inspect-failed", MessageCause::Rules, "%s fails %zu of %zu inspect checks; it is not replaced into");
inline constexpr char kFmtCliExtractForced[] = "extracted although %zu of %zu inspect checks fail:\n";
inline constexpr char kFmtCliExtractRow[] = "row %d: 0x%08X to 0x%08llX (0x%X bytes) -> %s\n";
inline constexpr char kFmtCliExtractCovered[] = "  0x%08llX to 0x%08llX holds the image's bytes of %s\n";
inline constexpr char kFmtCliExtractUnder[] = "  0x%08llX to 0x%08llX lies over the %s, laid before the rows\n";
inline constexpr char kFmtCliExtractNotPlaced[] = "row %d: not placed: %s gives %s\n";
inline constexpr char kFmtCliExtractOffsetOnly[] = "offset 0x%08X, no size";
inline constexpr char kFmtCliExtractSizeOnly[] = "size 0x%X, no offset";
inline constexpr char kFmtCliExtractOutside[] = "row %d: not placed: %s puts it at 0x%08X (0x%X bytes), past the image's end 0x%08llX\n";
inline constexpr char kFmtCliExtractProject[] = "%s: its build gives %s byte for byte\n";
inline constexpr char kFmtCliExtractNoProject[] = "no project written: %s\n";
inline constexpr char kCliExtractRowsUnknown[] = "the image does not record all of its rows";
inline constexpr MessageFormat kCliExtractNothingPlaced = CliMessage("nothing-placed", MessageCause::Rules, "the image's records place none of its rows");
inline constexpr MessageFormat kFmtCliRebuildDiffers = CliMessage("rebuild-differs", MessageCause::Rules,
    "the rows do not build %s again: first difference at 0x%08llX in %s (image 0x%02X, build %s)");
inline constexpr MessageFormat kFmtCliRebuildLength = CliMessage("rebuild-differs", MessageCause::Rules, "the rows do not build %s again: it is %llu bytes, the build %llu");
inline constexpr MessageFormat kFmtCliRebuildFailed = CliMessage("rebuild-failed", MessageCause::Rules, "the rows do not build %s again: %s");
inline constexpr MessageFormat kFmtCliRowFileNotWritten = CliMessage("output-not-written", MessageCause::Trouble, "%s: the row file could not be written");
inline constexpr MessageFormat kFmtCliProjectNotWritten = CliMessage("output-not-written", MessageCause::Trouble, "%s: the project could not be written");
inline constexpr MessageFormat kFmtCliReplaceNoRow = CliMessage("no-such-row", MessageCause::Trouble, "--row %d: the image has rows 1 to %d");
inline constexpr MessageFormat kFmtCliReplaceTooLarge = CliMessage("file-too-large", MessageCause::Rules, "%s: %llu bytes; a row holds at most 4294967295 bytes (4 GiB less one byte)");
inline constexpr MessageFormat kFmtCliReplaceNoFit = CliMessage("row-does-not-fit", MessageCause::Rules,
    "row %d: %s is 0x%llX bytes; from 0x%08X it ends at 0x%08llX (aligned to %u), past row %d at 0x%08X; "
    "--relayout moves the rows after it");
inline constexpr MessageFormat kFmtCliReplaceHidden = CliMessage("row-bytes-hidden", MessageCause::Rules,
    "row %d: its bytes 0x%08llX to 0x%08llX lie under %s in the image and would show in the new one; "
    "the row's own file is needed (%s, %u bytes, SHA-256 %s)");
inline constexpr char kFmtCliReplaceMoved[] = "row %d moved from 0x%08X to 0x%08X\n";
// The image and a row: the name a row taken from the image goes by where the build names its file.
inline constexpr char kFmtCliReplaceRowOfImage[] = "%s (row %d)";

// Standard streams: "-" for an image read from standard input or written to standard output, and
// the progress of long work on standard error.
inline constexpr char kCliStreamName[] = "-";
inline constexpr char kCliStdoutShown[] = "standard output";
inline constexpr char kCliHelpOutputStream[] = "The flash image to write; - writes it to standard output";
inline constexpr char kCliHelpImageStream[] = "The flash image; - reads it from standard input";
inline constexpr char kCliHelpDiffImageAStream[] = "The first flash image; - reads it from standard input";
inline constexpr char kCliHelpDiffImageBStream[] = "The second flash image; - reads it from standard input";
inline constexpr char kCliHelpProgress[] =
    "Show how far the work has come on standard error, as plain lines, even when that is no terminal";
inline constexpr MessageFormat kCliBinaryToTerminal = CliMessage("binary-to-terminal", MessageCause::Trouble,
    "-o -: standard output is a terminal; a binary image goes to a file or a pipe (or use --format hex or srec)");
inline constexpr MessageFormat kCliJsonWithStdout = CliMessage("json-with-stdout", MessageCause::Trouble, "--json with -o -: the image and the JSON document cannot share standard output");
inline constexpr MessageFormat kCliStdinTerminal = CliMessage("stdin-terminal", MessageCause::Trouble, "-: standard input is a terminal; pipe the image in or give its file");
inline constexpr MessageFormat kCliBothStdin = CliMessage("both-stdin", MessageCause::Trouble, "only one image can be read from standard input");
// The system's reason.
inline constexpr MessageFormat kFmtCliStdoutFailed = CliMessage("stdout-failed", MessageCause::Trouble, "the image could not be written to standard output: %s");
// The temporary folder, the system's reason.
inline constexpr MessageFormat kFmtCliStdinCopyFailed = CliMessage("stdin-copy-failed", MessageCause::Trouble,
    "-: standard input could not be copied into the temporary folder %s (set TMPDIR to a folder with room): %s");
inline constexpr MessageFormat kFmtCliStdinReadFailed = CliMessage("stdin-unreadable", MessageCause::Trouble, "-: standard input could not be read: %s");
inline constexpr MessageFormat kFmtCliNoTempFolder = CliMessage("no-temp-folder", MessageCause::Trouble, "-: no temporary folder for standard input (set TMPDIR to one): %s");
// The subcommand, the percentage, the part done and the whole, as sizes.
inline constexpr char kFmtCliProgress[] = "corva-cli: %s: %d%% (%s of %s)";
inline constexpr char kFmtCliSizeKiB[] = "%.0f KiB";
inline constexpr char kFmtCliSizeMiB[] = "%.1f MiB";
inline constexpr char kFmtCliSizeGiB[] = "%.2f GiB";

// The software bill of materials: build --sbom and the sbom subcommand.
inline constexpr char kCliHelpSbom[] =
    "After a successful build, write a software bill of materials of the image and its rows to FILE";
inline constexpr char kCliHelpSbomFormat[] = "cyclonedx|spdx: CycloneDX 1.5 JSON (default) or SPDX 2.3 JSON";
inline constexpr char kCliHelpSbomTimestamp[] =
    "Give the SBOM a time stamp: SOURCE_DATE_EPOCH when it is set, else the time now (default: none)";
inline constexpr char kCliHelpSbomCommand[] = "Write the software bill of materials of an image from its manifest";
inline constexpr char kCliHelpSbomManifest[] = "The manifest of the image's build";
inline constexpr char kCliHelpSbomOutput[] = "The SBOM to write; - writes it to standard output";
inline constexpr char kCliHelpSbomImageName[] =
    "The image's file name, as the SBOM names it (default: the manifest's name without .json)";
inline constexpr char kCliHelpSbomForce[] = "Replace a read-only SBOM of that name";
inline constexpr char kCliHelpFooterSbom[] =
    "Examples:\n"
    "  corva-cli sbom --manifest r220.json -o r220.cdx.json\n"
    "  corva-cli sbom --manifest r220.json --sbom-format spdx --image-name r220.bin -o r220.spdx.json\n"
    "\n"
    "Exit codes: 0 written, 2 usage, an unreadable manifest or an SBOM that could not be written.";
inline constexpr MessageFormat kFmtCliUnknownSbomFormat = CliMessage("unknown-sbom-format", MessageCause::Trouble, "%s: unknown SBOM format '%s' (cyclonedx or spdx)");
// The option, the path.
inline constexpr MessageFormat kFmtCliSbomTaken = CliMessage("output-is-input", MessageCause::Trouble, "%s: the image, an input file or another file the build writes: %s");
inline constexpr MessageFormat kFmtCliSbomTargetUnusable = CliMessage("sbom-not-written", MessageCause::Trouble, "%s: the SBOM cannot be written to %s: %s");
inline constexpr MessageFormat kFmtCliSbomReadOnly = CliMessage("output-read-only", MessageCause::Trouble, "%s: the SBOM %s is read-only; --overwrite-read-only replaces it");
// The path, the system's reason.
inline constexpr MessageFormat kFmtCliSbomNotWritten = CliMessage("sbom-not-written", MessageCause::Trouble, "the SBOM could not be written: %s: %s");
// The value of SOURCE_DATE_EPOCH.
inline constexpr MessageFormat kFmtCliBadSourceDateEpoch = CliMessage("bad-source-date-epoch", MessageCause::Trouble, "SOURCE_DATE_EPOCH: '%s' is not a count of seconds since 1970");
// sign, and verify's signature options.
inline constexpr char kCliHelpSign[] =
    "Sign a file (a manifest) in minisign's format: writes FILE.minisig, which minisign -Vm and corva-cli verify "
    "check";
inline constexpr char kCliHelpSignFile[] = "The file to sign";
inline constexpr char kCliHelpSignKey[] = "The minisign secret key file (encrypted or not); readable by its owner only";
inline constexpr char kCliHelpSignComment[] =
    "The trusted comment, which the signature covers too (default: file:NAME and hashed, tab-separated)";
inline constexpr char kCliHelpSignPasswordFile[] =
    "Read the secret key's password from the first line of this file instead of asking at the terminal";
inline constexpr char kCliHelpSignExternal[] =
    "Have this command sign (a key in a hardware module): it gets the bytes to sign in hex on standard input, "
    "and prints the Ed25519 signature in hex or base64; run twice, without a shell";
inline constexpr char kCliHelpSignPublicKey[] = "With --external: the signer's minisign public key file";
inline constexpr char kCliHelpVerifySignature[] =
    "Check the manifest's minisign signature (default with --public-key: MANIFEST.minisig) before its hashes";
inline constexpr char kCliHelpVerifyPublicKey[] = "The minisign public key file that signed the manifest";
inline constexpr char kCliHelpFooterSign[] =
    "Examples:\n"
    "  corva-cli sign flash.json --key release.key\n"
    "  corva-cli sign flash.json --key release.key --password-file pass.txt --comment \"release 3.9\"\n"
    "  corva-cli sign flash.json --external \"hsm-sign slot2\" --public-key release.pub\n"
    "\n"
    "Exit codes: 0 signed, 2 bad usage, an unusable key, a failed signer, or trouble writing.";
// The signature file; its key id; the trusted comment.
inline constexpr char kFmtCliSigned[] = "%s: signed with key %s; trusted comment: %s\n";
inline constexpr char kFmtCliSignatureGood[] = "%s: signature by key %s verified; trusted comment: %s\n";
inline constexpr MessageFormat kFmtCliKeyReadableByOthers = CliMessage("sign-key-exposed", MessageCause::Trouble,
    "%s: the secret key can be read by others than its owner; chmod 600 it first");
inline constexpr MessageFormat kCliSignNeedsKey = CliMessage("usage", MessageCause::Trouble,
    "sign needs --key KEY, or --external COMMAND with --public-key KEY.pub");
inline constexpr MessageFormat kCliSignKeyAndExternal = CliMessage("usage", MessageCause::Trouble,
    "--key and --external exclude each other");
inline constexpr MessageFormat kCliSignatureNeedsKey = CliMessage("usage", MessageCause::Trouble,
    "--signature needs --public-key and --manifest");
inline constexpr MessageFormat kCliNoTerminalForPassword = CliMessage("sign-no-terminal", MessageCause::Trouble,
    "the secret key is encrypted and there is no terminal to ask for its password; give --password-file");
inline constexpr MessageFormat kCliCommentHasLineEnd = CliMessage("sign-comment-invalid", MessageCause::Trouble,
    "--comment: a trusted comment is one line of at most 8000 bytes");
// The command.
inline constexpr MessageFormat kFmtCliSignerEmpty = CliMessage("usage", MessageCause::Trouble,
    "--external: '%s' names no command");
// The command, what went wrong.
inline constexpr MessageFormat kFmtCliSignerFailed = CliMessage("signer-failed", MessageCause::Trouble,
    "--external %s: %s");
inline constexpr char kCliSignerNoStart[] = "the command could not be started";
inline constexpr char kFmtCliSignerExit[] = "the command ended with exit code %d";
inline constexpr char kCliSignerNoSignature[] = "the command printed no 64-byte signature in hex or base64";
inline constexpr char kCliSignerWrongKey[] = "the signature it printed does not hold under --public-key";
// The signature file, the system's reason.
inline constexpr MessageFormat kFmtCliSignatureNotWritten = CliMessage("output-not-written", MessageCause::Trouble,
    "%s: the signature cannot be written (%s)");
inline constexpr char kCliPasswordPrompt[] = "Password: ";
inline constexpr char kCliSignUntrustedComment[] = "signature from corva-cli secret key";
// Programming files that leave erased blocks out, and their erase maps.
inline constexpr char kCliHelpSkipErased[] =
    "With --format hex or srec: leave out every SIZE-aligned block (in the file's addresses) that holds only 0xFF; "
    "SIZE a power of two from 256 to 1M";
inline constexpr char kCliHelpEraseMap[] =
    "With --skip-erased: write the blocks to erase only and the blocks to program, with the image's SHA-256, as JSON to FILE";
inline constexpr MessageFormat kFmtCliBadEraseBlock = CliMessage("bad-erase-block", MessageCause::Trouble,
    "%s: '%s' is not an erase block size (a power of two from 256 to 1M)");
inline constexpr MessageFormat kFmtCliSkipErasedNeedsRecords = CliMessage("skip-erased-needs-records", MessageCause::Trouble,
    "%s: applies to --format hex and srec only; a raw image stays complete");
inline constexpr MessageFormat kFmtCliEraseMapNeedsSkip = CliMessage("erase-map-needs-skip", MessageCause::Trouble, "%s needs %s SIZE");
// The option, the file, the system's reason.
inline constexpr MessageFormat kFmtCliEraseMapTargetUnusable = CliMessage("erase-map-not-written", MessageCause::Trouble,
    "%s: the erase map cannot be written to %s: %s");
inline constexpr MessageFormat kFmtCliEraseMapNotWritten = CliMessage("erase-map-not-written", MessageCause::Trouble,
    "the erase map could not be written: %s: %s");
// Bytes carried, the image's bytes (padding included), blocks left out, the block size.
inline constexpr char kFmtCliFileCarries[] =
    "the file carries %llu of the image's %llu bytes; %llu bytes in blocks of %u that hold only 0xFF are left out\n";

// verify --readback: a dump of a whole chip checked against a manifest.
inline constexpr char kCliHelpReadback[] =
    "IMAGE is a dump read back from a board: check the manifest's image at its base (row files at hand), and the bytes after it";
inline constexpr char kCliHelpReadbackBase[] = "With --readback: the image's first byte is at ADDR of the dump (default 0)";
inline constexpr char kCliHelpReadbackTail[] =
    "With --readback: 0xff (default): every byte after the image must be 0xFF; any: they are not checked";
inline constexpr char kCliHelpReadbackIgnore[] =
    "With --readback: pass over LENGTH bytes from START of the dump, which the firmware writes at run time; repeatable";
inline constexpr MessageFormat kFmtCliBadTail = CliMessage("unknown-tail", MessageCause::Trouble, "%s: unknown value '%s' (0xff or any)");
inline constexpr MessageFormat kFmtCliBadIgnore = CliMessage("bad-ignore-region", MessageCause::Trouble,
    "%s: '%s' is not START+LENGTH (sizes as --pad-to takes them, LENGTH above 0)");
// The manifest.
inline constexpr MessageFormat kFmtCliReadbackNeedsRows = CliMessage("readback-needs-rows", MessageCause::Trouble,
    "%s: the row files it names are not at hand (as given, or beside it); a readback is compared with the bytes they build");
// The dump, its length, the image's length, where it starts.
inline constexpr char kFmtCliReadbackImage[] = "%s: %llu bytes read back; the image's %llu bytes at 0x%08llX; ignored regions passed over: %zu\n";
inline constexpr char kFmtCliReadbackTailErased[] = "after the image: %llu bytes, all 0xFF\n";
inline constexpr char kFmtCliReadbackTailWritten[] = "after the image: %llu of %llu bytes are not 0xFF, the first at 0x%08llX\n";
inline constexpr char kFmtCliReadbackTailAny[] = "after the image: %llu bytes, not checked (--tail any)\n";
inline constexpr char kCliReadbackTailReadFailed[] = "after the image: the dump could not be read to its end\n";
inline constexpr char kCliReadbackTailErasedName[] = "0xff";
inline constexpr char kCliReadbackTailAnyName[] = "any";
// check: an image held to a policy, and diff of manifests and of record fields.
inline constexpr char kCliHelpCheck[] =
    "Check a flash image against a policy (flash size, erase block, each row's size and growth, forbidden layouts, "
    "settings kept from the last release).";
inline constexpr char kCliHelpCheckManifest[] = "The manifest the image was built with";
inline constexpr char kCliHelpCheckProject[] = "The project file the image was built from (its row files must be at hand)";
inline constexpr char kCliHelpCheckPolicy[] = "The policy: a JSON file of rules";
inline constexpr char kCliHelpCheckBaseline[] = "The manifest of the last release, for max_growth and settings_fixed";
inline constexpr char kCliHelpCheckJunit[] = "Also write the rules as JUnit XML test cases to this file";
inline constexpr char kCliHelpCheckMarkdown[] = "Also write a Markdown summary to this file";
inline constexpr char kCliHelpFooterCheck[] =
    "Examples:\n"
    "  corva-cli check flash.bin --manifest flash.json --policy policy.json\n"
    "  corva-cli check flash.bin --manifest flash.json --policy policy.json --baseline release-1.json --junit check.xml\n"
    "\n"
    "Exit codes: 0 every rule holds, 1 a rule fails, 2 bad usage, unreadable input or trouble writing.";
// PASS or FAIL, the rule, its subject, the value, the limit.
inline constexpr char kFmtCliCheckLine[] = "%s %s: %s: %s (limit %s)\n";
inline constexpr char kCliCheckPass[] = "PASS";
inline constexpr char kCliCheckFail[] = "FAIL";
// A warning the rule forbid.warning counts, its text and code.
inline constexpr char kFmtCliCheckWarning[] = "     warning: %s [%s]\n";
inline constexpr char kFmtCliCheckSummary[] = "%zu of %zu rules failed\n";
inline constexpr char kFmtCliCheckAllHeld[] = "all %zu rules hold\n";
// The rule's key.
inline constexpr MessageFormat kFmtCliCheckNeedsBaseline = CliMessage("baseline-missing", MessageCause::Trouble,
    "the policy's %s compares with the last release: give its manifest with --baseline");
// The option, the file, the system's reason.
inline constexpr MessageFormat kFmtCliReportFileFailed = CliMessage("report-file-unwritable", MessageCause::Trouble, "%s %s: cannot be written: %s");
inline constexpr MessageFormat kCliCheckNeedsLayout = CliMessage("layout-missing", MessageCause::Trouble,
    "check needs the image's layout: give --manifest or --project");
inline constexpr char kCliHelpDiffFields[] = "Decode the records of both images and name each field that differs";
inline constexpr char kCliHelpDiffManifestB[] = "With --fields: the manifest of image B, when its records lie elsewhere than A's";
inline constexpr char kCliHelpDiffMarkdown[] = "With two manifests or --fields: also write the changes as Markdown to this file";
inline constexpr MessageFormat kCliDiffFieldsNeedRecords = CliMessage("fields-need-records", MessageCause::Trouble,
    "--fields needs to know where the records lie: give -p (with -m and the SYSINFO options), --manifest or --project");
inline constexpr MessageFormat kCliDiffMarkdownNeedsChanges = CliMessage("markdown-needs-changes", MessageCause::Trouble,
    "--markdown applies to two manifests or to --fields");
// Change lines: a row's, a setting's or a record copy's, and a field's.
inline constexpr char kFmtCliChangeLine[] = "%s: %s %s\n";
inline constexpr char kFmtCliChangeValues[] = "%s: %s %s → %s\n";
inline constexpr char kCliChangesNone[] = "no changes\n";
// The two inputs.
inline constexpr char kFmtCliChangesMdHeading[] = "## corva-cli diff: %s to %s\n\n";
inline constexpr char kCliChangesMdTable[] = "| Where | Change | Old | New |\n|---|---|---|---|\n";
inline constexpr char kFmtCliCheckMdFailed[] = "**%zu of %zu rules failed**\n\n";
inline constexpr char kFmtCliCheckMdHeld[] = "**All %zu rules hold**\n\n";
// The image.
inline constexpr char kFmtCliCheckMdHeading[] = "## corva-cli check: %s\n\n";
inline constexpr char kCliCheckMdTable[] = "| Result | Rule | Subject | Value | Limit |\n|---|---|---|---|---|\n";
inline constexpr char kCliCheckMdPass[] = "pass";
inline constexpr char kCliCheckMdFail[] = "**FAIL**";

}  // namespace corva::texts
