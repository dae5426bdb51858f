#pragma once

#include <optional>
#include <string>

#include "core/project/ReadbackVerify.h"

namespace corva {

// The readback fields of the image check as typed: the base (hexadecimal with 0x, or decimal; empty
// for 0), whether the tail goes unchecked, and the regions to ignore as "START+LENGTH, ...".
struct ReadbackFields {
    std::string strBase;
    bool bTailAny = false;
    std::string strIgnored;
};

// The options, or the window's text of the field that cannot be read.
struct ReadbackFieldsResult {
    std::optional<ReadbackOptions> options;
    std::string strError;
};
ReadbackFieldsResult ParseReadbackFields(const ReadbackFields& fields);

}  // namespace corva
