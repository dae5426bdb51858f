#pragma once

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/image/RecordPart.h"
#include "core/project/BuildDriver.h"

namespace corva::cli {

// A message box's text in the user's language, ended by one line feed.
void PrintMessageBox(std::FILE* pStream, const Message& message);
// The boxes a build showed, other than its success, on standard error: an error box is printed
// even with -q, which leaves out the warnings. Boxes of kind Error are skipped with bSkipErrors.
void PrintBuildMessages(const std::vector<BuildMessage>& messages, bool bSkipErrors = false);
// "corva-cli: error: TEXT [CODE]" on standard error, one line in the user's language.
void PrintError(const Message& message);
// "corva-cli: warning: TEXT [CODE]"; left out with -q.
void PrintWarning(const Message& message);
// A box as JSON lists it: the window's text as before, whether it warns, and its code.
nlohmann::ordered_json BuildMessageJson(const BuildMessage& message);
// Hands standard output on; false when any of the report could not be written.
bool FlushReport();
// A byte as reports show it: 0x12, or "none" where an image has no byte.
std::string ByteText(std::optional<std::uint8_t> byte);
// The shape of corva-cli's JSON documents: raised only by a change that is more than an addition.
inline constexpr int kJsonSchemaVersion = 1;
// A text as one line: line feeds inside it become blanks, those at its end are dropped.
std::string OneLine(const std::string& strText);
// One JSON document on standard output, its "schema_version" first; text that is not UTF-8 is
// replaced, never fatal.
void PrintJson(const nlohmann::ordered_json& json);
// What a part is, as data beside the words of its "where": "kind" (row, record, fill, past_end or
// padding; left out where the item has a kind of its own), "row" for a row, "record" and "copy"
// (1 or 2, "both" for a pair, null for a record kept once) for a record, "record" null for a name
// this version does not know.
void AddPartId(nlohmann::ordered_json& item, const PartId& id, bool bWithKind = true);

}  // namespace corva::cli
