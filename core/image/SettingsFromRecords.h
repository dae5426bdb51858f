#pragma once

#include <optional>

#include "core/files/ByteSource.h"
#include "core/image/Platform.h"

namespace corva {

// The settings an image was built with, as far as its own records tell: the platform, mode and
// SYSINFO places under which every check inspect makes passes, preferring the ones that check
// the most. Where two candidates check equally (a mode the records do not tell apart), the one
// closest to preferred wins. Nothing when no candidate finds a record that checks out.
std::optional<RecordSettings> SettingsFromRecords(const IByteSource& image, const RecordSettings& preferred);

}  // namespace corva
