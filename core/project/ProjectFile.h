#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/project/BuildDriver.h"

namespace corva {

// A value from the project file with the place it came from, for error messages.
struct ProjectValue {
    std::string strText;   // numbers as their decimal text; paths made full against the project's folder
    std::string strWhere;  // "<project file>: <key>"
    std::string strGiven;  // as the file or the command line gave it, for reports
};

struct ProjectRow {
    ProjectValue file;
    std::optional<ProjectValue> offset;
};

// Settings and rows of one build, as a project file gives them; every key is optional.
struct ProjectFile {
    std::optional<ProjectValue> platform;
    std::optional<ProjectValue> mode;
    std::optional<ProjectValue> align;
    std::optional<ProjectValue> sysInfoAddr;
    std::optional<ProjectValue> sysInfoGap;
    std::optional<ProjectValue> fastboot;
    std::optional<ProjectValue> fastbootOffset;  // row 2, which the fastboot file takes
    std::optional<ProjectValue> output;
    std::optional<std::vector<ProjectRow>> rows;
};

// Reads a project file; a file that cannot be read, is not valid JSON, has an unknown key or a
// value of the wrong type is a CInputError.
ProjectFile LoadProjectFile(const std::string& strPath);

// The build choices a project file gives: values checked and parsed, row offsets by row number.
// Throws CInputError naming the key of a value that cannot be taken.
BuildChoices ChoicesFromProject(const ProjectFile& project);

// Each row's file as the project names it (relative to the project, say), by row number: the
// names reports and manifests give.
std::map<int, std::string> GivenRowNames(const ProjectFile& project);

// The project text for the choices, paths relative to strFolder (a UTF-8 path) where they can be,
// each leading back to its file from the folder as the system finds it, through any links. A path
// that is not UTF-8 cannot be written as JSON: a CInputError.
std::string ProjectText(const BuildChoices& choices, const std::string& strFolder);

// A path as a project in strFolder (a UTF-8 path) holds it, as ProjectText writes it: relative
// where that leads back to the file from the folder, ".." included, else full; "/" between its
// parts. A path that is not UTF-8 is a CInputError.
std::string ProjectStoredPath(const std::string& strPath, const std::string& strFolder);

// Writes the project file through a temporary file renamed over the target, so that a failed
// save leaves an existing project as it was; false when it could not be written. Choices no
// project can hold, and a relative strPath without a working folder, are a CInputError, before
// anything is written.
bool SaveProjectFile(const std::string& strPath, const BuildChoices& choices);

}  // namespace corva
