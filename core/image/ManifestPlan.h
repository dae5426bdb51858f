#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "core/image/BuildPlan.h"
#include "core/image/LayoutMap.h"
#include "core/image/Manifest.h"

namespace corva {

using RowFileOpener = std::function<bool(const std::string&, CInputFile&)>;

// The build a manifest stores, taken as it stores it: every setting as written (a SYSINFO setting
// of 0 is a value like any other), each row at its offset with its size and first word, its bytes
// from rowPaths[i]. A manifest holds nothing a window carried from one build to the next, so the
// record words start as a fresh window's; the fastboot file's words are read from its file, as
// its import reads them. The manifest's rows are numbered 1, 2, ... in order, as its reader keeps them.
BuildPlan PlanOfManifest(const BuildManifest& manifest, const std::vector<std::string>& rowPaths, RecordWords& words,
                         RowFileOpener openRowFile = {});

// The map's view of a plan, with where row 1's file holds its BurnImage header copy once a build
// has found it.
LayoutMapInput MapInputOfPlan(const BuildPlan& plan);

// Where row 1's file holds the second BurnImage header copy, when the settings lay that header:
// what the map shows before a build has looked.
std::optional<std::uint64_t> BurnImageCopyOfRow1(const BuildPlan& plan);

}  // namespace corva
