#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/files/OutputFile.h"

namespace corva::cli {

// The rule "target: prerequisites" in the Makefile syntax compilers write with -MD, which make,
// ninja and CMake's depfile support read: a space or tab, and the backslashes before it, escaped
// with a backslash, "#" as "\#", "$" as "$$". A name with a line break has no spelling there.
bool FitsDependencyRule(const std::string& strPath);
std::string DependencyRuleText(const std::string& strTarget, const std::vector<std::string>& prerequisites);

// The dependency file of a build: opened before anything is written, so that a place it cannot go
// ends the command before the image is replaced, and written through a temporary file once the
// image is in place.
class CDependencyFileTarget {
public:
    // A target that cannot be written ends the command with the reason.
    explicit CDependencyFileTarget(const std::string& strPath);

    // The error line when it could not be written.
    std::optional<Message> Commit(const std::string& strText);

private:
    CReplacingOutputFile m_file;
    std::string m_strPath;
};

}  // namespace corva::cli
