#pragma once

#include "cli/Arguments.h"
#include "core/project/ReadbackVerify.h"

namespace corva::cli {

// --base, --tail and --ignore as verify --readback was given them; bad values are usage errors.
ReadbackOptions ReadbackOptionsOf(const ReadbackArguments& args);

// verify DUMP --manifest M --readback: the image at the base of a full-chip dump, the bytes
// after it, and the regions to pass over.
int RunReadbackVerify(const VerifyArguments& args);

}  // namespace corva::cli
