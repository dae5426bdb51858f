#include "core/CorvaLogic.h"

namespace corva {

// The output build is added with the image writer.
void CCorvaLogic::OnOutput() {}

}  // namespace corva
