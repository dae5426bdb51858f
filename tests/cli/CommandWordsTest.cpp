#include <gtest/gtest.h>

#include "cli/CommandWords.h"

namespace corva::cli {
namespace {

TEST(CommandWords, SplitsAsTheShellDoesWithoutExpandingAnything)
{
    using Words = std::vector<std::string>;
    const std::vector<std::pair<std::string, std::optional<Words>>> kCases = {
        {"signer --slot 2", Words{"signer", "--slot", "2"}},
        {"  signer\t--slot  ", Words{"signer", "--slot"}},
        {"'/opt/hsm tool/sign' \"key 1\"", Words{"/opt/hsm tool/sign", "key 1"}},
        {"a\\ b \"say \\\"hi\\\" \\n\"", Words{"a b", "say \"hi\" \\n"}},
        {"x'y'\"z\"", Words{"xyz"}},
        {"$HOME *.key; rm -rf / | cat", Words{"$HOME", "*.key;", "rm", "-rf", "/", "|", "cat"}},
        {"''", Words{""}},
        {"", Words{}},
        {"'open", std::nullopt},
        {"\"open", std::nullopt},
    };
    for (const auto& [strCommand, expected] : kCases) {
        EXPECT_EQ(CommandWords(strCommand), expected) << strCommand;
    }
}

}  // namespace
}  // namespace corva::cli
