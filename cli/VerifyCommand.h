/*
 * Offers the verify command, which returns an exit code or throws CUsageError.
 */
#pragma once

#include "cli/Arguments.h"

namespace corva::cli {

int RunVerifyCommand(const VerifyArguments& args);

}  // namespace corva::cli
