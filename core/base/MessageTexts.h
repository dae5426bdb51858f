#pragma once

#include <array>

#include "core/base/Message.h"
#include "core/base/Texts.h"

// The messages of the window's logic with their codes and English texts; the Chinese texts are
// the window's own, in Texts.h. corva-cli shows the one its user's locale asks for.
namespace corva::texts {

using enum MessageCause;

// The alignment the field or a build takes. English: the alignment as typed.
inline constexpr MessageFormat kAlignInvalidEntry = {
    "align-invalid", Rules, "alignment '%s' is not one of 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048 or 4096",
    kMsgAlignInvalidEntry};
inline constexpr MessageFormat kAlignInvalidOutput = {
    "align-invalid", Rules, "alignment '%s' is not one of 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048 or 4096",
    kMsgAlignInvalidOutput};
// Chinese: the alignment, the next two aligned offsets. English: the row, the offset, then those.
inline constexpr MessageFormat kOffsetNotAligned = {
    "offset-not-aligned", Rules, "row %d: offset 0x%X is not a multiple of %d (0x%X or 0x%X would be)", kFmtOffsetNotAligned};
// Chinese: the row, the alignment, the next two aligned offsets. English: the row, the offset, then those.
inline constexpr MessageFormat kRowOffsetNotAligned = {
    "offset-not-aligned", Rules, "row %d: offset 0x%X is not a multiple of %d (0x%X or 0x%X would be)",
    kFmtRowOffsetNotAligned};
// Chinese: the smallest offset. English: the row, its offset, the smallest.
inline constexpr MessageFormat kOffsetTooSmall = {
    "offset-below-minimum", Rules, "row %d: offset 0x%X is below 0x%X, the end of the row before it; the rows overlap",
    kFmtOffsetTooSmall};
inline constexpr MessageFormat kRowLimit = {"row-limit", Rules, "the window holds at most 8 rows", kMsgRowLimit};
// English: the row.
inline constexpr MessageFormat kRowOrder = {"row-order", Rules, "row %d: rows are loaded in order, and the row before it is empty",
                                            kMsgRowOrder};
inline constexpr MessageFormat kSetSysInfoFirst = {
    "sysinfo-missing", Rules,
    "platform r260 in mode %s needs the SYSINFO address and interval (--sysinfo-addr, --sysinfo-gap) before row 1",
    kMsgSetSysInfoFirst};
// The file: its name in the window, its path for corva-cli.
inline constexpr MessageFormat kReadFailed = {"file-unreadable", Trouble, "%s: the file cannot be read", kFmtReadFailed};
inline constexpr MessageFormat kNotExist = {"file-missing", Trouble, "%s: no such file", kFmtNotExist};
inline constexpr MessageFormat kRowFileOpenFailed = {"file-missing", Trouble, "%s: the file cannot be opened; does it exist?",
                                                     kFmtRowFileOpenFailed};
// The file's name; English: then its size and the SYSINFO address.
inline constexpr MessageFormat kSizeBeyondSysInfo = {
    "row-past-sysinfo", Rules, "row 1 %s is 0x%X bytes, reaching the SYSINFO address 0x%X; set a higher SYSINFO address",
    kFmtSizeBeyondSysInfo};
inline constexpr MessageFormat kFileTooLarge = {"file-too-large", Rules, "%s: larger than 4 GiB, which no row holds",
                                                kFmtFileTooLarge};
// The path, the length the row had when it was loaded.
inline constexpr MessageFormat kRowFileShort = {
    "file-changed", Trouble, "%s: shorter than the 0x%X bytes it had when it was loaded; load it again", kFmtRowFileShort};
// English: the rows loaded.
inline constexpr MessageFormat kR260NeedsFiles = {
    "r260-needs-files", Rules,
    "platform r260 in mode normal needs five rows (image.bin, qrxldr.bin, qrx417kr260.bin, bootanim.bin, rom.bin); "
    "%zu given",
    kMsgR260NeedsFiles};
inline constexpr MessageFormat kBlankRow = {"row-blank", Rules, "a row has no file loaded; remove the empty row",
                                            kMsgBlankRow};
// English: row 1's file.
inline constexpr MessageFormat kBurnImageShort = {
    "burnimage-invalid", Rules, "row 1 %s is shorter than the 32-byte BurnImage header it must start with",
    kMsgBurnImageInvalid};
inline constexpr MessageFormat kBurnImageNoCopy = {
    "burnimage-invalid", Rules,
    "row 1 %s holds no copy of its first 32 bytes (the BurnImage header) at a multiple of 4096 bytes",
    kMsgBurnImageInvalid};
// The row, its offset, its size, its end, the image's length (or its largest length).
inline constexpr MessageFormat kRowOutsideImage = {
    "row-outside-image", Rules, "row %d: offset 0x%x + size 0x%x = 0x%llx, past the image's length 0x%x; check the offsets",
    kFmtRowOutsideImage};
inline constexpr MessageFormat kRowPastImageLimit = {
    "row-outside-image", Rules,
    "row %d: offset 0x%x + size 0x%x = 0x%llx, past the image's largest length 0x%llx; check the offsets",
    kFmtRowPastImageLimit};
// The record, its place, its size, its end, the image's length.
inline constexpr MessageFormat kRecordOutsideImage = {
    "record-outside-image", Rules, "%s: at 0x%llx + 0x%x bytes = 0x%llx, past the image's length 0x%x",
    kFmtRecordOutsideImage};
inline constexpr MessageFormat kOutputDone = {"output-written", None, "the image was written", kMsgOutputDone};
inline constexpr MessageFormat kOutputDoneBeforeCancel = {
    "output-written-before-cancel", None, "the image had already been written when the cancel came; the output file is replaced",
    kMsgOutputDoneBeforeCancel};
inline constexpr MessageFormat kOutputCancelled = {"output-cancelled", Trouble,
                                                   "the output was cancelled; the output file is unchanged",
                                                   kMsgOutputCancelled};
// The path; with "Because", then the reason.
inline constexpr MessageFormat kOutputCreateFailed = {"output-not-created", Trouble, "%s: the output file cannot be created",
                                                      kFmtOutputCreateFailed};
inline constexpr MessageFormat kOutputCreateFailedBecause = {
    "output-not-created", Trouble, "%s: the output file cannot be created: %s", kFmtOutputCreateFailedBecause};
inline constexpr MessageFormat kOutputWriteFailed = {
    "output-not-written", Trouble, "%s: the output file could not be written; check the free space", kFmtOutputWriteFailed};
inline constexpr MessageFormat kOutputWriteFailedBecause = {
    "output-not-written", Trouble, "%s: the output file could not be written: %s", kFmtOutputWriteFailedBecause};
inline constexpr MessageFormat kOutputIsInput = {
    "output-is-input", Trouble, "%s: the output is one of the input files; choose another output file", kFmtOutputIsInput};
inline constexpr MessageFormat kImageNoMemory = {"out-of-memory", Trouble, "not enough memory to make the image",
                                                 kMsgImageNoMemory};

// corva-cli's factory outputs, refused before anything is written; the window makes none.
inline constexpr MessageFormat kImageLargerThanPad = {"pad-too-small", Trouble, kFmtImageLargerThanPad, kFmtImageLargerThanPad};
inline constexpr MessageFormat kPastRecordAddressSpace = {"base-past-address-space", Trouble, kFmtPastRecordAddressSpace,
                                                          kFmtPastRecordAddressSpace};

// The steps of a replay, by BuildStep, as corva-cli names them; "%d" is the row.
inline constexpr std::array<const char*, 10> kReplayStepsEnglish = {
    "choose the platform", "choose the packing mode", "fill in the SYSINFO address", "fill in the SYSINFO interval",
    "set the alignment", "open row %d", "import the fastboot file", "add row %d", "change row %d's offset", "output"};
// A replay stopped at a step the window would not take. The step; the window names the step alone.
inline constexpr MessageFormat kStepNotTaken = {"step-refused", Rules, "the window does not take the step '%s' here", "%s"};

// Each record's name where the map says which bytes of a row it will replace.
inline constexpr MessageFormat kShortSysInfo = {"", None, "SYSINFO record", kRecordShortSysInfo};
inline constexpr MessageFormat kShortLoaderHeader = {"", None, "loader header", kRecordShortLoaderHeader};
inline constexpr MessageFormat kShortBurnImage = {"", None, "BurnImage header", kRecordShortBurnImage};
inline constexpr MessageFormat kShortHeader = {"", None, "image header", kRecordShortHeader};
inline constexpr MessageFormat kShortChecksum = {"", None, "checksum", kRecordShortChecksum};

// The map's notes on a layout, warnings of a build. The row, the rows it overlaps (a list).
inline constexpr MessageFormat kMapOverlap = {"rows-overlap", Rules, "row %d overlaps row %s; check the offsets",
                                              kFmtMapOverlap};
// The row, its offset, the smallest.
inline constexpr MessageFormat kMapBelowMinimum = {"offset-below-minimum", Rules,
                                                   "row %d: offset 0x%x is below the smallest offset 0x%x", kFmtMapBelowMinimum};
// The row, the ranges (a list), the record.
inline constexpr MessageFormat kMapRecordOverRow = {"record-over-row", Rules, "row %d: bytes %s will be replaced by the %s",
                                                    kFmtMapRecordOverRow};
// The row, its text, the value 输出 takes.
inline constexpr MessageFormat kMapRowOffsetNotHex = {
    "offset-not-hex", Rules, "row %d: offset '%s' is not hexadecimal starting 0x; the build reads it as 0x%X",
    kFmtMapRowOffsetNotHex};
// The field, its text, the value.
inline constexpr MessageFormat kMapFieldNotHex = {"field-not-hex", Rules,
                                                  "%s '%s' is not hexadecimal starting 0x; the build reads it as 0x%X",
                                                  kFmtMapFieldNotHex};
inline constexpr MessageFormat kFieldWordSysInfoAddr = {"", None, "SYSINFO address", kFieldSysInfoAddr};
inline constexpr MessageFormat kFieldWordSysInfoGap = {"", None, "SYSINFO interval", kFieldSysInfoGap};
// Row 1's file.
inline constexpr MessageFormat kMapNoBurnImageCopy = {
    "burnimage-invalid", Rules,
    "row 1 %s holds no copy of its first 32 bytes (the BurnImage header) at a multiple of 4096 bytes; the build will refuse it",
    kFmtMapNoBurnImageCopy};
// A row's file that cannot be what the row should hold. English: the row, the file's path, then
// the numbers; Chinese: the row, the file's name, then the numbers.
inline constexpr MessageFormat kRowLooksR200Header = {
    "row-is-image", Rules, "row %d %s looks like an R200 image Corva built: it begins with an UPDF header and a file table of %llu rows",
    kFmtRowLooksR200Header};
inline constexpr MessageFormat kRowLooksR200SysInfo = {
    "row-is-image", Rules, "row %d %s looks like an R200 image Corva built: it holds SYSINFO record copies with valid CRCs at 0x%llX and 0x%llX",
    kFmtRowLooksR200SysInfo};
inline constexpr MessageFormat kRowLooksR220Loader = {
    "row-is-image", Rules, "row %d %s looks like an R220 image Corva built: it holds loader header copies with valid CRCs at 0x%llX and 0x%llX",
    kFmtRowLooksR220Loader};
inline constexpr MessageFormat kRowLooksR260SysInfo = {
    "row-is-image", Rules, "row %d %s looks like an R260 image Corva built: it holds SYSINFO block copies with valid CRCs at 0x%llX and 0x%llX",
    kFmtRowLooksR260SysInfo};
inline constexpr MessageFormat kRowLooksR260Checksum = {
    "row-is-image", Rules,
    "row %d %s looks like an R260 image Corva built: it begins with a BurnImage header with a valid CRC and ends with a matching image checksum",
    kFmtRowLooksR260Checksum};
inline constexpr MessageFormat kRowIsIntelHex = {
    "row-is-hex", Rules, "row %d %s holds Intel HEX text under a name that does not say so; its bytes go into the image as they are",
    kFmtRowIsIntelHex};
inline constexpr MessageFormat kRowIsSRecord = {
    "row-is-srec", Rules, "row %d %s holds S-record text under a name that does not say so; its bytes go into the image as they are",
    kFmtRowIsSRecord};
inline constexpr MessageFormat kRowIsElf = {
    "row-is-elf", Rules, "row %d %s is an ELF file under a name that does not say so; its bytes go into the image as they are",
    kFmtRowIsElf};
inline constexpr MessageFormat kRowAllFF = {"row-all-ff", Rules, "row %d %s: all its %llu bytes are 0xFF", kFmtRowAllFF};
inline constexpr MessageFormat kRowAllZero = {"row-all-zero", Rules, "row %d %s: all its %llu bytes are 0x00", kFmtRowAllZero};
inline constexpr MessageFormat kRowTooShort = {
    "row-too-short", Rules, "row %d %s is %llu bytes long, shorter than the %llu bytes the build reads from it",
    kFmtRowTooShort};
// Between rows and between ranges, in each language.
inline constexpr MessageFormat kRowListSeparator = {"", None, ", ", kMapRowListSeparator};
inline constexpr MessageFormat kRangeJoin = {"", None, " and ", kMapRangeJoin};

// Why an output cannot be created or put in place.
inline constexpr MessageFormat kReasonIsFolder = {"", None, "it is a folder", kReasonOutputIsFolder};
inline constexpr MessageFormat kReasonIsPipe = {"", None, "it is a named pipe (FIFO)", kReasonOutputIsPipe};
inline constexpr MessageFormat kReasonIsDevice = {"", None, "it is a device", kReasonOutputIsDevice};
inline constexpr MessageFormat kReasonIsSocket = {"", None, "it is a socket", kReasonOutputIsSocket};
inline constexpr MessageFormat kReasonReadOnly = {"", None, "the file is read-only", kReasonOutputReadOnly};
inline constexpr MessageFormat kReasonInUse = {"", None, "another program has the file open; close it and try again",
                                               kReasonFileInUse};
// The character.
inline constexpr MessageFormat kReasonReservedCharacter = {
    "", None, "the name holds '%s', which Windows file names cannot (< > : \" | ? * and control characters)",
    kFmtReasonReservedCharacter};
// The folder, the system's reason.
inline constexpr MessageFormat kReasonFolderRefusesFile = {"", None, "the folder %s takes no new file (%s)",
                                                           kFmtReasonFolderRefusesFile};
// The system's reason.
inline constexpr MessageFormat kReasonRenameRefused = {"", None, "the temporary file cannot be renamed to the output (%s)",
                                                       kFmtReasonRenameRefused};
// What the system said, for the common cases.
inline constexpr MessageFormat kReasonNoFolder = {"", None, "the folder does not exist", kSystemReasonNoFolder};
inline constexpr MessageFormat kReasonNotAFolder = {"", None, "a part of the path is not a folder", kSystemReasonNotAFolder};
inline constexpr MessageFormat kReasonNoPermission = {"", None, "permission denied", kSystemReasonNoPermission};
inline constexpr MessageFormat kReasonReadOnlyFileSystem = {"", None, "the file system is read-only",
                                                            kSystemReasonReadOnlyFileSystem};
inline constexpr MessageFormat kReasonNoSpace = {"", None, "no space left on the disk", kSystemReasonNoSpace};
inline constexpr MessageFormat kReasonFileTooLarge = {"", None, "the file is larger than the system allows",
                                                      kSystemReasonFileTooLarge};
inline constexpr MessageFormat kReasonNameTooLong = {"", None, "the name or path is too long", kSystemReasonNameTooLong};
inline constexpr MessageFormat kReasonLinkLoop = {"", None, "too many levels of links (a loop?)", kSystemReasonLinkLoop};
inline constexpr MessageFormat kReasonBusy = {"", None, "the device or resource is busy", kSystemReasonBusy};
inline constexpr MessageFormat kReasonIoError = {"", None, "an input/output error", kSystemReasonIoError};
// The link.
inline constexpr MessageFormat kReasonUntrustedLink = {
    "", None, "the link %s belongs to another user in a sticky folder anyone can write to; not followed",
    kFmtReasonUntrustedLink};

// What the HEX, S-record and ELF readers refuse. The file, then the line (from 1) and what it says.
inline constexpr MessageFormat kRecordsLineInvalid = {"records-line-invalid", Trouble, "%s line %llu: not a valid record (%s)",
                                                      kFmtRecordsLineInvalid};
inline constexpr MessageFormat kRecordsChecksum = {
    "records-checksum", Trouble, "%s line %llu: checksum 0x%02X, the record's bytes give 0x%02X", kFmtRecordsChecksum};
inline constexpr MessageFormat kRecordsOverlap = {
    "records-overlap", Trouble, "%s line %llu: bytes 0x%08llX-0x%08llX were already given by an earlier record",
    kFmtRecordsOverlap};
inline constexpr MessageFormat kRecordsPast4GiB = {"records-past-4gib", Trouble, "%s line %llu: addresses past 4 GiB (0x%llX)",
                                                   kFmtRecordsPast4GiB};
inline constexpr MessageFormat kRecordsNoEnd = {"records-no-end", Trouble, "%s line %llu: the file ends before its end record",
                                                kFmtRecordsNoEnd};
inline constexpr MessageFormat kRecordsNoBytes = {"records-empty", Trouble, "%s: the file describes no bytes",
                                                  kFmtRecordsNoBytes};
// The file, the lowest address and the end.
inline constexpr MessageFormat kRecordsTooWide = {
    "records-too-wide", Trouble, "%s: its bytes run from 0x%08llX to 0x%09llX, more than the 4 GiB a row holds",
    kFmtRecordsTooWide};
// The file, the system's reason.
inline constexpr MessageFormat kRecordsWriteFailed = {
    "records-scratch-failed", Trouble, "%s: the decoded bytes cannot be written to the temporary folder (%s)",
    kFmtRecordsWriteFailed};
// The file, the header part, the file's length.
inline constexpr MessageFormat kElfTruncated = {"elf-truncated", Trouble, "%s: %s: cut off by the file's end (%llu bytes)",
                                                kFmtElfTruncated};
// The file, the header part, the reason.
inline constexpr MessageFormat kElfInvalid = {"elf-invalid", Trouble, "%s: %s: %s", kFmtElfInvalid};
// The file, a section, its range, the section it overlaps.
inline constexpr MessageFormat kElfOverlap = {"elf-overlap", Trouble, "%s: section %u (0x%08llX-0x%08llX) overlaps section %u",
                                              kFmtElfOverlap};
inline constexpr MessageFormat kElfPast4GiB = {"elf-past-4gib", Trouble, "%s: section %u ends past 4 GiB (0x%llX)",
                                               kFmtElfPast4GiB};
// Parts of an ELF file, with their number.
inline constexpr MessageFormat kElfHeaderPart = {"", None, "the ELF header", kFmtElfHeaderPart};
inline constexpr MessageFormat kElfProgramHeader = {"", None, "program header %u", kFmtElfProgramHeader};
inline constexpr MessageFormat kElfSectionHeader = {"", None, "section header %u", kFmtElfSectionHeader};
inline constexpr MessageFormat kElfSectionContents = {"", None, "section %u's contents", kFmtElfSectionContents};
// Why a line or a header is refused.
inline constexpr MessageFormat kReasonNoColon = {"", None, "it does not begin with ':'", kRecordsReasonNoColon};
inline constexpr MessageFormat kReasonNoS = {"", None, "it does not begin with 'S'", kRecordsReasonNoS};
inline constexpr MessageFormat kReasonNotHexDigits = {"", None, "a character that is not a hex digit", kRecordsReasonNotHexDigits};
inline constexpr MessageFormat kReasonLengthMismatch = {"", None, "its length does not match its byte count",
                                                        kRecordsReasonLengthMismatch};
inline constexpr MessageFormat kReasonUnknownType = {"", None, "an unknown record type", kRecordsReasonUnknownType};
inline constexpr MessageFormat kReasonLineTooLong = {"", None, "longer than any record", kRecordsReasonLineTooLong};
inline constexpr MessageFormat kReasonAfterEnd = {"", None, "more after the end record", kRecordsReasonAfterEnd};
inline constexpr MessageFormat kReasonCrosses64KiB = {"", None, "a data record crosses a 64 KiB boundary", kRecordsReasonCrosses64KiB};
inline constexpr MessageFormat kReasonAddressRecordLength = {"", None, "an address or end record of the wrong length",
                                                             kRecordsReasonAddressRecordLength};
inline constexpr MessageFormat kReasonRecordCount = {"", None, "the record count disagrees with the data records before it",
                                                     kRecordsReasonRecordCount};
inline constexpr MessageFormat kReasonNotElf = {"", None, "not an ELF file", kRecordsReasonNotElf};
inline constexpr MessageFormat kReasonElfClass = {"", None, "neither 32-bit nor 64-bit", kRecordsReasonElfClass};
inline constexpr MessageFormat kReasonElfByteOrder = {"", None, "an unknown byte order", kRecordsReasonElfByteOrder};
inline constexpr MessageFormat kReasonElfVersion = {"", None, "an unknown version", kRecordsReasonElfVersion};
inline constexpr MessageFormat kReasonElfEntrySize = {"", None, "an entry size that does not fit its class",
                                                      kRecordsReasonElfEntrySize};
inline constexpr MessageFormat kReasonElfSectionCount = {"", None, "the number of sections cannot be read",
                                                         kRecordsReasonElfSectionCount};
// A manifest's signature. English: the signature file, the manifest.
inline constexpr MessageFormat kSignatureBad = {
    "signature-bad", Rules, "%s: the signature does not match %s: the file was changed, or another key signed it", kMsgSignatureBad};
// English: the signature file, its key id, the public key's.
inline constexpr MessageFormat kSignatureOtherKey = {
    "signature-other-key", Rules, "%s: signed by key %s, not by the public key's %s", kMsgSignatureOtherKey};
// A "0x" text with a character that is no digit: the row or the field, its text, the character,
// the value 输出 takes.
inline constexpr MessageFormat kMapRowOffsetBadDigit = {
    "offset-not-hex", Rules, "row %d: offset '%s' has '%s', which is no hexadecimal digit; the build reads it as 0x%X",
    kFmtMapRowOffsetBadDigit};
inline constexpr MessageFormat kMapFieldBadDigit = {
    "field-not-hex", Rules, "%s '%s' has '%s', which is no hexadecimal digit; the build reads it as 0x%X",
    kFmtMapFieldBadDigit};

}  // namespace corva::texts
