#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "core/image/Manifest.h"

namespace corva::cli {

// The manifest and the build's --json report share these objects, so a reader takes either.
nlohmann::ordered_json ManifestRowsJson(const BuildManifest& manifest);
nlohmann::ordered_json ManifestRecordsJson(const BuildManifest& manifest);
nlohmann::ordered_json ManifestImageJson(const BuildManifest& manifest);

// The whole manifest: no time stamps and no absolute paths but those given, so the same inputs
// give the same bytes on every system.
std::string ManifestText(const BuildManifest& manifest);

// The JSON of the manifest file the option (--manifest) names, roughly checked for a manifest's
// shape; a file that is missing or not one is a usage error.
nlohmann::ordered_json LoadManifestJson(const std::string& strPath);

// A manifest read back; a value of the wrong type is a nlohmann::json exception.
BuildManifest ManifestFromJson(const nlohmann::ordered_json& json);

// Rows named as the command line or the project names their files.
void NameRowsAsGiven(BuildManifest& manifest, const std::map<int, std::string>& givenNames);

}  // namespace corva::cli
