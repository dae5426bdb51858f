#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "core/image/OutputForm.h"
#include "core/project/BuildDriver.h"

namespace corva::cli {

struct ResolvedBuild {
    BuildChoices choices;
    OutputForm form;
    bool bMap = false;
    bool bJson = false;
    std::optional<std::string> manifest;  // a full path
    std::optional<std::string> depFile;   // a full path
    std::optional<std::string> sbom;      // a full path
    std::optional<std::string> eraseMap;  // a full path
    std::vector<std::string> readFiles;   // the project, the rows and the fastboot file, full paths
    std::map<int, std::string> givenNames;  // each row's file as the command line or the project names it
};

// Merges the command line over the project file over the defaults and checks the input; bad
// input is a usage error.
ResolvedBuild ResolveBuild(const BuildArguments& args);
// A project's build as it stands, for the commands that read an image (verify, diff, extract,
// replace): its choices with strImage in place of its output, checked as a build's are.
ResolvedBuild ResolveProject(const std::string& strProject, const std::string& strImage);

// The files a build reads: its rows and the fastboot file, full paths.
std::vector<std::string> BuildInputFiles(const BuildChoices& choices);

// A size in bytes up to 4 GiB: decimal, hexadecimal with 0x, or decimal with K or M (binary
// multiples, as flash sizes are given).
std::uint64_t ParseSize(const char* pszWhere, const std::string& strText);

}  // namespace corva::cli
