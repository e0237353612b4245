#include "colour/source_colours.h"

namespace imgdll::colour {

void ConvertToSrgb(uint8_t* /*rgb*/, size_t /*pixels*/, const SourceColours& /*colours*/) {}

}  // namespace imgdll::colour
