/*
 * Moves a native handle between owners, leaving kNone behind, which Close skips.
 */
#include <utility>

#include "core/files/PlatformFile.h"

namespace corva::platform {

CFileHandle::CFileHandle(CFileHandle&& other) noexcept : m_nNative(std::exchange(other.m_nNative, kNone)) {}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept
{
    // Without this test, self-assignment would close the handle and lose it.
    if (this != &other) {
        Close();
        m_nNative = std::exchange(other.m_nNative, kNone);
    }
    return *this;
}

CFileHandle::~CFileHandle()
{
    Close();
}

}  // namespace corva::platform
