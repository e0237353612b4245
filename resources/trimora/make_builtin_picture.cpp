// Generates Trimora's built-in picture, a 300 x 225 true-colour landscape at golden hour (sky,
// sun, clouds, two mountain ranges, pines, a lake with the scene's reflection), as BMP bytes.
//   make_builtin_picture out.cpp   writes a C++ source defining the bytes
//   make_builtin_picture out.bmp   writes the BMP file itself (to look at it)
// The picture is a pure function of the code: every build produces the same bytes.
#include "../picture_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 225;
constexpr double kWaterline = 152.0;
constexpr double kSunX = 206.0;
constexpr double kSunY = 74.0;
constexpr double kSunRadius = 15.0;

using picture_output::Colour;

Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Colour Add(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A cheap deterministic value noise for texture.
double Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y) {
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    const double fx = Smooth(0, 1, x - xi);
    const double fy = Smooth(0, 1, y - yi);
    const double top = Hash(xi, yi) + (Hash(xi + 1, yi) - Hash(xi, yi)) * fx;
    const double bottom = Hash(xi, yi + 1) + (Hash(xi + 1, yi + 1) - Hash(xi, yi + 1)) * fx;
    return top + (bottom - top) * fy;
}
double Fractal(double x, double y) {
    return 0.5 * Noise(x, y) + 0.25 * Noise(2 * x, 2 * y) + 0.125 * Noise(4 * x, 4 * y);
}

double FarRidge(double x) {
    return 104 + 14 * std::sin(x * 0.019 + 1.2) + 8 * std::sin(x * 0.047 + 0.3) +
           3 * std::sin(x * 0.13 + 2.0) + 4 * (Fractal(x * 0.08, 3.0) - 0.45);
}
double NearRidge(double x) {
    return 130 + 9 * std::sin(x * 0.015 + 2.4) + 6 * std::sin(x * 0.037 + 0.9) +
           2 * std::sin(x * 0.11 + 1.7);
}

Colour Sky(double x, double y) {
    const Colour zenith{38, 86, 168};
    const Colour middle{118, 150, 205};
    const Colour horizon{255, 206, 150};
    const double t = y / kWaterline;
    Colour c = t < 0.55 ? Mix(zenith, middle, t / 0.55) : Mix(middle, horizon, (t - 0.55) / 0.45);
    // Glow around the sun.
    const double d = std::hypot(x - kSunX, (y - kSunY) * 1.2);
    c = Add(c, Scale(Colour{255, 170, 80}, 0.55 * std::exp(-d / 38.0)));
    c = Add(c, Scale(Colour{255, 235, 190}, 0.35 * std::exp(-d / 12.0)));
    // Sun disc.
    const double disc =
        1.0 - Smooth(kSunRadius - 1.0, kSunRadius + 0.8, std::hypot(x - kSunX, y - kSunY));
    c = Mix(c, Colour{255, 247, 222}, disc);
    // Two bands of soft clouds, lit from below by the sun.
    for (const auto& band : {std::pair{38.0, 9.0}, std::pair{64.0, 6.0}}) {
        const double n = Fractal(x * 0.03 + band.first, y * 0.11);
        const double shape = std::exp(-std::pow((y - band.first) / band.second, 2));
        const double cover = Smooth(0.42, 0.7, n) * shape;
        const Colour cloud =
            Mix(Colour{246, 222, 214}, Colour{255, 196, 150}, Smooth(-4, 6, y - band.first));
        c = Mix(c, cloud, cover * 0.85);
    }
    return c;
}

// A pine centred at cx standing on ground at base, height h.
bool InPine(double x, double y, double cx, double base, double h) {
    if (y > base || y < base - h) return false;
    const double up = (base - y) / h;               // 0 at the foot, 1 at the tip
    if (up < 0.12) return std::fabs(x - cx) < 0.9;  // trunk
    const double tier = std::fmod(up * 4.0, 1.0);
    const double halfWidth = (1.0 - up) * h * 0.28 * (0.65 + 0.35 * (1.0 - tier));
    return std::fabs(x - cx) < halfWidth;
}

struct Pine {
    double x, h;
};
constexpr Pine kPines[] = {{18, 30},  {27, 22},  {36, 34},  {47, 19},  {58, 26},
                           {250, 20}, {259, 28}, {268, 24}, {279, 33}, {290, 21}};

// The scene above the waterline at (x, y).
Colour Land(double x, double y) {
    Colour c = Sky(x, y);
    const double far = FarRidge(x);
    if (y > far) {
        const Colour rock =
            Mix(Colour{112, 104, 150}, Colour{150, 128, 160}, Fractal(x * 0.09, y * 0.09));
        const double haze = Smooth(far, kWaterline, y) * 0.5 + 0.25;
        c = Mix(rock, Colour{236, 182, 160}, haze);
        // The rim of the ridge catches the light.
        c = Mix(c, Colour{255, 200, 160}, 0.35 * (1.0 - Smooth(0, 2.5, y - far)));
    }
    const double near = NearRidge(x);
    if (y > near) {
        const double shade = Fractal(x * 0.12, y * 0.25);
        Colour grass = Mix(Colour{46, 96, 52}, Colour{102, 146, 64}, shade);
        grass = Mix(grass, Colour{170, 150, 80}, 0.35 * (1.0 - Smooth(0, 6, y - near)));
        c = Mix(c, grass, Smooth(near, near + 0.8, y));
    }
    for (const Pine& pine : kPines) {
        const double base = NearRidge(pine.x) + 6;
        if (InPine(x, y, pine.x, base, pine.h)) {
            const double lit = 0.75 + 0.25 * Noise(x * 0.5, y * 0.5);
            c = Scale(Colour{26, 58, 38}, lit);
        }
    }
    return c;
}

Colour Water(double x, double y) {
    const double depth = y - kWaterline;  // 0 at the shore line
    const double ripple = std::sin(y * 1.7 + std::sin(x * 0.05) * 2.0) * (0.6 + depth * 0.04);
    const double mirroredY = kWaterline - depth * 1.05 + ripple;
    Colour c = Land(x + ripple * 1.5, std::max(mirroredY, 0.0));
    c = Mix(c, Colour{28, 62, 104}, 0.25 + depth / 120.0);
    c = Scale(c, 0.88);
    // The sun's glitter path.
    const double path = std::exp(-std::pow((x - kSunX) / (5.0 + depth * 0.5), 2));
    const double sparkle = Smooth(0.55, 0.85, Noise(x * 0.6, y * 1.4));
    c = Add(c, Scale(Colour{255, 220, 160}, path * sparkle * 0.8));
    // A light line where the water meets the land.
    c = Mix(c, Colour{250, 214, 170}, 0.4 * (1.0 - Smooth(0, 1.2, depth)));
    return c;
}

// The near shore at the bottom left, dark against the water.
bool InShore(double x, double y) {
    const double edge = 196 + 40 * std::pow(std::max(x, 0.0) / 140.0, 2) - 3 * Noise(x * 0.2, 1.0);
    return y > edge;
}

Colour Scene(double x, double y) {
    if (InShore(x, y)) {
        const double n = Fractal(x * 0.2, y * 0.2);
        return Mix(Colour{30, 52, 28}, Colour{66, 86, 40}, n);
    }
    return y < kWaterline ? Land(x, y) : Water(x, y);
}

std::vector<uint8_t> RenderBmp() {
    return picture_output::EncodeBmp24(kWidth, kHeight, [](int x, int row) {
        // 3 x 3 supersampling smooths every edge.
        Colour sum{0, 0, 0};
        for (int sy = 0; sy < 3; ++sy)
            for (int sx = 0; sx < 3; ++sx)
                sum = Add(sum, Scene(x + (sx + 0.5) / 3.0, row + (sy + 0.5) / 3.0));
        return Scale(sum, 1.0 / 9.0);
    });
}

}  // namespace

int main(int argc, char** argv) { return picture_output::Main(argc, argv, "trimora", RenderBmp()); }
