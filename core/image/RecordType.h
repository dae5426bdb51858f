#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/ImageWriter.h"
#include "core/image/RecordPart.h"

namespace corva {

struct BuildPlan;
struct RecordSettings;
class CRecordInspector;
class CRecordedRows;
class IRecordType;

// The message that ends a build, or nothing when the step succeeded.
using FailureText = std::optional<Message>;

// When in a build a record is laid: the order of writes decides which bytes win where a record
// and a row share them, so each record keeps the moment it has always been laid at.
enum class RecordStage {
    BeforeRows,     // before any row's bytes
    AfterFirstRow,  // right after row 1's bytes, before the other rows are opened
    AfterRows,      // once every row is in place and the output file is chosen
};

// One copy of a record in the image, named as the window's map and the build's messages name it
// (pszName); which record and copy it is (part), which corva-cli's reports and manifests word.
struct RecordPlace {
    const char* pszName;
    std::uint64_t nOffset;
    std::uint32_t nSize;
    RecordPart part;

    std::string ReportName() const;
};

// Where a platform's records lie in a given image, for maps.
struct RecordMapFacts {
    std::uint64_t nImageLength = 0;
    std::optional<std::uint32_t> row1Offset;        // where row 1 lies, when it is loaded
    std::optional<std::uint64_t> burnImageCopyInRow1;  // the BurnImage header's second copy in row 1's file
    std::size_t nRows = 0;                             // rows in the file table
};

// A place on the map: a record copy, or the trailing checksum after the image.
struct RecordMapPlace {
    RecordPlace place;
    bool bTrailing = false;
    const IRecordType* pType = nullptr;
};

// How a record type's places follow the SYSINFO address and interval.
enum class SysInfoUse {
    None,      // they do not
    Optional,  // they do, with default places when the settings are 0
    Required,  // they do, and there is no default place
};

// Everything the tool knows about one record type: its byte layout (the struct in its header),
// where it goes, how it is laid with its CRC, how inspect checks it, and its names.
class IRecordType {
public:
    virtual ~IRecordType() = default;

    virtual RecordStage Stage() const = 0;
    // The copies whose places the settings alone fix; a build refuses a layout that puts one of
    // them outside the image before it reads a file.
    virtual std::vector<RecordPlace> Places(const RecordSettings& settings) const;
    virtual std::vector<RecordMapPlace> MapPlaces(const RecordSettings& settings, const RecordMapFacts& facts) const;
    // Every copy a build lays, the ones the window's map leaves out (the header under row 1) included.
    virtual std::vector<RecordMapPlace> LaidPlaces(const RecordSettings& settings, const RecordMapFacts& facts) const
    {
        return MapPlaces(settings, facts);
    }
    // Laid before the rows, so that a row over it keeps its own bytes there.
    bool LiesUnderRows() const { return Stage() == RecordStage::BeforeRows; }
    virtual SysInfoUse SysInfoSettingsUse(const RecordSettings&) const { return SysInfoUse::None; }
    // Bytes the record adds after the image itself.
    virtual std::uint32_t TrailingBytes() const { return 0; }
    // Where in each copy the record stores its CRC, for manifests; nothing when it stores none.
    virtual std::optional<std::uint32_t> CrcOffset() const { return std::nullopt; }
    virtual FailureText Lay(BuildPlan& plan, CImageWriter& writer) const = 0;
    virtual void Inspect(CRecordInspector& inspector) const = 0;
    // What the record, read back from an image, says about the image's rows; most say nothing.
    virtual void TellRows(CRecordedRows&) const {}
    // The record's name where the window says which bytes of a row it replaces.
    virtual const MessageFormat& ShortName() const = 0;
    // Whether row 1's file keeps room for the record's copies, so laying them there is no accident.
    virtual bool BelongsInRow1() const { return false; }
    // Whether a build with these settings looks in row 1's file for the place of the record's
    // second copy, so that the map knows it only once that file has been read.
    virtual bool FindsCopyInRow1(const RecordSettings&) const { return false; }
    // Why nRows rows are too few for the record, before any file is read; nothing when they are not.
    virtual FailureText CheckRowCount(const RecordSettings&, std::size_t /*nRows*/) const { return std::nullopt; }
};

// The message for a record copy that does not fit in an image of nImageLength bytes.
Message RecordOutsideImageText(const RecordPlace& place, std::uint64_t nImageLength);
// Lays the same record at both places, first to second.
void LayTwice(CImageWriter& writer, const std::array<std::uint64_t, 2>& places, const void* pRecord, std::size_t nSize);

}  // namespace corva
