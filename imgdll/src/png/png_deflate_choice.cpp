#include "png/png_deflate_choice.h"

#include "imaging_library.h"
#include "ops/op_support.h"

#include <algorithm>
#include <array>

namespace imgdll::png {
namespace {

constexpr unsigned kSamples = 3;
// A sample is this many rows, and at least kSampleBytes: deflated on its own, a shorter one
// comes out relatively larger than the picture would with one setting than with another.
constexpr unsigned kSampleRows = 16;
constexpr size_t kSampleBytes = size_t{1} << 16;

// The deflated size of rows [first, end) on their own with `setting`; 0 when it failed.
size_t SampleSize(const RowsToFilter& rows, unsigned first, unsigned end,
                  const DeflateSetting& setting) {
    BandDeflater deflater(setting);
    DeflatedBand band;
    if (deflater.DeflateAlone(rows, first, end, band) != IMG_ERR_NONE) return 0;
    return band.size;
}

}  // namespace

DeflateSetting UsualDeflate(const RowsToFilter& rows) {
    return {6, rows.adaptive ? Z_FILTERED : Z_DEFAULT_STRATEGY};
}

std::vector<FasterDeflate> FasterDeflates(const RowsToFilter& rows) {
    // zlib's faster settings may cost 2 %. libdeflate must do no worse than the usual setting
    // on the sample: it has no dictionary, and on narrow pictures, whose samples are short, it
    // does up to a few percent better there than on the whole.
    if (rows.adaptive) return {{{6, Z_RLE}, 0.02}};
    return {{{2, Z_DEFAULT_STRATEGY}, 0.02}, {{5, Z_DEFAULT_STRATEGY, Deflater::kLibdeflate}, 0}};
}

DeflatePlan ChooseDeflate(const RowsToFilter& rows) {
    const DeflateSetting usual = UsualDeflate(rows);
    if (rows.height < kSampleRows) return {usual};
    const std::vector<FasterDeflate> faster = FasterDeflates(rows);
    std::vector<DeflateSetting> settings = {usual};
    for (const FasterDeflate& candidate : faster) settings.push_back(candidate.setting);
    const auto sampleRows = static_cast<unsigned>(std::min<size_t>(
        rows.height, std::max<size_t>(kSampleRows, (kSampleBytes + rows.FilteredStride() - 1) /
                                                       rows.FilteredStride())));
    // sizes[setting][sample]; the samples are deflated side by side (the usual setting is slow
    // on photographs).
    std::vector<std::array<size_t, kSamples>> sizes(settings.size());
    const int code = ops::RunFixedRowBands(
        kSamples, 1, settings.size() * sampleRows * rows.stride,
        [&](unsigned sample, unsigned) {
            const unsigned first =
                std::min(rows.height / 4 * (sample + 1), rows.height - sampleRows);
            for (size_t i = 0; i < settings.size(); ++i) {
                sizes[i][sample] = SampleSize(rows, first, first + sampleRows, settings[i]);
                if (sizes[i][sample] == 0) return false;
            }
            return true;
        },
        [](unsigned) { return true; });
    if (code != IMG_ERR_NONE) return {usual};
    const double sampled = double(kSamples) * sampleRows * rows.FilteredStride();
    auto total = [&](size_t i) {
        size_t bytes = 0;
        for (const size_t size : sizes[i]) bytes += size;
        return double(bytes);
    };
    for (size_t i = 0; i < faster.size(); ++i) {
        if (total(i + 1) <= total(0) * (1.0 + faster[i].largestGrowth))
            return {faster[i].setting, total(i + 1) / sampled};
    }
    return {usual, total(0) / sampled};
}

}  // namespace imgdll::png
