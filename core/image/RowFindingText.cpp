#include "core/image/RowFindingText.h"

#include "core/base/MessageTexts.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"

namespace corva {

namespace {

const MessageFormat& FormatOf(RowLook look)
{
    switch (look) {
    case RowLook::R200Header:
        return texts::kRowLooksR200Header;
    case RowLook::R200SysInfo:
        return texts::kRowLooksR200SysInfo;
    case RowLook::R220Loader:
        return texts::kRowLooksR220Loader;
    case RowLook::R260SysInfo:
        return texts::kRowLooksR260SysInfo;
    case RowLook::R260Checksum:
        return texts::kRowLooksR260Checksum;
    case RowLook::IntelHex:
        return texts::kRowIsIntelHex;
    case RowLook::SRecord:
        return texts::kRowIsSRecord;
    case RowLook::Elf:
        return texts::kRowIsElf;
    case RowLook::AllFF:
        return texts::kRowAllFF;
    case RowLook::AllZero:
        return texts::kRowAllZero;
    case RowLook::TooShort:
        break;
    }
    return texts::kRowTooShort;
}

// The two numbers after the row and the file, as the finding's text names them.
std::pair<unsigned long long, unsigned long long> NumbersOf(const RowFinding& finding, std::uint64_t nFileLength)
{
    switch (finding.look) {
    case RowLook::AllFF:
    case RowLook::AllZero:
        return {nFileLength, 0};
    case RowLook::TooShort:
        return {nFileLength, finding.nFirst};
    default:
        return {finding.nFirst, finding.nSecond};
    }
}

}  // namespace

Message RowFindingMessage(int nRow, const std::string& strPath, std::uint64_t nFileLength, const RowFinding& finding)
{
    const MessageFormat& format = FormatOf(finding.look);
    const auto [nA, nB] = NumbersOf(finding, nFileLength);
    return MessageOf(format, FormatText(format.pszEnglish, nRow, ShownText(strPath).c_str(), nA, nB),
                     FormatText(format.pszChinese, nRow, ShownText(FileNameOf(strPath)).c_str(), nA, nB));
}

}  // namespace corva
