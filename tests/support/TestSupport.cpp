#include "tests/support/TestSupport.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "core/files/OsFile.h"

namespace corva::test {

CTempDir::CTempDir()
{
    static std::atomic<int> s_nCounter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("corva-test-" + std::to_string(os::CurrentProcessId()) + "-" + std::to_string(s_nCounter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

CTempDir::~CTempDir()
{
    // The error_code overloads report failure without throwing, which a destructor must not do.
    // Owner rights come back first, since a folder a test made read-only could not be emptied.
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string CTempDir::File(const std::string& strName) const
{
    return Utf8FromPath(m_path / PathFromUtf8(strName));
}

std::vector<std::uint8_t> PatternBytes(std::size_t nSize, std::uint32_t nSeed)
{
    std::vector<std::uint8_t> bytes(nSize);
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes everywhere. Bits 16 to
    // 23 are taken because the lowest bits of such a generator repeat quickly. Seed 0 starts at
    // 12345, steps to 0xD3DC167E and yields 0xDC first.
    std::uint32_t x = nSeed * 2654435761U + 12345U;
    for (auto& b : bytes) {
        x = x * 1103515245U + 12345U;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

std::string WriteFile(const std::string& strPath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(PathFromUtf8(strPath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write fixture " + strPath);
    }
    return strPath;
}

std::string MakeFile(const std::string& strPath, std::size_t nSize, std::uint32_t dwFirstWord, std::uint32_t nSeed)
{
    std::vector<std::uint8_t> bytes = PatternBytes(nSize, nSeed);
    // A file shorter than a word takes just the bytes that fit: size 2 with 0x11223344 starts 44
    // 33 on a little-endian machine.
    std::memcpy(bytes.data(), &dwFirstWord, nSize < 4 ? nSize : 4);
    return WriteFile(strPath, bytes);
}

std::vector<std::uint8_t> ReadAll(const std::string& strPath)
{
    std::ifstream in(PathFromUtf8(strPath), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(Utf8FromPath(entry.path().filename()));
    }
    return names;
}

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string strName = Utf8FromPath(entry.path().lexically_relative(folder).generic_u8string());
        if (entry.is_symlink()) {
            snapshot[strName] = "link to " + Utf8FromPath(std::filesystem::read_symlink(entry.path()));
        } else if (entry.is_directory()) {
            snapshot[strName] = "folder";
        } else {
            const std::vector<std::uint8_t> bytes = ReadAll(Utf8FromPath(entry.path()));
            snapshot[strName] = "file " + std::string(bytes.begin(), bytes.end());
        }
    }
    return snapshot;
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t nPos)
{
    std::uint32_t dwWord = 0;
    // Copying allows an unaligned nPos; the caller ensures that nPos + 4 stays within bytes.
    std::memcpy(&dwWord, bytes.data() + nPos, 4);
    return dwWord;
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t nPos, std::uint32_t dwWord)
{
    std::memcpy(bytes.data() + nPos, &dwWord, 4);
}

CFileSizeLimit::CFileSizeLimit(std::uint64_t nBytes)
{
    os::LimitFileSize(nBytes);
}

CFileSizeLimit::~CFileSizeLimit()
{
    os::LimitFileSize(std::nullopt);
}

bool CDialogHarness::Open(int nRow, const std::string& strPath)
{
    // Queued before the click, because the click itself brings up the file dialog that takes the
    // answer.
    wnd.QueueFileDialogAnswer(strPath);
    return wnd.Click(kRowOpenIds[static_cast<std::size_t>(nRow)]);
}

bool CDialogHarness::ImportFastboot(const std::string& strPath)
{
    wnd.QueueFileDialogAnswer(strPath);
    return wnd.Click(IDC_BTN_FASTBOOT);
}

void CDialogHarness::Configure(ChipPlatform platform, PackMode mode, const std::string& strAddr, const std::string& strGap)
{
    wnd.Select(IDC_COMBO_PLATFORM, static_cast<int>(platform));
    wnd.Select(IDC_COMBO_PACKMODE, static_cast<int>(mode));
    if (!strAddr.empty()) {
        wnd.Retype(IDC_EDIT_SYSINFO_ADDR, strAddr);
    }
    if (!strGap.empty()) {
        wnd.Retype(IDC_EDIT_SYSINFO_GAP, strGap);
    }
}

bool CDialogHarness::AddAndOpen(const std::string& strPath)
{
    // Read before the click: with one row present the count is 1, which is the zero-based index of
    // the row about to be added.
    const int nRow = St().FileCount();
    return wnd.Click(IDC_BTN_ADD) && Open(nRow, strPath);
}

std::vector<std::string> ChineseTexts(const std::vector<Message>& messages)
{
    std::vector<std::string> texts;
    for (const Message& message : messages) {
        texts.push_back(message.strChinese);
    }
    return texts;
}

}  // namespace corva::test
