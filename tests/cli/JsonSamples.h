#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace corva::test {

// With CORVA_JSON_SAMPLES_DIR set, keeps a copy of every JSON document a run of corva-cli printed
// or wrote, and of every project and manifest it read without complaint, in that folder, so that a
// later step can hold each to its schema. Each copy is NAME-KIND.json (KIND: output, project or
// manifest) beside NAME.args, the command line it came from. Does nothing without the variable.
void KeepJsonSamples(const std::vector<std::string>& args, const std::filesystem::path& cwd, const CliRun& run);

}  // namespace corva::test
