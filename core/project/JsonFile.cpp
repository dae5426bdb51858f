#include "core/project/JsonFile.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"

namespace corva {

namespace {

using Json = nlohmann::json;

// The root object (0), a list in it (1), an item of the list (2), its values (3), and one more
// level so that a value of the wrong kind is still named by its key: as deep as a project or a
// manifest goes.
constexpr int kMaxDepth = 4;
// A file is read in pieces: projects and manifests are a few KiB.
constexpr std::size_t kReadBytes = std::size_t{64} << 10;

// nlohmann's message without its "[json.exception...] " tag: "parse error at line L, column C: ...".
std::string ParseErrorText(const Json::exception& error)
{
    const std::string_view strWhat = error.what();
    const std::size_t nTagEnd = strWhat.find("] ");
    return std::string(nTagEnd == std::string_view::npos ? strWhat : strWhat.substr(nTagEnd + 2));
}

struct TextPosition {
    std::size_t nLine;
    std::size_t nColumn;
};

// The line and column of byte nAt, both from 1. Columns count characters, as editors do: every
// byte that does not continue one.
TextPosition PositionOf(std::string_view strText, std::size_t nAt)
{
    nAt = std::min(nAt, strText.size());
    const std::size_t nLineStart = nAt == 0 ? 0 : strText.rfind('\n', nAt - 1) + 1;  // npos + 1 is 0
    const std::string_view strBefore = strText.substr(nLineStart, nAt - nLineStart);
    const auto nLine = 1 + std::count(strText.begin(), strText.begin() + static_cast<std::ptrdiff_t>(nLineStart), '\n');
    const auto nColumn = 1 + std::count_if(strBefore.begin(), strBefore.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return {static_cast<std::size_t>(nLine), static_cast<std::size_t>(nColumn)};
}

bool IsJsonBoundary(char c)
{
    return std::string_view(" \t\r\n{}[]:,").find(c) != std::string_view::npos;
}

// The text the parser stopped at. Its lexer keeps what it read since the last string or number
// began: '"a": tru' stands for "tru", '"a": }' for "}".
std::string_view FoundText(std::string_view strToken)
{
    if (strToken.starts_with('"')) {
        for (std::size_t i = 1; i < strToken.size(); ++i) {
            if (strToken[i] == '\\') {
                ++i;
            } else if (strToken[i] == '"') {
                // A whole string is what the parser found; anything after it was read later.
                if (i + 1 < strToken.size()) {
                    strToken.remove_prefix(i + 1);
                }
                break;
            }
        }
    }
    while (strToken.size() > 1 && std::isspace(static_cast<unsigned char>(strToken.back()))) {
        strToken.remove_suffix(1);
    }
    for (std::size_t i = strToken.size(); i-- > 1;) {
        if (!IsJsonBoundary(strToken[i]) && IsJsonBoundary(strToken[i - 1])) {
            return strToken.substr(i);
        }
    }
    return strToken.empty() || !IsJsonBoundary(strToken.front()) ? strToken : strToken.substr(strToken.size() - 1);
}

// Builds the document as nlohmann's own parser does, and refuses on the way, by key, what no
// project or manifest holds: a key twice in one object (the library would keep the last one
// silently), nesting deeper than theirs, and a number beyond any double (which the library
// reports without its key). Every error is a CInputError; no library exception leaves the parse.
class CStrictSax {
public:
    CStrictSax(std::string_view strText, const std::string& strShownPath, const JsonFileKind& kind, Json& root)
        : m_strText(strText), m_strShownPath(strShownPath), m_kind(kind), m_root(root)
    {
    }

    bool null() { return Add(nullptr); }
    bool boolean(bool bValue) { return Add(bValue); }
    bool number_integer(Json::number_integer_t nValue) { return Add(nValue); }
    bool number_unsigned(Json::number_unsigned_t nValue) { return Add(nValue); }
    bool number_float(Json::number_float_t dValue, const Json::string_t&) { return Add(dValue); }
    bool string(Json::string_t& strValue) { return Add(std::move(strValue)); }
    bool binary(Json::binary_t& value) { return Add(std::move(value)); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& strKey)
    {
        CheckDepth();
        Frame& frame = m_stack.back();
        frame.strKey = strKey;
        if (frame.pValue->contains(strKey)) {
            throw CInputError(texts::kErrJsonDuplicateKey, {m_strShownPath, Where()});
        }
        frame.pSlot = &(*frame.pValue)[strKey];
        return true;
    }

    bool parse_error(std::size_t nPosition, const std::string& strLastToken, const Json::exception& error)
    {
        // The parser's one range error: a number too large for a double, which is no 32-bit number.
        if (dynamic_cast<const Json::out_of_range*>(&error)) {
            const std::string strWhere = Where();
            throw CInputError(*m_kind.pHugeNumber,
                              {strWhere.empty() ? m_strShownPath : m_strShownPath + ": " + strWhere, ShownText(strLastToken)});
        }
        // The parser counts the byte it stopped at, and one more for the end of the text.
        const TextPosition at = PositionOf(m_strText, nPosition == 0 ? 0 : nPosition - 1);
        throw CInputError(nPosition > m_strText.size() ? texts::kErrJsonEndsEarly : texts::kErrJsonInvalid,
                          {m_strShownPath, ShownText(ParseErrorText(error)), std::to_string(at.nLine),
                           std::to_string(at.nColumn), ShownText(FoundText(strLastToken))});
    }

private:
    struct Frame {
        Json* pValue;
        std::string strKey;      // an object's latest key
        Json* pSlot = nullptr;   // where that key's value goes
    };

    void CheckDepth() const
    {
        // Stops at the first value nested deeper than allowed, before the rest is parsed.
        if (m_stack.size() > static_cast<std::size_t>(kMaxDepth)) {
            throw CInputError(*m_kind.pTooDeep, {m_strShownPath});
        }
    }

    template <typename T>
    bool Add(T&& value)
    {
        Place(std::forward<T>(value));
        return true;
    }

    Json* Place(Json value)
    {
        CheckDepth();
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Frame& frame = m_stack.back();
        if (frame.pValue->is_array()) {
            frame.pValue->push_back(std::move(value));
            return &frame.pValue->back();
        }
        *frame.pSlot = std::move(value);
        return frame.pSlot;
    }

    bool Open(Json container)
    {
        Json* pContainer = Place(std::move(container));
        m_stack.push_back({pContainer, {}});
        return true;
    }

    bool Close()
    {
        m_stack.pop_back();
        return true;
    }

    // The key of the value being read, as the reader names it: "rows[2].offset".
    std::string Where() const
    {
        std::string strWhere;
        for (std::size_t i = 0; i < m_stack.size(); ++i) {
            const Frame& frame = m_stack[i];
            if (frame.pValue->is_array()) {
                // An inner frame's element is its last one; the innermost one's is still to come.
                const std::size_t nIndex = frame.pValue->size() - (i + 1 < m_stack.size() ? 1 : 0);
                // Appended piece by piece: GCC 12 at -O3 warns falsely on "[" + std::string.
                strWhere.append("[").append(std::to_string(nIndex)).append("]");
            } else {
                strWhere.append(strWhere.empty() ? "" : ".").append(ShownText(frame.strKey));
            }
        }
        return strWhere;
    }

    std::string_view m_strText;
    const std::string& m_strShownPath;
    const JsonFileKind& m_kind;
    Json& m_root;
    std::vector<Frame> m_stack;
};

struct ByteOrderMark {
    std::string_view bytes;
    const texts::InputErrorText* pEncoding;
};

// The longer marks first: UTF-32 little-endian begins as UTF-16 little-endian does. A UTF-8
// mark is fine; the parser skips it.
constexpr ByteOrderMark kForeignMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), &texts::kEncodingUtf32Le},
    {std::string_view("\0\0\xFE\xFF", 4), &texts::kEncodingUtf32Be},
    {std::string_view("\xFF\xFE", 2), &texts::kEncodingUtf16Le},
    {std::string_view("\xFE\xFF", 2), &texts::kEncodingUtf16Be},
};

// The files are UTF-8. One saved as UTF-16 or in a legacy code page is told so, with the first
// byte that is not UTF-8 escaped, instead of a parse error that quotes the raw byte.
void CheckEncoding(std::string_view strText, const std::string& strShownPath, const JsonFileKind& kind)
{
    for (const ByteOrderMark& mark : kForeignMarks) {
        if (strText.starts_with(mark.bytes)) {
            throw CInputError(*kind.pEncoding, {strShownPath, *mark.pEncoding});
        }
    }
    // A NUL byte is UTF-8 but never JSON text; it is how UTF-16 without a mark shows.
    const std::size_t nBad = std::min(FirstNonUtf8Byte(strText), strText.find('\0'));
    if (nBad == std::string_view::npos) {
        return;
    }
    const TextPosition at = PositionOf(strText, nBad);
    throw CInputError(*kind.pNotUtf8,
                      {strShownPath, FormatText("%02x", static_cast<unsigned>(static_cast<unsigned char>(strText[nBad]))),
                       std::to_string(at.nLine), std::to_string(at.nColumn)});
}


}  // namespace

Json ReadJsonFile(const std::string& strPath, const JsonFileKind& kind)
{
    const std::string strShownPath = ShownText(strPath);
    CInputFile file;
    if (!file.Open(strPath)) {
        throw CInputError(*kind.pUnreadable, {strShownPath});
    }
    // Read from the one open file, no further than the limit, so a huge or growing file is
    // refused without being read whole.
    std::string strText;
    bool bFailed = false;
    while (!bFailed && strText.size() <= kind.nMaxBytes) {
        const std::size_t nHave = strText.size();
        const std::size_t nWant = std::min(kReadBytes, kind.nMaxBytes + 1 - nHave);
        strText.resize(nHave + nWant);
        strText.resize(nHave + file.ReadAt(nHave, strText.data() + nHave, nWant, &bFailed));
        if (strText.size() < nHave + nWant) {
            break;
        }
    }
    if (bFailed) {
        throw CInputError(*kind.pUnreadable, {strShownPath});
    }
    if (strText.size() > kind.nMaxBytes) {
        throw CInputError(*kind.pTooLarge, {strShownPath, std::to_string(kind.nMaxBytes / 1024)});
    }
    CheckEncoding(strText, strShownPath, kind);
    Json root;
    CStrictSax sax(strText, strShownPath, kind, root);
    Json::sax_parse(strText, &sax);
    return root;
}

}  // namespace corva
