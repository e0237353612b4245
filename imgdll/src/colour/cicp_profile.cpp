#include "colour/cicp_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <lcms2.h>

namespace imgdll::colour {
namespace {

struct Chromaticities {
    uint16_t code;
    double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
};

constexpr double kD65X = 0.3127, kD65Y = 0.3290;

// The primaries of ITU-T H.273 table 2 that describe RGB (10, XYZ, is not RGB).
constexpr std::array<Chromaticities, 9> kPrimaries = {{
    {1, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060, kD65X, kD65Y},   // BT.709, sRGB
    {4, 0.670, 0.330, 0.210, 0.710, 0.140, 0.080, 0.310, 0.316},   // BT.470 System M
    {5, 0.640, 0.330, 0.290, 0.600, 0.150, 0.060, kD65X, kD65Y},   // BT.601 625 lines
    {6, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, kD65X, kD65Y},   // BT.601 525 lines
    {7, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, kD65X, kD65Y},   // SMPTE 240M
    {8, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049, 0.310, 0.316},   // generic film
    {9, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046, kD65X, kD65Y},   // BT.2020, BT.2100
    {11, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351},  // DCI-P3
    {12, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, kD65X, kD65Y},  // Display P3
}};

constexpr uint16_t kEbu3213 = 22;

// The reference white of a picture on an SDR display, in cd/m^2 (ITU-R BT.2408): HDR
// transfers are mapped so that it becomes sRGB white, and brighter highlights are clipped.
constexpr double kReferenceWhite = 203.0;

double PqToRelative(double encoded) {
    constexpr double kM1 = 2610.0 / 16384.0, kM2 = 2523.0 / 4096.0 * 128.0;
    constexpr double kC1 = 3424.0 / 4096.0, kC2 = 2413.0 / 4096.0 * 32.0,
                     kC3 = 2392.0 / 4096.0 * 32.0;
    const double p = std::pow(encoded, 1.0 / kM2);
    const double luminance =
        10000.0 * std::pow(std::max(p - kC1, 0.0) / (kC2 - kC3 * p), 1.0 / kM1);
    return std::min(luminance / kReferenceWhite, 1.0);
}

double HlgToRelative(double encoded) {
    constexpr double kA = 0.17883277, kB = 0.28466892, kC = 0.55991073;
    const double scene =
        encoded <= 0.5 ? encoded * encoded / 3.0 : (std::exp((encoded - kC) / kA) + kB) / 12.0;
    // The system gamma of a 1000 cd/m^2 display, applied per channel: neutrals stay neutral.
    const double display = 1000.0 * std::pow(scene, 1.2);
    return std::min(display / kReferenceWhite, 1.0);
}

cmsToneCurve* TabulatedCurve(double (*decode)(double)) {
    constexpr unsigned kEntries = 4096;
    std::vector<cmsFloat32Number> table(kEntries);
    for (unsigned i = 0; i < kEntries; ++i) {
        table[i] = static_cast<cmsFloat32Number>(decode(i / double(kEntries - 1)));
    }
    return cmsBuildTabulatedToneCurveFloat(nullptr, kEntries, table.data());
}

// Y = (aX + b)^g for X >= d, else cX: the shape of the sRGB and BT.709 curves.
cmsToneCurve* PiecewiseCurve(double g, double offset, double slope, double knee) {
    const cmsFloat64Number params[5] = {g, 1.0 / (1.0 + offset), offset / (1.0 + offset),
                                        1.0 / slope, knee};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

cmsToneCurve* TransferCurve(uint16_t transfer) {
    switch (transfer) {
        case 1:
        case 6:
        case 14:
        case 15: return PiecewiseCurve(1.0 / 0.45, 0.099, 4.5, 0.081);  // BT.709, BT.2020
        case 4: return cmsBuildGamma(nullptr, 2.2);
        case 5: return cmsBuildGamma(nullptr, 2.8);
        case 7: return PiecewiseCurve(1.0 / 0.45, 0.1115, 4.0, 0.0913);  // SMPTE 240M
        case 8: return cmsBuildGamma(nullptr, 1.0);
        case 16: return TabulatedCurve(PqToRelative);
        case 18: return TabulatedCurve(HlgToRelative);
        default: return PiecewiseCurve(2.4, 0.055, 12.92, 0.04045);  // sRGB (13), unspecified
    }
}

}  // namespace

void* CreateCodePointProfile(uint16_t primaries, uint16_t transfer) {
    const Chromaticities* found = nullptr;
    static constexpr Chromaticities kEbu = {kEbu3213, 0.630, 0.340, 0.295, 0.605,
                                            0.155,    0.077, kD65X, kD65Y};
    if (primaries == kEbu3213) found = &kEbu;
    if (primaries == 2) primaries = 1;  // unspecified: what H.273 calls the default
    for (const Chromaticities& entry : kPrimaries) {
        if (entry.code == primaries) found = &entry;
    }
    if (found == nullptr) return nullptr;
    const cmsCIExyY white = {found->whiteX, found->whiteY, 1.0};
    const cmsCIExyYTRIPLE rgb = {{found->redX, found->redY, 1.0},
                                 {found->greenX, found->greenY, 1.0},
                                 {found->blueX, found->blueY, 1.0}};
    cmsToneCurve* curve = TransferCurve(transfer);
    if (curve == nullptr) return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &rgb, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

}  // namespace imgdll::colour
