#pragma once

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corva::cli {

// A message box's text exactly as shown, ended by one line feed.
void PrintMessageBox(std::FILE* pStream, const std::string& strText);
// "corva-cli: error: ..." on standard error.
void PrintError(const std::string& strText);
// Hands standard output on; false when any of the report could not be written.
bool FlushReport();
// A byte as reports show it: 0x12, or "none" where an image has no byte.
std::string ByteText(std::optional<std::uint8_t> byte);
// One JSON document on standard output; text that is not UTF-8 is replaced, never fatal.
void PrintJson(const nlohmann::ordered_json& json);

}  // namespace corva::cli
