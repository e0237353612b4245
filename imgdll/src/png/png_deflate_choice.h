// Which zlib setting a large picture's rows are deflated with.
#pragma once

#include "png/png_band_deflate.h"

namespace imgdll::png {

// libpng's own setting: level 6, with the filtered-data strategy for filtered rows.
DeflateSetting UsualDeflate(const RowsToFilter& rows);

// The faster setting, which suits photographs: run-length matching for filtered RGB rows (they
// compress as well or better that way), a lower level for palette indices.
DeflateSetting FastDeflate(const RowsToFilter& rows);

// How a picture's image data is to be deflated.
struct DeflatePlan {
    DeflateSetting setting;
    // The deflated size's expected share of the filtered rows' size, as the sample came out
    // with `setting`; 0 when the picture was not sampled.
    double expectedRatio = 0;
};

// The faster setting when three bands of rows (at a quarter, half and three quarters of the
// height) come out at most 2 % larger with it than with the usual one, so that drawings and
// text, which it suits badly, keep the usual; the usual when the picture is too short to sample.
DeflatePlan ChooseDeflate(const RowsToFilter& rows);

}  // namespace imgdll::png
