#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/NumberText.h"
#include "fuzz/FuzzSupport.h"

// Any field text reads as some value; both display forms read back as the value they show.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    const std::uint32_t dwValue = corva::ParseHexText(strText);
    FUZZ_CHECK(corva::ParseHexText(corva::FormatHexText(dwValue)) == dwValue);
    FUZZ_CHECK(corva::ParseHexText(corva::FormatHexTextShifted(dwValue)) == dwValue);
    FUZZ_CHECK(corva::FormatHexText(dwValue).size() == 10);
    // Characters in front of the last eight digits never change the value.
    if (nSize >= 10) {
        FUZZ_CHECK(corva::ParseHexText("zz" + strText.substr(nSize - 8)) == dwValue);
    }
    (void)corva::ParseDecimalText(strText);
    return 0;
}
