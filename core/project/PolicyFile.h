#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corva {

// A limit on a row's growth: bytes, or a share of the baseline's size.
struct GrowthLimit {
    std::uint64_t nBytes = 0;
    std::optional<double> percent;  // set: nBytes is unused
    std::string strAsWritten;
};

// The rules a policy sets on one row, which it picks by number or by file name.
struct PolicyRow {
    std::string strKey;  // "rows[1]", where the policy file sets it
    std::optional<int> nRow;
    std::optional<std::string> file;
    std::optional<std::uint64_t> maxSize;
    std::optional<GrowthLimit> maxGrowth;
    bool bRequired = false;
    bool bForbidden = false;
};

// The settings a baseline holds that may not change.
struct FixedSettings {
    bool bPlatform = false;
    bool bMode = false;
    bool bAlignment = false;
    bool bSysInfo = false;  // the SYSINFO address and interval

    bool Any() const { return bPlatform || bMode || bAlignment || bSysInfo; }
};

// What a team holds every image to; a rule left out is not checked.
struct Policy {
    std::optional<std::uint64_t> flashSize;
    std::optional<std::uint64_t> eraseBlock;
    std::vector<PolicyRow> rows;
    bool bForbidOverlap = false;
    bool bForbidRecordOverRow = false;
    bool bForbidWarning = false;
    FixedSettings fixed;
};

// Reads a policy as strictly as a project: a JSON object of known keys only, each value of its
// kind. Every fault is a CInputError naming the file and the key.
Policy ReadPolicyFile(const std::string& strPath);

}  // namespace corva
