#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/DigestingByteSource.h"
#include "core/image/RecordDecode.h"
#include "core/image/Manifest.h"
#include "core/project/BuildDriver.h"
#include "core/project/ImageExtract.h"

namespace corva {

// A row the image's records name without placing it inside the image.
struct UnplacedRow {
    int nRow = 0;
    RecordKind source = RecordKind::ImageHeader;  // the record that names it
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;
    bool bPastEnd = false;          // placed, but past the image's end
    std::uint64_t nImageLength = 0;  // the image's end, for bPastEnd
};

// What is known of an image's rows before any is written: from its manifest, its project, or
// its own records.
struct KnownLayout {
    ExtractLayout layout;
    bool bComplete = true;  // every row of the image is in the layout
    std::vector<UnplacedRow> unplaced;
    std::map<int, std::string> givenNames;  // each row's file as the manifest or project names it
    // Each row's file as a manifest records it (SHA-256, CRC-32): the manifest's own record, or
    // the project's file read; the rows taken from the image stand for these files.
    std::map<int, std::pair<std::string, std::uint32_t>> rowDigests;
};

// Why a manifest or a project does not describe the image.
enum class LayoutMismatch {
    None,
    ManifestOfOtherImage,  // nImageLength, nLayoutLength, and the SHA-256 of each
    ManifestRowPastEnd,    // pastEnd: a row that does not lie within the image (nImageLength)
    ProjectNotReplayed,    // detail: the box or step that stopped the replay
    ProjectLengthDiffers,  // nLayoutLength (the project's image), nImageLength
};

struct LayoutReading {
    LayoutMismatch mismatch = LayoutMismatch::None;
    KnownLayout known;
    std::uint64_t nImageLength = 0;
    std::uint64_t nLayoutLength = 0;
    std::string strImageSha256;
    std::string strLayoutSha256;
    ExtractRow pastEnd;
    Message detail;
};

// SHA-256 (lowercase hex) and CRC-32 of a file's first nSize bytes, as a build's manifest takes them.
std::optional<std::pair<std::string, std::uint32_t>> RowFileDigest(const std::string& strPath, std::uint32_t nSize);

// The texts of a manifest that does not describe the image, in one language.
struct ManifestMismatchTexts {
    const char* pszFmtLength;      // manifest, image, the image's length, the manifest's
    const char* pszFmtSha256;      // manifest, image, the length, the image's SHA-256, the manifest's
    const char* pszFmtBoth;        // manifest, image, the image's length, the manifest's
    const char* pszFmtRowPastEnd;  // manifest, row, offset, size, end, image, the image's end
};

// Why the manifest does not describe the image: what differs, with the numbers.
std::string ManifestMismatchText(const LayoutReading& reading, const std::string& strManifest, const std::string& strImage,
                                 const ManifestMismatchTexts& texts);

// The image's length without the R260 checksum after it.
std::uint64_t ImageLengthOf(const RecordSettings& settings, std::uint64_t nFileLength);

// The rows as the manifest records them, once the image is the manifest's (length and SHA-256)
// and every row lies within it.
LayoutReading KnownLayoutOfManifest(const BuildManifest& manifest, const IByteSource& image);
// As above, with the image's digest already taken (or, to defer reading it, taken to be the
// manifest's).
LayoutReading KnownLayoutOfManifest(const BuildManifest& manifest, const IByteSource& image, const ImageDigest& found);
// The rows where the project's replay puts them just before the output button; its image must
// have the image's length.
LayoutReading KnownLayoutOfProject(const BuildChoices& choices, std::map<int, std::string> givenNames,
                                   const IByteSource& image);
// The rows the image's own records place; the rows they name without a place are listed apart.
KnownLayout KnownLayoutOfImage(RecordSettings settings, const IByteSource& image);

// Writes the bytes of each row as they lie in the image to its file in the folder; on a failure
// the files written so far are removed. The paths written, or the one that failed.
struct RowFilesWritten {
    std::vector<std::string> paths;
    std::optional<std::string> failed;
};
RowFilesWritten WriteRowFiles(const IByteSource& image, const ExtractLayout& layout, const std::filesystem::path& folder);

// The texts of a report on rows that do not give the image back, in one language.
struct RebuildFailureTexts {
    const char* pszFmtFailed;   // image, why the build ended
    const char* pszFmtDiffers;  // image, address, where, the image's byte, the build's byte
    const char* pszFmtLength;   // image, the image's length, the build's length
    const char* pszEndedSilently;
    const char* pszPastEnd;
    const char* pszFill;
    const char* pszNoByte;
};

// Why the rows do not give the image again, or nothing when they do.
std::optional<std::string> RebuildFailureText(const RebuildComparison& comparison, const std::string& strImage,
                                              const RebuildFailureTexts& texts, Language language);

// Where extracting stopped.
enum class ExtractStop {
    None,
    InspectFailed,      // the image fails inspect and extracting is not forced
    NothingPlaced,      // the layout has no row to write
    FolderBusy,         // another command writes the folder
    RowFileIsInput,     // names: a file would replace an input of the command
    NamesTaken,         // names: files, links or folders already there, which are not replaced
    RowFileNotWritten,  // strPath
    RebuildDiffers,     // rebuild: the rows do not give the image again
    ProjectNotWritten,  // strPath
    ImageNotExpected,   // foundImage: the image is not the one expectedImage describes
};

struct ExtractRequest {
    std::filesystem::path folder;     // exists
    std::vector<std::string> inputs;  // full paths no row file may take the place of
    bool bForce = false;              // on with an image that fails inspect, or rows that do not rebuild it
    const char* pszRowFileFormat;     // a row's file when nothing names it: "row%d.bin"
    const char* pszProjectName;       // the project's file in the folder
    const char* pszRegionRowFormat;   // a row as differences and covered ranges name it
    bool bOverwrite = false;          // regular files already there are replaced; never an input or a link
};

struct ExtractOutcome {
    ExtractStop stop = ExtractStop::None;
    InspectResult inspect;
    std::string strPath;                 // the file that stopped it, or the project written
    std::vector<std::string> names;      // the names refused, in the folder
    std::vector<std::string> rowPaths;   // the row files left in the folder
    std::optional<RebuildComparison> rebuild;
    std::vector<CoveredRange> covered;   // with the project: what lies over each row
    bool bProjectWritten = false;
    std::optional<ImageDigest> foundImage;  // with ImageNotExpected
};

// Takes the image apart into the folder: names the rows' files, writes them, and, when the layout
// holds every row, writes the project once its build is known to give the image back byte for
// byte. Rows that do not give it back are removed unless forced. known.layout's rows get their
// file names. Holds the folder for itself meanwhile. Every name is checked before anything is
// written, and the files appear only at the end, all together: a failure leaves only what was
// there before, as it was.
// expectedImage, when given, is the digest the image must have and no one has checked yet: it is
// taken as the rows are read out, before anything is committed, and a mismatch outranks any other stop.
ExtractOutcome ExtractToFolder(KnownLayout& known, const IByteSource& image, const ExtractRequest& request,
                               const std::optional<ImageDigest>& expectedImage = std::nullopt);

// The names an outcome refused, as shown, one after the other.
std::string ShownNames(const std::vector<std::string>& names);

}  // namespace corva
