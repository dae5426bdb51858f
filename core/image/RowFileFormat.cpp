#include "core/image/RowFileFormat.h"

#include <array>
#include <utility>

#include "core/files/FileIo.h"

namespace corva {

RowFileFormat RowFileFormatOfName(const std::string& strPath)
{
    static constexpr std::array<std::pair<const char*, RowFileFormat>, 10> kExtensions = {{
        {".hex", RowFileFormat::IntelHex},
        {".ihex", RowFileFormat::IntelHex},
        {".srec", RowFileFormat::SRecord},
        {".s19", RowFileFormat::SRecord},
        {".s28", RowFileFormat::SRecord},
        {".s37", RowFileFormat::SRecord},
        {".mot", RowFileFormat::SRecord},
        {".elf", RowFileFormat::Elf},
        {".axf", RowFileFormat::Elf},
        {".out", RowFileFormat::Elf},
    }};
    std::string strExtension = Utf8FromPath(PathFromUtf8(strPath).extension());
    for (char& c : strExtension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const auto& [pszExtension, format] : kExtensions) {
        if (strExtension == pszExtension) {
            return format;
        }
    }
    return RowFileFormat::Raw;
}

}  // namespace corva
