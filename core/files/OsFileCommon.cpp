#include <utility>

#include "core/files/OsFile.h"

namespace corva::os {

CFileHandle::CFileHandle(CFileHandle&& other) noexcept : m_nNative(std::exchange(other.m_nNative, kNone)) {}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept
{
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

}  // namespace corva::os
