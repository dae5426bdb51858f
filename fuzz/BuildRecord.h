#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/HeadlessWindow.h"
#include "core/image/Manifest.h"

namespace corva::fuzz {

// The manifest of a build that wrote image, against the image and the row files as they are:
// each row's place and the hashes of its file's bytes, each record's place and stored CRC, the
// image's length, SHA-256, CRC-32 and byte sum, all recomputed here without the render's streams.
void CheckManifest(const CCorvaLogic& logic, const BuildManifest& manifest, const std::vector<std::uint8_t>& image);

// The comparison verify makes: the window read back as a project, replayed on a fresh window up to
// the output button and rendered beside image, must find it identical.
void CheckVerifiesIdentical(const CCorvaLogic& logic, const CHeadlessWindow& wnd, const std::string& strTarget,
                            const std::vector<std::uint8_t>& image);

// The plan a fresh replay of the window's choices gives at the output button equals the plan read
// from that build's manifest, and each renders exactly image.
void CheckPlanOfManifest(const CCorvaLogic& logic, const CHeadlessWindow& wnd, const std::string& strTarget,
                         const BuildManifest& manifest, const std::vector<std::uint8_t>& image);

}  // namespace corva::fuzz
