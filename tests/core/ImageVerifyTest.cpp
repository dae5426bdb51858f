#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ImageVerify.h"
#include "core/Texts.h"

namespace corva {
namespace {

// Images too short for the platform's records: each record that does not fit is reported as a
// failed check and never read (the buffer is exactly as long as the image, so a read past it
// shows under the sanitizers).
TEST(ImageInspect, RecordsOutsideTheImageFailWithoutBeingRead)
{
    struct Case {
        InspectSettings settings;
        std::vector<std::size_t> lengths;
    };
    const Case kCases[] = {
        {{ChipPlatform::R200, PackMode::Normal, 0, 0}, {0, 1, 100, 0x3C000 + 87, 0x3E000 + 87}},
        {{ChipPlatform::R200, PackMode::Normal, 0x1000, 0}, {0x1000 + 88, 0x21000 + 87}},
        {{ChipPlatform::R220, PackMode::Normal, 0, 0}, {0, 63, 64, 4096 + 63}},
        {{ChipPlatform::R260, PackMode::Normal, 0x1000, 0x1000}, {0, 3, 4, 0x1000 + 131, 0x2000 + 131}},
        {{ChipPlatform::R260, PackMode::CpuOnly, 0xFFFFFF80, 0x100}, {0x100}},
    };
    for (const Case& c : kCases) {
        for (std::size_t nLength : c.lengths) {
            SCOPED_TRACE(::testing::Message() << "platform " << static_cast<int>(c.settings.platform) << " length " << nLength);
            const auto bytes = std::make_unique<std::uint8_t[]>(nLength);
            std::fill_n(bytes.get(), nLength, 0xFF);
            const InspectResult result = InspectImage(CMemoryByteSource({bytes.get(), nLength}), c.settings);

            EXPECT_FALSE(result.AllPassed());
            const bool bOutsideReported = std::any_of(result.checks.begin(), result.checks.end(), [](const InspectCheck& check) {
                return !check.bPassed && check.strName == texts::kInspectCheckInImage;
            });
            EXPECT_TRUE(bOutsideReported);
            for (const InspectRecord& record : result.records) {
                EXPECT_LE(record.nOffset + record.nLength, result.nFileLength) << record.strName;
            }
        }
    }
}

}  // namespace
}  // namespace corva
