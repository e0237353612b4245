/*
 * Keeps the blur, light and rotation settings of a session consistent with each other. Slider
 * positions have their neutral point at 10, and the setters derive switches and amounts from them.
 * Rotation is held both as degrees and as a code, and the functions that change one update the
 * other.
 */
#include "core/session/adjustments.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace core {
namespace {
constexpr int kNeutralPosition = 10;
constexpr int kCentre = 4;  // index of the centre coefficient of the 3 x 3 matrix
}  // namespace

// Clears both effects first, so at most one of smoothing and sharpening is on. Each step away from
// 10 adds 10: position 7 smooths by 30, 13 sharpens by 30, and -5 would give 150 but is capped at
// 100.
void SetBlurPosition(ImageSession& s, int position) {
    s.adjustments.m_nBlurPos = position;
    s.adjustments.m_bSmooth = false;
    s.adjustments.m_bSharpen = false;
    s.adjustments.m_nSmoothAmount = 0;
    s.adjustments.m_nSharpenAmount = 0;
    // In 64 bits: any int the command line gives stays a valid amount, capped at 100.
    const auto amount = [](int64_t steps) {
        return static_cast<int>(std::min<int64_t>(steps * 10, 100));
    };
    if (position < kNeutralPosition) {
        s.adjustments.m_bSmooth = true;
        s.adjustments.m_nSmoothAmount = amount(int64_t{kNeutralPosition} - position);
    } else if (position > kNeutralPosition) {
        s.adjustments.m_bSharpen = true;
        s.adjustments.m_nSharpenAmount = amount(int64_t{position} - kNeutralPosition);
    }
}

void SetLightPosition(ImageSession& s, int position) {
    s.adjustments.m_nLightPos = position;
    s.adjustments.m_bLightDark = position != kNeutralPosition;
    // Darkening scales the centre by 0.05 a step and lightening by 0.1: position 6 gives 0.8 and
    // position 15 gives 1.5. Both formulas meet at 1.0 for position 10.
    if (position < kNeutralPosition)
        s.adjustments.m_dLightMatrix[kCentre] = 0.5 + 0.05 * position;
    else if (position > kNeutralPosition)
        s.adjustments.m_dLightMatrix[kCentre] = 1.0 + 0.1 * (position - kNeutralPosition);
    else
        s.adjustments.m_dLightMatrix[kCentre] = 1.0;
}

int DarkeningPercent(int position) {
    return position < kNeutralPosition ? (kNeutralPosition - position) * 10 : 0;
}

int LighteningPercent(int position) {
    return position > kNeutralPosition ? (position - kNeutralPosition) * 10 : 0;
}

// Any angle other than these three, 0 included, gives -1, which stands for no rotation.
int RotationCodeForDegrees(int degrees) {
    switch (degrees) {
        case 90: return 0;
        case 180: return 1;
        case 270: return 2;
        default: return -1;
    }
}

int DegreesForRotationCode(int code) {
    switch (code) {
        case 0: return 90;
        case 1: return 180;
        case 2: return 270;
        default: return 0;
    }
}

void RotateRight(ImageSession& s) {
    s.adjustments.m_nRotationDegrees = (s.adjustments.m_nRotationDegrees + 90) % 360;
    s.adjustments.m_nRotation = RotationCodeForDegrees(s.adjustments.m_nRotationDegrees);
}

void RotateLeft(ImageSession& s) {
    // Adding 270 instead of subtracting 90 keeps the value from going negative: 0 becomes 270,
    // which is code 2.
    s.adjustments.m_nRotationDegrees = (s.adjustments.m_nRotationDegrees + 270) % 360;
    s.adjustments.m_nRotation = RotationCodeForDegrees(s.adjustments.m_nRotationDegrees);
}

void ResetRotation(ImageSession& s) {
    s.adjustments.m_nRotationDegrees = 0;
    s.adjustments.m_nRotation = -1;
}

// Leaves the light matrix, the colour and the auto-update switch as they are; m_bLightDark is what
// marks the light change as off.
void ResetAdjustments(ImageSession& s) {
    s.adjustments.m_nRotationDegrees = 0;
    s.adjustments.m_nRotation = -1;
    s.adjustments.m_bSharpen = false;
    s.adjustments.m_bSmooth = false;
    s.adjustments.m_bLightDark = false;
    s.adjustments.m_nSharpenAmount = 0;
    s.adjustments.m_nSmoothAmount = 0;
    s.adjustments.m_nBlurPos = kNeutralPosition;
    s.adjustments.m_nLightPos = kNeutralPosition;
}

std::string PercentText(int percent) {
    char text[32];
    // Pads to three digits, so texts from 0 to 100 have the same length.
    std::snprintf(text, sizeof text, "%3d%%", percent);
    return text;
}

}  // namespace core
