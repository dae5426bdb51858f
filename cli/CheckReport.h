#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/project/PolicyCheck.h"

namespace corva::cli {

// What check was given, as its reports name it.
struct CheckInputs {
    std::string strImage;
    std::string strPolicy;
    std::optional<std::string> baseline;
};

// The rules as lines on standard output, then how many failed.
std::string CheckText(const std::vector<PolicyOutcome>& outcomes);
// One document with every rule; ok when all hold.
nlohmann::ordered_json CheckJson(const CheckInputs& inputs, const std::vector<PolicyOutcome>& outcomes);
// One test case per rule, a failure element for each that fails, as CI systems read JUnit XML.
std::string CheckJunit(const CheckInputs& inputs, const std::vector<PolicyOutcome>& outcomes);
// A table a pull request can carry.
std::string CheckMarkdown(const CheckInputs& inputs, const std::vector<PolicyOutcome>& outcomes);

}  // namespace corva::cli
