#include "core/image/SettingsFromRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/Crc.h"
#include "core/image/RecordDecode.h"
#include "core/image/SysInfoBlock.h"
#include "core/image/SysInfoRecord.h"

namespace corva {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Rows may carry records of their own; a few copies are enough to find the pair a build laid.
constexpr std::size_t kMaxCopies = 8;

// The SYSINFO copies lie wherever the user put them, so they are looked for: every place whose
// bytes hold the record's fixed words and a CRC that matches.
template <typename Record>
std::vector<std::uint64_t> FindCopies(const IByteSource& image, bool (*looksLike)(const Record&))
{
    std::vector<std::uint64_t> found;
    std::vector<std::uint8_t> chunk(kChunkBytes + sizeof(Record));
    for (std::uint64_t nPos = 0; nPos < image.Length() && found.size() < kMaxCopies; nPos += kChunkBytes) {
        const std::size_t nGot = image.ReadAt(nPos, chunk.data(), chunk.size());
        if (nGot < sizeof(Record)) {
            break;
        }
        const std::size_t nLast = std::min(kChunkBytes, nGot - sizeof(Record) + 1);
        for (std::size_t i = 0; i < nLast && found.size() < kMaxCopies; ++i) {
            Record record;
            std::memcpy(&record, chunk.data() + i, sizeof record);
            if (looksLike(record)) {
                found.push_back(nPos + i);
            }
        }
    }
    return found;
}

bool LooksLikeSysInfoRecord(const SysInfoRecord& rec)
{
    return rec.dwOne16 == 1 && rec.dwZero12 == 0 && rec.dwZero28 == 0 &&
           std::all_of(rec.abFill.begin(), rec.abFill.end(), [](std::uint8_t b) { return b == 0xFF; }) &&
           Crc32Mpeg2(&rec, kSysInfoRecordCrcSpan) == rec.dwRecCrc;
}

bool LooksLikeSysInfoBlock(const SysInfoBlock& blk)
{
    return blk.dwOne == 1 && std::all_of(blk.abZero.begin(), blk.abZero.end(), [](std::uint8_t b) { return b == 0; }) &&
           BlockCrc32(&blk, kSysInfoBlockCrcSpan) == blk.dwBlkCrc;
}

bool SameBytes(const IByteSource& image, std::uint64_t nA, std::uint64_t nB, std::size_t nSize)
{
    std::vector<std::uint8_t> a(nSize);
    std::vector<std::uint8_t> b(nSize);
    return image.ReadAt(nA, a.data(), nSize) == nSize && image.ReadAt(nB, b.data(), nSize) == nSize && a == b;
}

// Address and interval of each pair of copies found: a copy with the next one holding the same
// bytes, or alone (an interval of 0 puts both copies in one place).
std::vector<std::pair<std::uint32_t, std::uint32_t>> SysInfoPairs(const IByteSource& image, const std::vector<std::uint64_t>& copies,
                                                                  std::size_t nSize)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const auto nFirst = static_cast<std::uint32_t>(copies[i]);
        bool bPaired = false;
        for (std::size_t k = i + 1; k < copies.size() && !bPaired; ++k) {
            if (SameBytes(image, copies[i], copies[k], nSize)) {
                pairs.emplace_back(nFirst, static_cast<std::uint32_t>(copies[k] - copies[i]));
                bPaired = true;
            }
        }
        if (!bPaired) {
            pairs.emplace_back(nFirst, 0);
        }
    }
    return pairs;
}

std::vector<RecordSettings> Candidates(const IByteSource& image, const RecordSettings& preferred)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> r200 = {{0, 0}};
    const auto recordPairs = SysInfoPairs(image, FindCopies<SysInfoRecord>(image, LooksLikeSysInfoRecord), sizeof(SysInfoRecord));
    r200.insert(r200.end(), recordPairs.begin(), recordPairs.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> r220 = {{0, 0}};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> r260 =
        SysInfoPairs(image, FindCopies<SysInfoBlock>(image, LooksLikeSysInfoBlock), sizeof(SysInfoBlock));
    if (r260.empty()) {
        r260.emplace_back(0, 0);  // "MCU Only" carries no block
    }

    std::vector<RecordSettings> candidates = {preferred};
    for (const auto& [platform, places] : {std::pair{ChipPlatform::R200, &r200}, std::pair{ChipPlatform::R220, &r220},
                                           std::pair{ChipPlatform::R260, &r260}}) {
        for (PackMode mode : {PackMode::Normal, PackMode::McuOnly, PackMode::CpuOnly}) {
            for (const auto& [nAddr, nGap] : *places) {
                RecordSettings settings;
                settings.platform = platform;
                settings.mode = mode;
                settings.nSysInfoAddr = nAddr;
                settings.nSysInfoGap = nGap;
                candidates.push_back(settings);
            }
        }
    }
    return candidates;
}

bool FoundRecord(const InspectResult& result)
{
    return !result.records.empty() && !result.checks.empty() && result.AllPassed();
}

// Ties go to the preferred platform, then its mode; otherwise the earlier candidate stays.
int Closeness(const RecordSettings& settings, const RecordSettings& preferred)
{
    return (settings.platform == preferred.platform ? 2 : 0) + (settings.mode == preferred.mode ? 1 : 0);
}

}  // namespace

std::optional<RecordSettings> SettingsFromRecords(const IByteSource& image, const RecordSettings& preferred)
{
    std::optional<RecordSettings> best;
    std::size_t nBestChecks = 0;
    for (const RecordSettings& candidate : Candidates(image, preferred)) {
        const InspectResult result = InspectImage(image, candidate);
        if (!FoundRecord(result)) {
            continue;
        }
        const bool bBetter = !best || result.checks.size() > nBestChecks ||
                             (result.checks.size() == nBestChecks && Closeness(candidate, preferred) > Closeness(*best, preferred));
        if (bBetter) {
            best = candidate;
            nBestChecks = result.checks.size();
        }
    }
    return best;
}

}  // namespace corva
