#pragma once

#include <string>

#include "core/image/Manifest.h"

namespace corva::fuzz {

// Row nRow of the image at strImage, built with manifest, replaced by strNewFile: the replace
// gives exactly the bytes of a fresh build of the manifest's rows with the new file in that row
// (every row at its offset, or with bRelayout the rows after it where the window puts them), or
// stops having written nothing. With bOwnFilesAtHand the replace may take a row from its own file.
void CheckReplaceGivesFreshBuild(const BuildManifest& manifest, const std::string& strImage, int nRow,
                                 const std::string& strNewFile, bool bRelayout, bool bOwnFilesAtHand);

}  // namespace corva::fuzz
