#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project/PolicyCheck.h"

namespace corva {
namespace {

CheckedImage ImageWithRow3(std::uint32_t dwSize)
{
    CheckedImage image;
    image.layout.settings.platform = ChipPlatform::R220;
    image.layout.rows = {{{0, 0x0, 0x1000}, "fw/a.bin", nullptr}, {{0, 0x1000, 0x100}, "fw/b.bin", nullptr},
                         {{0, 0x2000, dwSize}, "fw/anim.bin", nullptr}};
    image.nFileLength = 0x2000 + dwSize;
    return image;
}

BuildManifest BaselineWithRow3(std::uint32_t dwSize)
{
    BuildManifest baseline;
    baseline.settings.platform = ChipPlatform::R220;
    baseline.rows = {{1, "a.bin", {0, 0x0, 0x1000}, "", 0}, {2, "b.bin", {0, 0x1000, 0x100}, "", 0},
                     {3, "anim.bin", {0, 0x2000, dwSize}, "", 0}};
    return baseline;
}

// A growth limit at its edge: a share of the baseline rounds down to whole bytes, and a growth of
// exactly the limit holds; the row is found by number or by its file name without the folder.
TEST(PolicyCheck, GrowthHoldsUpToItsLimitAndNoFurther)
{
    const struct {
        const char* pszWhat;
        PolicyRow rule;
        std::uint32_t dwOld;
        std::uint32_t dwNew;
        bool bPassed;
    } kCases[] = {
        {"5% of 0x40 is 3 bytes", {"rows[0]", 3, {}, {}, GrowthLimit{0, 5.0, "5%"}}, 0x40, 0x43, true},
        {"and not 4", {"rows[0]", 3, {}, {}, GrowthLimit{0, 5.0, "5%"}}, 0x40, 0x44, false},
        {"12.5% of 0x40 is 8 bytes", {"rows[0]", {}, "anim.bin", {}, GrowthLimit{0, 12.5, "12.5%"}}, 0x40, 0x48, true},
        {"a limit in bytes", {"rows[0]", {}, "anim.bin", {}, GrowthLimit{0x10, {}, "0x10"}}, 0x40, 0x51, false},
        {"a row that shrank", {"rows[0]", 3, {}, {}, GrowthLimit{0, 0.0, "0%"}}, 0x40, 0x20, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        Policy policy;
        policy.rows = {c.rule};
        const std::vector<PolicyOutcome> outcomes = CheckPolicy(policy, ImageWithRow3(c.dwNew), BaselineWithRow3(c.dwOld));
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].strRule, "rows[0].max_growth");
        EXPECT_EQ(outcomes[0].strSubject, "row 3 (anim.bin)");
        EXPECT_EQ(outcomes[0].bPassed, c.bPassed) << outcomes[0].strValue << " against " << outcomes[0].strLimit;
    }
}

TEST(PolicyCheck, BaselineRulesAreNamedWhenThereIsNoBaseline)
{
    Policy policy;
    EXPECT_EQ(RuleNeedingBaseline(policy), std::nullopt);
    policy.rows = {{"rows[1]", 3, {}, {}, GrowthLimit{1, {}, "1"}}};
    EXPECT_EQ(RuleNeedingBaseline(policy), "rows[1].max_growth");
    policy.rows.clear();
    policy.fixed.bMode = true;
    EXPECT_EQ(RuleNeedingBaseline(policy), "settings_fixed");
}

}  // namespace
}  // namespace corva
