#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "core/base/InputError.h"
#include "core/image/Manifest.h"
#include "core/image/OutputForm.h"

namespace corva {

// The manifest and the build's --json report share these objects, so a reader takes either.
nlohmann::ordered_json ManifestRowsJson(const BuildManifest& manifest);
nlohmann::ordered_json ManifestRecordsJson(const BuildManifest& manifest);
nlohmann::ordered_json ManifestImageJson(const BuildManifest& manifest);
// The build's warnings, each as the build's --json warnings give it.
nlohmann::ordered_json ManifestWarningsJson(const BuildManifest& manifest);

// The whole manifest: no time stamps and no absolute paths but those given, so the same inputs
// give the same bytes on every system. A padded or encoded file adds what it was given (pad_to,
// format, base); the image's hashes stay those of the raw image and its checksum.
std::string ManifestText(const BuildManifest& manifest);

// A manifest read back from its JSON document; a key missing or a value no manifest holds (of
// the wrong type, a number out of its key's range) is a CInputError naming strShownPath and the key.
BuildManifest ManifestFromJson(const nlohmann::json& json, const std::string& strShownPath);

// Writes ManifestText through a temporary file renamed over the target, like the image; false
// when it could not be written.
bool WriteManifestFile(const std::string& strPath, const BuildManifest& manifest);

enum class ManifestFileError {
    None,
    NotJson,      // no JSON document within a manifest's limits: not a regular file, too large, not UTF-8, ...
    NotManifest,  // a JSON document without a manifest's keys: another kind of file
    BadValue,     // a manifest with a value no manifest holds
};

struct ManifestFile {
    ManifestFileError error = ManifestFileError::None;
    BuildManifest manifest;
    std::optional<CInputError> why;  // NotJson and BadValue: naming the file and, where there is one, the key
};

// A manifest file read back as strictly as a project file (a regular file only, no larger than
// any manifest is, no key twice, every number within its key's range); says what kept it from
// being one.
ManifestFile ReadManifestFile(const std::string& strPath);

// Rows named as the command line or the project names their files.
void NameRowsAsGiven(BuildManifest& manifest, const std::map<int, std::string>& givenNames);

// The given rows, named by the full path the build read, named as corva-cli names a file given
// from strFolder (the manifest's, UTF-8): relative to it where the file lies in it or below it.
// A file elsewhere, or a path that is not UTF-8, keeps its full path.
void NameRowsFromFolder(BuildManifest& manifest, const std::string& strFolder, const std::set<int>& rows);

}  // namespace corva
