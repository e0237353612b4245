// Smooth/sharpen and lighten/darken mappings and quarter turns.
#include "core/session/adjustments.h"

#include <gtest/gtest.h>

#include <climits>

namespace core {
namespace {

// Checks how slider positions become blur and light settings and how quarter turns change the
// rotation fields, each on a fresh ImageSession. The two table tests pass a row's position to
// SetBlurPosition or SetLightPosition and compare the resulting adjustments with the row's
// numbers. The rotation test instead applies its turns to one session in sequence, so each
// expectation depends on the turns before it.
struct BlurCase {
    int position;
    bool smooth;
    int smoothAmount;
    bool sharpen;
    int sharpenAmount;
};

class BlurMapping : public testing::TestWithParam<BlurCase> {};

TEST_P(BlurMapping, TurnsOnAtMostOneStep) {
    const BlurCase& c = GetParam();
    ImageSession s;
    // Both steps start switched on with amount 77, which no row expects, so an amount that
    // SetBlurPosition leaves untouched fails the test.
    s.adjustments.m_bSmooth = s.adjustments.m_bSharpen = true;
    s.adjustments.m_nSmoothAmount = s.adjustments.m_nSharpenAmount = 77;
    SetBlurPosition(s, c.position);
    // The position is stored as given even when the amount is limited: -5 stays -5 while the
    // smooth amount stops at 100.
    EXPECT_EQ(s.adjustments.m_nBlurPos, c.position);
    EXPECT_EQ(s.adjustments.m_bSmooth, c.smooth);
    EXPECT_EQ(s.adjustments.m_nSmoothAmount, c.smoothAmount);
    EXPECT_EQ(s.adjustments.m_bSharpen, c.sharpen);
    EXPECT_EQ(s.adjustments.m_nSharpenAmount, c.sharpenAmount);
}

// Below 10 the smooth amount is 100 - 10 x position (1 gives 90); above 10 the sharpen amount is
// (position - 10) x 10 (15 gives 50); 10 turns both off. The large rows sit just past the
// overflow: (214748375 - 10) x 10 = 2147483650, three above INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Positions, BlurMapping,
    testing::Values(BlurCase{0, true, 100, false, 0}, BlurCase{1, true, 90, false, 0},
                    BlurCase{5, true, 50, false, 0}, BlurCase{9, true, 10, false, 0},
                    BlurCase{10, false, 0, false, 0}, BlurCase{11, false, 0, true, 10},
                    BlurCase{15, false, 0, true, 50}, BlurCase{19, false, 0, true, 90},
                    BlurCase{20, false, 0, true, 100},
                    // Only the command line gives these; amounts stay in range.
                    BlurCase{-5, true, 100, false, 0}, BlurCase{35, false, 0, true, 100},
                    // Where "times 10" leaves the int range.
                    BlurCase{214748375, false, 0, true, 100},
                    BlurCase{INT_MAX, false, 0, true, 100},
                    BlurCase{-214748365, true, 100, false, 0},
                    BlurCase{INT_MIN, true, 100, false, 0}));

// The two halves have different slopes: below 10 the centre is 0.5 + 0.05 x position (5 gives
// 0.75), above 10 it is position / 10 (15 gives 1.5). Both meet at 1.0 for position 10, where the
// two percentages are 0.
struct LightCase {
    int position;
    double centre;
    int darkening;
    int lightening;
};

class LightMapping : public testing::TestWithParam<LightCase> {};

TEST_P(LightMapping, SetsOnlyTheCentreCoefficient) {
    const LightCase& c = GetParam();
    ImageSession s;
    SetLightPosition(s, c.position);
    // Index 4 is the middle of the nine coefficients. The comparison tolerates a few units of
    // rounding, because values such as 0.95 and 1.1 have no exact binary form.
    EXPECT_DOUBLE_EQ(s.adjustments.m_dLightMatrix[4], c.centre);
    EXPECT_EQ(s.adjustments.m_bLightDark, c.position != 10);
    EXPECT_EQ(DarkeningPercent(c.position), c.darkening);
    EXPECT_EQ(LighteningPercent(c.position), c.lightening);
    for (int i = 0; i < 9; ++i) {
        if (i != 4) {
            EXPECT_EQ(s.adjustments.m_dLightMatrix[i], 0.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, LightMapping,
                         testing::Values(LightCase{0, 0.5, 100, 0}, LightCase{5, 0.75, 50, 0},
                                         LightCase{9, 0.95, 10, 0}, LightCase{10, 1.0, 0, 0},
                                         LightCase{11, 1.1, 0, 10}, LightCase{15, 1.5, 0, 50},
                                         LightCase{20, 2.0, 0, 100}));

// m_nRotation is m_nRotationDegrees / 90 - 1, so -1 means unturned and 90, 180 and 270 degrees
// give 0, 1 and 2.
TEST(Rotation, FourRightTurnsOrARightAndALeftTurnComeBack) {
    ImageSession s;
    RotateRight(s);
    EXPECT_EQ(s.adjustments.m_nRotationDegrees, 90);
    EXPECT_EQ(s.adjustments.m_nRotation, 0);
    RotateRight(s);
    EXPECT_EQ(s.adjustments.m_nRotation, 1);
    RotateRight(s);
    EXPECT_EQ(s.adjustments.m_nRotation, 2);
    RotateRight(s);
    EXPECT_EQ(s.adjustments.m_nRotationDegrees, 0);
    EXPECT_EQ(s.adjustments.m_nRotation, -1);
    RotateRight(s);
    RotateLeft(s);
    EXPECT_EQ(s.adjustments.m_nRotation, -1);
    // A left turn from 0 degrees wraps to 270 instead of going to -90.
    RotateLeft(s);
    EXPECT_EQ(s.adjustments.m_nRotationDegrees, 270);
    EXPECT_EQ(s.adjustments.m_nRotation, 2);
}

TEST(PercentText, RightAlignsInThreePlaces) {
    EXPECT_EQ(PercentText(0), "  0%");
    EXPECT_EQ(PercentText(50), " 50%");
    EXPECT_EQ(PercentText(100), "100%");
}

}  // namespace
}  // namespace core
