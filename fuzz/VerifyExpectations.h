#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/RecordDecode.h"

namespace corva::fuzz {

struct ByteRange {
    std::uint64_t nOffset;
    std::uint64_t nSize;
};

// How the tool laid out an image it built, as far as inspection depends on it.
struct BuiltLayout {
    InspectSettings settings;
    bool bBurnImage = false;              // R260 with a fastboot file: the header was rewritten
    std::uint64_t nBurnImageCopy = 0;     // where the build found and laid the header's copy
    std::vector<ByteRange> laterRows;     // rows copied after the BurnImage rewrite (row 2 on)
    bool bHeaderCovered = false;          // R200: a row lies over the header, whose bytes are then its own
};

// The failed checks of an inspection of a tool-built image that its layout does not explain.
// The layout explains exactly these: a second platform record copy that partly covers the first
// (the build lays them in that order); a BurnImage header covered by a later row or SYSINFO
// block; and, without a fastboot file, any BurnImage finding, since inspection can only guess
// from row 1's bytes whether the header is there; and an R200 image length taken from a row's own
// bytes over the header, which can look like one.
std::vector<std::string> UnexplainedFailures(const InspectResult& result, const BuiltLayout& layout);

}  // namespace corva::fuzz
