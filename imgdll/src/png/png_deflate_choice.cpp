#include "png/png_deflate_choice.h"

#include "imaging_library.h"
#include "ops/op_support.h"

#include <algorithm>
#include <array>

namespace imgdll::png {
namespace {

constexpr unsigned kSampleRows = 16;
constexpr unsigned kSamples = 3;
// The faster setting is taken when the sample grows by at most this fraction.
constexpr double kLargestGrowth = 0.02;

struct SampleSizes {
    size_t usual = 0;
    size_t fast = 0;
};

// The deflated size of rows [first, first + kSampleRows) with `setting`; 0 when it failed.
size_t SampleSize(const RowsToFilter& rows, unsigned first, const DeflateSetting& setting) {
    BandDeflater deflater(setting);
    DeflatedBand band;
    if (deflater.Deflate(rows, first, first + kSampleRows, true, band) != IMG_ERR_NONE) return 0;
    return band.size;
}

}  // namespace

DeflateSetting UsualDeflate(const RowsToFilter& rows) {
    return {6, rows.adaptive ? Z_FILTERED : Z_DEFAULT_STRATEGY};
}

DeflateSetting FastDeflate(const RowsToFilter& rows) {
    return rows.adaptive ? DeflateSetting{6, Z_RLE} : DeflateSetting{2, Z_DEFAULT_STRATEGY};
}

DeflatePlan ChooseDeflate(const RowsToFilter& rows) {
    const DeflateSetting usual = UsualDeflate(rows);
    if (rows.height < kSampleRows) return {usual};
    const DeflateSetting fast = FastDeflate(rows);
    std::array<SampleSizes, kSamples> sizes{};
    // The samples are deflated side by side: the usual setting is slow on photographs.
    const int code = ops::RunFixedRowBands(
        kSamples, 1, size_t{2} * kSampleRows * rows.stride,
        [&](unsigned sample, unsigned) {
            const unsigned first =
                std::min(rows.height / 4 * (sample + 1), rows.height - kSampleRows);
            sizes[sample] = {SampleSize(rows, first, usual), SampleSize(rows, first, fast)};
            return sizes[sample].usual != 0 && sizes[sample].fast != 0;
        },
        [](unsigned) { return true; });
    if (code != IMG_ERR_NONE) return {usual};
    size_t usualBytes = 0, fastBytes = 0;
    for (const SampleSizes& size : sizes) {
        usualBytes += size.usual;
        fastBytes += size.fast;
    }
    const double sampled = double(kSamples) * kSampleRows * rows.FilteredStride();
    if (double(fastBytes) <= double(usualBytes) * (1.0 + kLargestGrowth))
        return {fast, double(fastBytes) / sampled};
    return {usual, double(usualBytes) / sampled};
}

}  // namespace imgdll::png
