#include "core/project/ReadbackFields.h"

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

std::string Trimmed(const std::string& str)
{
    const std::size_t nBegin = str.find_first_not_of(" \t");
    return nBegin == std::string::npos ? std::string() : str.substr(nBegin, str.find_last_not_of(" \t") + 1 - nBegin);
}

std::uint64_t FieldNumber(const char* pszField, const std::string& strText)
{
    return ParseNumber32(pszField, Trimmed(strText));
}

}  // namespace

ReadbackFieldsResult ParseReadbackFields(const ReadbackFields& fields)
{
    ReadbackFieldsResult result;
    ReadbackOptions options;
    options.bTailAny = fields.bTailAny;
    const char* pszField = texts::kCheckReadbackBaseLabel;
    std::string strText = fields.strBase;
    try {
        if (!Trimmed(fields.strBase).empty()) {
            options.nBase = FieldNumber(pszField, fields.strBase);
        }
        pszField = texts::kCheckReadbackIgnoreLabel;
        for (std::size_t nFrom = 0; nFrom <= fields.strIgnored.size();) {
            const std::size_t nComma = std::min(fields.strIgnored.find(',', nFrom), fields.strIgnored.size());
            strText = Trimmed(fields.strIgnored.substr(nFrom, nComma - nFrom));
            nFrom = nComma + 1;
            if (strText.empty()) {
                continue;
            }
            const std::size_t nPlus = strText.find('+');
            const std::uint64_t nStart = FieldNumber(pszField, strText.substr(0, nPlus));
            const std::uint64_t nLength = nPlus == std::string::npos ? 0 : FieldNumber(pszField, strText.substr(nPlus + 1));
            if (nLength == 0) {
                throw CInputError(texts::kErrBadNumber, {pszField, ShownText(strText)});
            }
            options.ignored.push_back({nStart, nStart + nLength});
        }
    } catch (const CInputError&) {
        result.strError = FormatText(texts::kFmtCheckReadbackBadField, pszField, ShownText(strText).c_str());
        return result;
    }
    result.options = options;
    return result;
}

}  // namespace corva
