#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corva::cli {

// A value from the project file with the place it came from, for error messages.
struct ProjectValue {
    std::string strText;   // numbers as their decimal text; paths made full against the project's folder
    std::string strWhere;  // "<project file>: <key>"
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
    std::optional<ProjectValue> output;
    std::optional<std::vector<ProjectRow>> rows;
};

// Reads a project file; a file that cannot be read, is not valid JSON, has an unknown key or a
// value of the wrong type is a usage error.
ProjectFile LoadProjectFile(const std::string& strPath);

}  // namespace corva::cli
