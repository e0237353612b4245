// Generates Tessaly's built-in picture, a 300 x 300 true-colour woven cloth: a tartan sett whose
// warp and weft threads pass over and under each other in a twill, shaded so that each thread
// reads as a rounded strand. The sett repeats every 100 pixels.
//   make_builtin_picture out.cpp   writes a C++ source defining the BMP bytes
//   make_builtin_picture out.bmp   writes the BMP file itself (to look at it)
#include "../picture_output.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using picture_output::Colour;

constexpr int kSide = 300;
constexpr int kThread = 4;  // pixels per thread
constexpr double kPi = 3.14159265358979;

// The sett: stripes of thread colours, counted in threads, repeated across the cloth.
struct Stripe {
    int threads;
    Colour colour;
};
constexpr Stripe kSett[] = {
    {6, {24, 48, 112}}, {1, {230, 200, 60}}, {6, {24, 48, 112}}, {4, {20, 90, 52}},
    {2, {150, 24, 32}}, {4, {20, 90, 52}},   {2, {16, 16, 20}},
};

Colour ThreadColour(int thread) {
    int total = 0;
    for (const Stripe& s : kSett) total += s.threads;
    int at = thread % total;
    for (const Stripe& s : kSett) {
        if (at < s.threads) return s.colour;
        at -= s.threads;
    }
    return kSett[0].colour;
}

Colour Shade(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

Colour Cloth(int x, int y) {
    const int column = x / kThread;
    const int row = y / kThread;
    // A 2/2 twill: the warp is on top for two threads, then the weft, shifted by one each row.
    const bool warpOnTop = ((column + row) / 2) % 2 == 0;
    const int across = warpOnTop ? x % kThread : y % kThread;
    const int along = warpOnTop ? y % (2 * kThread) : x % (2 * kThread);
    // Round across the strand, darker where it dives under its neighbour.
    const double round = 0.62 + 0.38 * std::sin(kPi * (across + 0.5) / kThread);
    const double dive = 0.85 + 0.15 * std::sin(kPi * (along + 0.5) / (2 * kThread));
    // A fine fibre grain.
    const double grain = 0.96 + 0.04 * std::sin(x * 2.3 + y * 0.7) * std::cos(y * 1.9 - x * 0.4);
    const Colour thread = ThreadColour(warpOnTop ? column : row);
    return Shade(thread, round * dive * grain * 1.15);
}

}  // namespace

int main(int argc, char** argv) {
    return picture_output::Main(argc, argv, "tessaly",
                                picture_output::EncodeBmp24(kSide, kSide, Cloth));
}
