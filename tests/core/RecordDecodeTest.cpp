#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Texts.h"
#include "core/image/RecordDecode.h"

namespace corva {
namespace {

// Images too short for the platform's records: each record that does not fit is reported as a
// failed check and never read (the buffer is exactly as long as the image, so a read past it
// shows under the sanitizers).
TEST(RecordDecode, RecordsOutsideTheImageFailWithoutBeingRead)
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
                return !check.bPassed && check.kind == CheckKind::InImage;
            });
            EXPECT_TRUE(bOutsideReported);
            for (const InspectRecord& record : result.records) {
                EXPECT_LE(record.nOffset + record.nLength, result.nFileLength) << record.strName;
            }
        }
    }
}

// An R200 image whose header is in view records its length; a file cut short or grown fails that
// check. Where row 1 covers the header, its bytes do not agree with themselves and nothing is checked.
TEST(RecordDecode, R200HeaderInViewChecksTheFileLength)
{
    constexpr std::uint32_t kImageLength = 0x3E058;
    struct Case {
        const char* pszName;
        std::int64_t nLengthChange;
        std::uint32_t dwMagic;
        std::uint32_t dwLastSize;  // of row 2, which starts at 0x200
        std::optional<std::string> expectedDetail;  // nothing: no length check
        std::uint32_t nSysInfoAddr = 0;
    };
    const Case kCases[] = {
        {"whole image", 0, kUpdfMagic, kImageLength - 0x200, ""},
        {"cut by one byte", -1, kUpdfMagic, kImageLength - 0x200, "the file has 0x3e057 bytes, the header records 0x3e058"},
        {"cut to the header", 120 - static_cast<std::int64_t>(kImageLength), kUpdfMagic, kImageLength - 0x200,
         "the file has 0x78 bytes, the header records 0x3e058"},
        {"grown by one byte", 1, kUpdfMagic, kImageLength - 0x200, "the file has 0x3e059 bytes, the header records 0x3e058"},
        {"row 1's bytes, not a header", -1, 0x12345678, kImageLength - 0x200, std::nullopt},
        {"table disagrees with the length", -1, kUpdfMagic, 0x100, std::nullopt},
        {"a SYSINFO record over the header", -1, kUpdfMagic, kImageLength - 0x200, std::nullopt, 0x8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(kImageLength + c.nLengthChange), 0xFF);
        const std::uint32_t adwHeader[] = {c.dwMagic, 2, kImageLength, 0, 0, 0, 0x11, 0, 0x200, 0x22, 0x200, c.dwLastSize};
        std::memcpy(image.data(), adwHeader, sizeof adwHeader);
        const InspectResult result = InspectImage(CMemoryByteSource(image), {ChipPlatform::R200, PackMode::Normal, c.nSysInfoAddr, 0});
        const auto it = std::find_if(result.checks.begin(), result.checks.end(),
                                     [](const InspectCheck& check) { return check.kind == CheckKind::Length; });
        if (!c.expectedDetail) {
            EXPECT_EQ(it, result.checks.end());
            continue;
        }
        ASSERT_NE(it, result.checks.end());
        EXPECT_EQ(it->subject, RecordPart{RecordKind::ImageHeader});
        EXPECT_EQ(it->strSubject, texts::kInspectImageHeader);
        EXPECT_EQ(it->bPassed, c.expectedDetail->empty());
        EXPECT_EQ(it->strDetail, *c.expectedDetail);
    }
}

}  // namespace
}  // namespace corva
