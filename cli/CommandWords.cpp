#include "cli/CommandWords.h"

namespace corva::cli {

std::optional<std::vector<std::string>> CommandWords(const std::string& strCommand)
{
    std::vector<std::string> words;
    std::string strWord;
    bool bInWord = false;
    for (std::size_t i = 0; i < strCommand.size(); ++i) {
        const char c = strCommand[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (bInWord) {
                words.push_back(std::move(strWord));
                strWord.clear();
                bInWord = false;
            }
            continue;
        }
        bInWord = true;
        if (c == '\'') {
            const std::size_t nEnd = strCommand.find('\'', i + 1);
            if (nEnd == std::string::npos) {
                return std::nullopt;
            }
            strWord += strCommand.substr(i + 1, nEnd - i - 1);
            i = nEnd;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= strCommand.size()) {
                    return std::nullopt;
                }
                if (strCommand[i] == '"') {
                    break;
                }
                // Inside double quotes a backslash keeps only these, as in the shell.
                if (strCommand[i] == '\\' && i + 1 < strCommand.size() &&
                    (strCommand[i + 1] == '"' || strCommand[i + 1] == '\\')) {
                    ++i;
                }
                strWord += strCommand[i];
            }
        } else if (c == '\\' && i + 1 < strCommand.size()) {
            strWord += strCommand[++i];
        } else {
            strWord += c;
        }
    }
    if (bInWord) {
        words.push_back(std::move(strWord));
    }
    return words;
}

}  // namespace corva::cli
