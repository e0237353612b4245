// Which deflate setting a large picture's rows are deflated with.
#pragma once

#include "png/png_band_deflate.h"

#include <vector>

namespace imgdll::png {

// libpng's own setting: zlib level 6, with the filtered-data strategy for filtered rows.
DeflateSetting UsualDeflate(const RowsToFilter& rows);

// A faster setting, and how much larger than with the usual one a sample may come out with it
// for it to be taken.
struct FasterDeflate {
    DeflateSetting setting;
    double largestGrowth = 0;
};

// The faster settings, fastest first, which suit photographs: for filtered RGB rows zlib's
// run-length matching (they compress as well or better that way); for palette indices zlib at a
// lower level, then libdeflate, which deflates dithered photographs smaller than libpng's own
// setting in half its time.
std::vector<FasterDeflate> FasterDeflates(const RowsToFilter& rows);

// How a picture's image data is to be deflated.
struct DeflatePlan {
    DeflateSetting setting;
    // The deflated size's expected share of the filtered rows' size, as the sample came out
    // with `setting`; 0 when the picture was not sampled.
    double expectedRatio = 0;
};

// The first faster setting with which three bands of rows (16 rows, at least 64 KB; at a
// quarter, half and three quarters of the height), each deflated on its own, come out at most
// its largest growth larger than with the usual one, so that drawings and text, which they
// suit badly, keep the usual; the usual when none does or the picture is under 16 rows.
DeflatePlan ChooseDeflate(const RowsToFilter& rows);

}  // namespace imgdll::png
