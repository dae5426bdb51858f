#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "core/image/BurnImageHeader.h"
#include "core/image/ImageHeader.h"
#include "core/image/LoaderHeader.h"
#include "core/image/Platform.h"
#include "core/image/SysInfoBlock.h"
#include "core/image/SysInfoRecord.h"

namespace corva {

// The record words a build fills in place. Each build lays them afresh except where a build leaves
// a word as it found it (the R200 update words when there is no third row, the header's fixed
// words); the owner keeps them from one build to the next so that rebuilds stay byte-identical.
struct RecordWords {
    ImageHeader m_hdr{};
    SysInfoRecord m_sysInfo{};
    LoaderHeader m_ldrHdr{};
    SysInfoBlock m_sysInfoBlk{};

    RecordWords() { m_sysInfo.abFill.fill(0xFF); }
};

// One row of the image: where it lies, its first word, and the file its bytes come from once the
// build holds it open. Every read of a row file during a build goes to that open file, so a file
// replaced meanwhile cannot give a record that disagrees with the bytes in the image.
struct PlanRow {
    FileEntry entry{};
    std::string strPath;
    std::shared_ptr<const CInputFile> file;
    bool bBlank = false;  // no file loaded: the build is refused when it reaches the row
    std::string strSourceSha256 = {};  // of the HEX, S-record or ELF file the bytes were decoded from
};

// An image described before a byte is written: the rows in order (row 1 first), the settings and
// the record words. The records are laid from this alone.
struct BuildPlan {
    RecordSettings settings;
    std::vector<PlanRow> rows;
    std::uint64_t nImageLength = 0;
    RecordWords& words;
    // Where the BurnImage header's second copy lies in row 1's file, once its record has found it.
    std::optional<std::uint64_t> burnImageCopyInRow1 = std::nullopt;
    std::uint32_t nAlign = 0;  // recorded in the manifest; the offsets already keep it
    // Opens a row's file by its path; unset, the path is opened as it stands.
    std::function<bool(const std::string&, CInputFile&)> openRowFile = {};

    // Row i's place; past the rows in use, what the header's table still holds there (a deleted
    // row's words), which the records have always taken for a missing row 2.
    const FileEntry& Entry(std::size_t i) const { return i < rows.size() ? rows[i].entry : words.m_hdr.entries[i]; }
};

}  // namespace corva
