#pragma once

#include <QIcon>

namespace corva {

// The application icon (resource 128) with its 16, 32 and 48 px images.
QIcon AppIcon();

}  // namespace corva
