#pragma once

#include <cstdint>
#include <string>

#include "core/base/Message.h"
#include "core/image/RowSniff.h"

namespace corva {

// The warning a finding gives: the row and the file by its path in English, by its name in the
// window's Chinese, and what the file looks like.
Message RowFindingMessage(int nRow, const std::string& strPath, std::uint64_t nFileLength, const RowFinding& finding);

}  // namespace corva
