// Smooth/sharpen and lighten/darken positions, and quarter-turn rotation, as session values.
#pragma once

#include "core/session/image_session.h"

#include <string>

namespace core {

// Position p (0..20, 10 neutral): below 10 smoothing of (10 - p) x 10 percent, above 10
// sharpening of (p - 10) x 10 percent; the other step off with amount 0. Amounts are capped at
// 100 for positions outside 0..20 (only the command line can give those), down to INT_MIN and
// up to INT_MAX.
void SetBlurPosition(ImageSession& session, int position);

// Position q (0..20, 10 neutral): the centre of m_dLightMatrix becomes 0.5 + 0.05 q below 10,
// 1 + 0.1 (q - 10) above 10, 1.0 at 10; m_bLightDark = (q != 10).
void SetLightPosition(ImageSession& session, int position);
int DarkeningPercent(int lightPosition);
int LighteningPercent(int lightPosition);

// The rotation code for 0, 90, 180, 270 degrees: -1, 0, 1, 2.
int RotationCodeForDegrees(int degrees);
// Degrees for a rotation code: 90, 180, 270 for 0, 1, 2, else 0.
int DegreesForRotationCode(int code);
void RotateRight(ImageSession& session);
void RotateLeft(ImageSession& session);
// No turn (0 degrees, code -1).
void ResetRotation(ImageSession& session);

// After an interactive load: no rotation, every adjustment off, both positions 10.
void ResetAdjustments(ImageSession& session);

// A percentage as the percent boxes show it: "%3d%%".
std::string PercentText(int percent);

}  // namespace core
