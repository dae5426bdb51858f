#pragma once

#include <string>

namespace corva::cli {

// Writes a report a command was asked for beside its output (--junit, --markdown); a usage error
// naming the option and the file when it cannot be written.
void WriteReportFile(const char* pszOption, const std::string& strPath, const std::string& strText);

// A text as one cell of a Markdown table: one line, its bars escaped so that they end no cell.
std::string MarkdownCell(const std::string& strText);

}  // namespace corva::cli
