#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

// With --public-key, the manifest's signature is checked before anything in it is trusted: a
// signature that does not hold ends verify as different (exit 1). Without it, nothing is done.
void CheckManifestSignature(const VerifyArguments& args);

}  // namespace corva::cli
