// The palette a quantised picture is drawn with.
#pragma once

#include <array>
#include <cstdint>

namespace imgdll::quantize {

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

struct Palette {
    std::array<Colour, 256> entries{};
    unsigned count = 0;
};

}  // namespace imgdll::quantize
