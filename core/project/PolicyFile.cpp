#include "core/project/PolicyFile.h"

#include <charconv>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/base/InputError.h"
#include "core/base/ShownText.h"
#include "core/base/SizeText.h"
#include "core/base/Texts.h"
#include "core/project/JsonFile.h"

namespace corva {

namespace {

using Json = nlohmann::json;

// A policy is a few lines a team writes; a file far larger is another kind of file.
constexpr JsonFileKind kPolicyJson = {std::size_t{256} << 10, &texts::kErrPolicyUnreadable, &texts::kErrPolicyTooLarge,
                                      &texts::kErrPolicyTooDeep,  &texts::kErrPolicyEncoding, &texts::kErrPolicyNotUtf8,
                                      &texts::kErrPolicyHugeNumber};

// "5%", "12.5%": a share of a size.
std::optional<double> PercentOfText(std::string_view str)
{
    if (str.size() < 2 || str.back() != '%') {
        return std::nullopt;
    }
    str.remove_suffix(1);
    if (str.find_first_not_of("0123456789.") != std::string_view::npos || str.front() == '.') {
        return std::nullopt;
    }
    double dValue = 0;
    const auto [pEnd, ec] = std::from_chars(str.data(), str.data() + str.size(), dValue);
    if (ec != std::errc() || pEnd != str.data() + str.size()) {
        return std::nullopt;
    }
    return dValue;
}

class CPolicyReader {
public:
    explicit CPolicyReader(std::string strShownPath) : m_strShownPath(std::move(strShownPath)) {}

    Policy Read(const Json& root) const
    {
        if (!root.is_object()) {
            throw CInputError(texts::kErrPolicyNotObject, {m_strShownPath});
        }
        Policy policy;
        for (const auto& [strKey, value] : root.items()) {
            if (strKey == "flash_size") {
                policy.flashSize = Size(strKey, value);
            } else if (strKey == "erase_block") {
                policy.eraseBlock = Size(strKey, value);
                if (*policy.eraseBlock == 0) {
                    throw Bad(strKey, texts::kPolicyTakesSize);
                }
            } else if (strKey == "rows") {
                policy.rows = Rows(value);
            } else if (strKey == "forbid") {
                ReadForbid(value, policy);
            } else if (strKey == "settings_fixed") {
                policy.fixed = Fixed(value);
            } else {
                throw CInputError(texts::kErrPolicyUnknownKey, {m_strShownPath, ShownText(strKey)});
            }
        }
        return policy;
    }

private:
    CInputError Bad(const std::string& strKey, const texts::InputErrorText& takes) const
    {
        return CInputError(texts::kErrPolicyBadValue, {m_strShownPath + ": " + strKey, takes});
    }

    std::uint64_t Size(const std::string& strKey, const Json& value) const
    {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= (std::uint64_t{1} << 32)) {
            return value.get<std::uint64_t>();
        }
        if (value.is_string()) {
            if (const std::optional<std::uint64_t> size = SizeOfText(value.get_ref<const std::string&>())) {
                return *size;
            }
        }
        throw Bad(strKey, texts::kPolicyTakesSize);
    }

    GrowthLimit Growth(const std::string& strKey, const Json& value) const
    {
        if (value.is_string()) {
            const std::string& strText = value.get_ref<const std::string&>();
            if (const std::optional<double> percent = PercentOfText(strText)) {
                return {0, percent, strText};
            }
        }
        try {
            const std::uint64_t nBytes = Size(strKey, value);
            return {nBytes, std::nullopt, value.is_string() ? value.get<std::string>() : value.dump()};
        } catch (const CInputError&) {
            throw Bad(strKey, texts::kPolicyTakesGrowth);
        }
    }

    bool Bool(const std::string& strKey, const Json& value) const
    {
        if (!value.is_boolean()) {
            throw Bad(strKey, texts::kPolicyTakesBool);
        }
        return value.get<bool>();
    }

    std::vector<PolicyRow> Rows(const Json& value) const
    {
        if (!value.is_array()) {
            throw Bad("rows", texts::kPolicyTakesArray);
        }
        std::vector<PolicyRow> rows;
        for (std::size_t i = 0; i < value.size(); ++i) {
            rows.push_back(Row("rows[" + std::to_string(i) + "]", value[i]));
        }
        return rows;
    }

    PolicyRow Row(const std::string& strRow, const Json& value) const
    {
        if (!value.is_object()) {
            throw Bad(strRow, texts::kPolicyTakesObject);
        }
        PolicyRow row;
        row.strKey = strRow;
        for (const auto& [strKey, field] : value.items()) {
            const std::string strWhere = strRow + "." + strKey;
            if (strKey == "row") {
                if (!field.is_number_unsigned() || field.get<std::uint64_t>() < 1 || field.get<std::uint64_t>() > 8) {
                    throw Bad(strWhere, texts::kPolicyTakesRow);
                }
                row.nRow = field.get<int>();
            } else if (strKey == "file") {
                if (!field.is_string() || field.get_ref<const std::string&>().empty()) {
                    throw Bad(strWhere, texts::kPolicyTakesText);
                }
                row.file = field.get<std::string>();
            } else if (strKey == "max_size") {
                row.maxSize = Size(strWhere, field);
            } else if (strKey == "max_growth") {
                row.maxGrowth = Growth(strWhere, field);
            } else if (strKey == "required") {
                row.bRequired = Bool(strWhere, field);
            } else if (strKey == "forbidden") {
                row.bForbidden = Bool(strWhere, field);
            } else {
                throw CInputError(texts::kErrPolicyUnknownKey, {m_strShownPath, ShownText(strWhere)});
            }
        }
        if (row.nRow.has_value() == row.file.has_value()) {
            throw Bad(strRow, texts::kPolicyTakesRowOrFile);
        }
        return row;
    }

    void ReadForbid(const Json& value, Policy& policy) const
    {
        if (!value.is_array()) {
            throw Bad("forbid", texts::kPolicyTakesArray);
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& item = value[i];
            const std::string strText = item.is_string() ? item.get<std::string>() : std::string();
            if (strText == "overlap") {
                policy.bForbidOverlap = true;
            } else if (strText == "record_over_row") {
                policy.bForbidRecordOverRow = true;
            } else if (strText == "warning") {
                policy.bForbidWarning = true;
            } else {
                throw Bad("forbid[" + std::to_string(i) + "]", texts::kPolicyTakesForbid);
            }
        }
    }

    FixedSettings Fixed(const Json& value) const
    {
        if (value.is_boolean()) {
            const bool b = value.get<bool>();
            return {b, b, b, b};
        }
        if (!value.is_array()) {
            throw Bad("settings_fixed", texts::kPolicyTakesSettings);
        }
        FixedSettings fixed;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& item = value[i];
            const std::string strText = item.is_string() ? item.get<std::string>() : std::string();
            if (strText == "platform") {
                fixed.bPlatform = true;
            } else if (strText == "mode") {
                fixed.bMode = true;
            } else if (strText == "alignment") {
                fixed.bAlignment = true;
            } else if (strText == "sysinfo") {
                fixed.bSysInfo = true;
            } else {
                throw Bad("settings_fixed[" + std::to_string(i) + "]", texts::kPolicyTakesSettings);
            }
        }
        return fixed;
    }

    std::string m_strShownPath;
};

}  // namespace

Policy ReadPolicyFile(const std::string& strPath)
{
    return CPolicyReader(ShownText(strPath)).Read(ReadJsonFile(strPath, kPolicyJson));
}

}  // namespace corva
