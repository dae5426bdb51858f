#include "core/files/ScratchFile.h"

#include <random>
#include <system_error>

#include "core/base/NumberText.h"

namespace corva {

CScratchFile::~CScratchFile()
{
    Remove();
}

bool CScratchFile::Create()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || !m_folder.Open(base)) {
        return false;
    }
    std::random_device random;
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::filesystem::path name = FormatText("corva-row-%08x%08x.tmp", random(), random());
        const os::ECreateResult result = os::CreateNewFile(m_folder, name, m_file);
        if (result == os::ECreateResult::kCreated) {
            m_name = name;
            m_guard.Protect(m_folder, m_name);
            return true;
        }
        if (result == os::ECreateResult::kFailed) {
            return false;
        }
    }
    return false;
}

bool CScratchFile::WriteAt(std::uint64_t nPos, const void* pData, std::size_t nCount)
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    while (nCount > 0) {
        const std::ptrdiff_t n = os::WriteAt(m_file, nPos, pBytes, nCount);
        if (n <= 0) {
            return false;
        }
        nPos += static_cast<std::uint64_t>(n);
        pBytes += n;
        nCount -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CScratchFile::HandOver(CInputFile& file)
{
    if (!m_file.Close()) {
        return false;
    }
    const bool bOpen = file.Open(Utf8FromPath(m_folder.Path() / m_name));
    Remove();
    return bOpen;
}

void CScratchFile::Remove()
{
    if (!m_name.empty()) {
        m_file.Close();
        os::RemoveFile(m_folder, m_name);
        m_guard.Release();
        m_name.clear();
    }
}

}  // namespace corva
