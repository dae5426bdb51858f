#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cli/Arguments.h"
#include "core/project/ImageVerify.h"

namespace corva::cli {

int RunVerifyCommand(const VerifyArguments& args);

// The report of an image compared byte for byte, as text on standard output and as verify's JSON;
// the readback check adds its own lines to them.
void PrintOutcome(const std::string& strImage, const VerifyOutcome& outcome);
nlohmann::ordered_json OutcomeJson(const std::string& strImage, const VerifyOutcome& outcome, bool bManifest);

}  // namespace corva::cli
