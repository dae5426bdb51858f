#include "core/dialog/MergeState.h"

#include <cstring>

namespace corva {

MergeState::MergeState()
{
    m_sysInfo.abFill.fill(0xFF);
}

void MergeState::InitForDialog()
{
    m_hdr.dwMagic = kUpdfMagic;
    m_hdr.nFileCount = 1;
    auto* pAfterCount = reinterpret_cast<unsigned char*>(&m_hdr) + 8;
    std::memset(pAfterCount, 0, sizeof(ImageHeader) - 8);
    m_nLabelId = kRowLabelIds;
    m_nOffsetId = kRowOffsetIds;
    m_nSizeId = kRowSizeIds;
    m_nPathId = kRowPathIds;
    m_nOpenId = kRowOpenIds;
    m_nAlign = 8;
    m_nSysInfoAddr = 0;
    m_nSysInfoGap = 0;
}

}  // namespace corva
