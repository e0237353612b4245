// The vector forms of the pixel kernels (pixel_kernels.h), written once with Highway and compiled
// for each instruction set below; the first call picks the best one the processor runs.
//
// Instruction sets: on x86-64 AVX-512 (Highway's AVX3), AVX2 and SSE4, with Highway's portable
// fallback for processors older than SSE4. SSSE3 would add a fifth copy of every kernel for
// processors that hardly exist any more, so it is left out to keep the build short.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS HWY_SSSE3
#endif

// Highway compiles this file once per instruction set by including it again.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/pixel_kernels_vector.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "ops/gaussian_blur.h"
#include "ops/pixel_kernels.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace imgdll::ops::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One lane at a time, for the last bytes of a row that fill no whole vector.
template <typename T>
using OneLane = hn::CappedTag<T, 1>;

// ---- Gaussian blur ------------------------------------------------------------------------------

// Both passes sum in 16-bit lanes, where 256 times a byte still fits. The vertical pass widens
// the bytes of the source rows and keeps its rounded results in 16 bits in `middle`; the
// horizontal pass reads them from there as they are, 3 lanes per neighbour, and narrows its
// own results to bytes.

// The taps of the vertical pass: byte i of each source row.
struct RowTaps {
    const uint8_t* rows[2 * kMaxBlurRadius + 1];

    template <class D16>
    HWY_INLINE hn::Vec<D16> Load(D16 d16, int tap, size_t i) const {
        return hn::PromoteTo(d16, hn::LoadU(hn::Rebind<uint8_t, D16>(), rows[tap] + i));
    }
};

// The taps of the horizontal pass: the same channel of the pixels around i in the middle row.
template <int R>
struct NeighbourTaps {
    const uint16_t* middle;

    template <class D16>
    HWY_INLINE hn::Vec<D16> Load(D16 d16, int tap, size_t i) const {
        return hn::LoadU(d16, middle + i + 3 * (tap - R));
    }
};

// (sum + 128) >> 8 of the taps at [i, i + Lanes(d16)), as in BlurRowScalar.
template <int R, class D16, class Taps>
HWY_INLINE hn::Vec<D16> RoundedTaps(D16 d16, const Taps& taps, const uint16_t* w, size_t i) {
    auto sum = hn::Mul(taps.Load(d16, R, i), hn::Set(d16, w[0]));
    for (int k = 1; k <= R; ++k) {
        const auto pair = hn::Add(taps.Load(d16, R - k, i), taps.Load(d16, R + k, i));
        sum = hn::Add(sum, hn::Mul(pair, hn::Set(d16, w[k])));
    }
    return hn::ShiftRight<8>(hn::Add(sum, hn::Set(d16, 128)));
}

template <int R, class D16>
HWY_INLINE void VerticalAt(D16 d16, const RowTaps& taps, const uint16_t* w, size_t i,
                           uint16_t* middle) {
    hn::StoreU(RoundedTaps<R>(d16, taps, w, i), d16, middle + i);
}

template <int R, class D16>
HWY_INLINE void HorizontalAt(D16 d16, const NeighbourTaps<R>& taps, const uint16_t* w, size_t i,
                             uint8_t* out) {
    const hn::Rebind<uint8_t, D16> d8;
    const hn::RebindToSigned<D16> di16;
    hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di16, RoundedTaps<R>(d16, taps, w, i))), d8, out + i);
}

// Bytes of a row per step of each pass: the horizontal pass follows the vertical one a step
// behind, so it finds the middle row's values in the first-level cache. A multiple of every
// vector length, so only a row's last step has an end shorter than a vector.
constexpr size_t kBlurStep = 1024;

template <int R>
void BlurRowOfRadius(const uint8_t* const* rows, const uint16_t* weights, size_t bytes,
                     uint16_t* scratch, uint8_t* out) {
    // Locals, which the stores cannot change, so the compiler keeps them in registers.
    uint16_t w[R + 1];
    std::copy(weights, weights + R + 1, w);
    RowTaps vertical{};
    std::copy(rows, rows + 2 * R + 1, vertical.rows);
    uint16_t* middle = scratch + 3 * R;
    const NeighbourTaps<R> horizontal{middle};

    const hn::ScalableTag<uint16_t> d16;
    const size_t lanes = hn::Lanes(d16);
    size_t done = 0;  // bytes of the row the horizontal pass has finished
    for (size_t start = 0; start < bytes; start += kBlurStep) {
        const size_t end = std::min(bytes, start + kBlurStep);
        size_t i = start;
        for (; i + lanes <= end; i += lanes) VerticalAt<R>(d16, vertical, w, i, middle);
        for (; i < end; ++i) VerticalAt<R>(OneLane<uint16_t>(), vertical, w, i, middle);
        // The horizontal pass goes as far as the middle row's values around each byte are
        // known; beyond the row's ends they are the border pixel repeated.
        if (start == 0) {
            for (int k = 1; k <= R; ++k) std::copy(middle, middle + 3, middle - 3 * k);
        }
        size_t ready = end - std::min(end, size_t{3 * R});
        if (end == bytes) {
            for (int k = 0; k < R; ++k)
                std::copy(middle + bytes - 3, middle + bytes, middle + bytes + 3 * k);
            ready = bytes;
        }
        for (; done + lanes <= ready; done += lanes) HorizontalAt<R>(d16, horizontal, w, done, out);
    }
    for (; done < bytes; ++done) HorizontalAt<R>(OneLane<uint16_t>(), horizontal, w, done, out);
}

void BlurRow(const uint8_t* const* rows, int radius, const uint16_t* weights, size_t bytes,
             uint16_t* scratch, uint8_t* out) {
    static_assert(kMaxBlurRadius == 8, "one case per radius");
    switch (radius) {
        case 1: return BlurRowOfRadius<1>(rows, weights, bytes, scratch, out);
        case 2: return BlurRowOfRadius<2>(rows, weights, bytes, scratch, out);
        case 3: return BlurRowOfRadius<3>(rows, weights, bytes, scratch, out);
        case 4: return BlurRowOfRadius<4>(rows, weights, bytes, scratch, out);
        case 5: return BlurRowOfRadius<5>(rows, weights, bytes, scratch, out);
        case 6: return BlurRowOfRadius<6>(rows, weights, bytes, scratch, out);
        case 7: return BlurRowOfRadius<7>(rows, weights, bytes, scratch, out);
        default: return BlurRowOfRadius<8>(rows, weights, bytes, scratch, out);
    }
}

// ---- Unsharp mask -------------------------------------------------------------------------------

// With gain = 256 * whole + part, ((detail * gain + 128) >> 8) is detail * whole plus
// ((detail * part + 128) >> 8), since detail * 256 * whole is a multiple of 256; and the latter
// is the rounding high half of detail * (part * 128), a product of two 16-bit numbers. The
// original plus both stays within 16 bits while whole is at most 126, and narrows to a byte with
// saturation, which is the clamp.
constexpr int kMaxVectorGain = 126 * 256 + 255;

template <class D16>
HWY_INLINE void AddDetailAt(D16 d16, const uint8_t* original, uint8_t* row, size_t i, int16_t whole,
                            int16_t part128) {
    const hn::Rebind<uint8_t, D16> d8;
    const auto o = hn::PromoteTo(d16, hn::LoadU(d8, original + i));
    const auto detail = hn::Sub(o, hn::PromoteTo(d16, hn::LoadU(d8, row + i)));
    const auto scaled = hn::Add(hn::Mul(detail, hn::Set(d16, whole)),
                                hn::MulFixedPoint15(detail, hn::Set(d16, part128)));
    hn::StoreU(hn::DemoteTo(d8, hn::Add(o, scaled)), d8, row + i);
}

void AddDetail(const uint8_t* original, uint8_t* row, size_t bytes, int gain) {
    if (gain < 0 || gain > kMaxVectorGain) return AddDetailScalar(original, row, bytes, gain);
    const auto whole = static_cast<int16_t>(gain >> 8);
    const auto part128 = static_cast<int16_t>((gain & 255) * 128);
    const hn::ScalableTag<int16_t> d16;
    const size_t lanes = hn::Lanes(d16);
    size_t i = 0;
    for (; i + lanes <= bytes; i += lanes) AddDetailAt(d16, original, row, i, whole, part128);
    for (; i < bytes; ++i) AddDetailAt(OneLane<int16_t>(), original, row, i, whole, part128);
}

// ---- Light and dark -----------------------------------------------------------------------------

// Bytes widen to 32-bit lanes, where the product wraps as the scalar form's does.
template <class D32>
HWY_INLINE void ScaleBytesAt(D32 d32, const uint8_t* in, uint8_t* out, size_t i,
                             uint32_t multiplier, uint32_t half, int shift) {
    const hn::Rebind<uint8_t, D32> d8;
    const hn::RebindToSigned<D32> di32;
    auto v = hn::PromoteTo(d32, hn::LoadU(d8, in + i));
    v = hn::ShiftRightSame(hn::Add(hn::Mul(v, hn::Set(d32, multiplier)), hn::Set(d32, half)),
                           shift);
    v = hn::Min(v, hn::Set(d32, 255u));
    hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di32, v)), d8, out + i);
}

void ScaleBytes(const uint8_t* in, uint8_t* out, size_t count, uint32_t multiplier,
                unsigned shift) {
    const uint32_t half = 1U << (shift - 1);
    const hn::ScalableTag<uint32_t> d32;
    const size_t lanes = hn::Lanes(d32);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        ScaleBytesAt(d32, in, out, i, multiplier, half, int(shift));
    for (; i < count; ++i)
        ScaleBytesAt(OneLane<uint32_t>(), in, out, i, multiplier, half, int(shift));
}

// ---- Resampling, vertical pass ------------------------------------------------------------------

// Bytes of a row summed per pass: the sums stay in the first-level cache.
constexpr size_t kChunk = 2048;
// Rows of 255 whose plain sum still fits 16 bits.
constexpr unsigned kRowsIn16Bits = 257;

// sums[i] = w * row[i] (first) or sums[i] += w * row[i].
template <bool kFirst, class D32>
HWY_INLINE void AddWeightedBytesAt(D32 d32, const uint8_t* row, uint32_t w, uint32_t* sums,
                                   size_t i) {
    const hn::Rebind<uint8_t, D32> d8;
    const auto product = hn::Mul(hn::PromoteTo(d32, hn::LoadU(d8, row + i)), hn::Set(d32, w));
    hn::StoreU(kFirst ? product : hn::Add(hn::LoadU(d32, sums + i), product), d32, sums + i);
}

template <bool kFirst>
void AddWeightedBytes(const uint8_t* row, uint32_t w, uint32_t* sums, size_t len) {
    const hn::ScalableTag<uint32_t> d32;
    const size_t lanes = hn::Lanes(d32);
    size_t i = 0;
    for (; i + lanes <= len; i += lanes) AddWeightedBytesAt<kFirst>(d32, row, w, sums, i);
    for (; i < len; ++i) AddWeightedBytesAt<kFirst>(OneLane<uint32_t>(), row, w, sums, i);
}

// sums[i] += w * plain[i] for 16-bit plain sums.
template <class D32>
HWY_INLINE void AddWeightedWordsAt(D32 d32, const uint16_t* plain, uint32_t w, uint32_t* sums,
                                   size_t i) {
    const hn::Rebind<uint16_t, D32> d16;
    const auto product = hn::Mul(hn::PromoteTo(d32, hn::LoadU(d16, plain + i)), hn::Set(d32, w));
    hn::StoreU(hn::Add(hn::LoadU(d32, sums + i), product), d32, sums + i);
}

void AddWeightedWords(const uint16_t* plain, uint32_t w, uint32_t* sums, size_t len) {
    const hn::ScalableTag<uint32_t> d32;
    const size_t lanes = hn::Lanes(d32);
    size_t i = 0;
    for (; i + lanes <= len; i += lanes) AddWeightedWordsAt(d32, plain, w, sums, i);
    for (; i < len; ++i) AddWeightedWordsAt(OneLane<uint32_t>(), plain, w, sums, i);
}

// plain[i] (+)= the bytes i of kRows rows `stride` apart, in 16 bits.
template <int kRows, bool kFirst, class D16>
HWY_INLINE void AddRowsAt(D16 d16, const uint8_t* row, size_t stride, uint16_t* plain, size_t i) {
    const hn::Rebind<uint8_t, D16> d8;
    auto sum = kFirst ? hn::Zero(d16) : hn::LoadU(d16, plain + i);
    for (int k = 0; k < kRows; ++k)
        sum = hn::Add(sum, hn::PromoteTo(d16, hn::LoadU(d8, row + k * stride + i)));
    hn::StoreU(sum, d16, plain + i);
}

template <int kRows, bool kFirst>
void AddRows(const uint8_t* row, size_t stride, uint16_t* plain, size_t len) {
    const hn::ScalableTag<uint16_t> d16;
    const size_t lanes = hn::Lanes(d16);
    size_t i = 0;
    for (; i + lanes <= len; i += lanes) AddRowsAt<kRows, kFirst>(d16, row, stride, plain, i);
    for (; i < len; ++i) AddRowsAt<kRows, kFirst>(OneLane<uint16_t>(), row, stride, plain, i);
}

// plain[i] = the plain sum of bytes i of `rows` rows (at most kRowsIn16Bits), four at a time.
void PlainSum(const uint8_t* row, size_t stride, unsigned rows, uint16_t* plain, size_t len) {
    for (unsigned done = 0; done < rows;) {
        const uint8_t* next = row + done * stride;
        const unsigned left = rows - done;
        if (left >= 4) {
            done == 0 ? AddRows<4, true>(next, stride, plain, len)
                      : AddRows<4, false>(next, stride, plain, len);
            done += 4;
        } else {
            done == 0 ? AddRows<1, true>(next, stride, plain, len)
                      : AddRows<1, false>(next, stride, plain, len);
            done += 1;
        }
    }
}

void SumRows(const uint8_t* firstRow, size_t stride, const uint32_t* weights, unsigned count,
             size_t bytes, uint32_t* sums) {
    // In area averaging the rows strictly between the first and the last share one weight: their
    // bytes are added plainly first, in 16 bits, and multiplied once.
    const unsigned inner = count > 2 ? count - 2 : 0;
    bool innerShared = inner >= 2;
    for (unsigned k = 2; k + 1 < count && innerShared; ++k) innerShared = weights[k] == weights[1];
    const uint8_t* lastRow = firstRow + (count - 1) * stride;

    alignas(64) uint16_t plain[kChunk];
    for (size_t c0 = 0; c0 < bytes; c0 += kChunk) {
        const size_t len = std::min(kChunk, bytes - c0);
        uint32_t* s = sums + c0;
        AddWeightedBytes<true>(firstRow + c0, weights[0], s, len);
        if (count == 1) continue;
        if (innerShared) {
            for (unsigned k = 1; k + 1 < count; k += kRowsIn16Bits) {
                const unsigned rows = std::min(kRowsIn16Bits, count - 1 - k);
                PlainSum(firstRow + k * stride + c0, stride, rows, plain, len);
                AddWeightedWords(plain, weights[1], s, len);
            }
        } else {
            for (unsigned k = 1; k + 1 < count; ++k)
                AddWeightedBytes<false>(firstRow + k * stride + c0, weights[k], s, len);
        }
        AddWeightedBytes<false>(lastRow + c0, weights[count - 1], s, len);
    }
}

// ---- Resampling, horizontal pass ----------------------------------------------------------------

// sum + w * in[0 .. Lanes(dd)). The sums are below 2^24, so they read as signed 32-bit
// integers unchanged.
template <class DD>
HWY_INLINE hn::Vec<DD> AddTap(DD dd, hn::Vec<DD> sum, uint32_t w, const uint32_t* in) {
    const hn::Rebind<int32_t, DD> di32;
    const hn::Rebind<uint32_t, DD> du32;
    const auto values = hn::PromoteTo(dd, hn::BitCast(di32, hn::LoadU(du32, in)));
    return hn::MulAdd(hn::Set(dd, static_cast<double>(w)), values, sum);
}

// One destination pixel. Its three channels (and a spare lane) are summed in double precision,
// in one vector of four lanes or in as many narrower ones as it takes. Every product and sum is
// an integer below 2^41 and so exact, whatever the order; the quotient's floor is exact as
// well, since a quotient that is no integer lies at least 1 / total below the next one, far
// more than the rounding of the division.
template <class DD>
HWY_INLINE void SumColumnsPixel(DD dd, const uint32_t* in, const uint32_t* w, unsigned count,
                                hn::Vec<DD> half, hn::Vec<DD> total, uint8_t* out) {
    constexpr size_t kLanes = hn::MaxLanes(DD());
    constexpr size_t kParts = (3 + kLanes - 1) / kLanes;
    const hn::Rebind<int32_t, DD> di32;
    alignas(16) int32_t q[kParts * kLanes];
    for (size_t part = 0; part < kParts; ++part) {
        // Taps alternate between two sums, which halves the chain of dependent additions.
        const uint32_t* p = in + part * kLanes;
        auto even = hn::Zero(dd);
        auto odd = hn::Zero(dd);
        unsigned k = 0;
        for (; k + 2 <= count; k += 2, p += 6) {
            even = AddTap(dd, even, w[k], p);
            odd = AddTap(dd, odd, w[k + 1], p + 3);
        }
        if (k < count) even = AddTap(dd, even, w[k], p);
        // The spare lane's quotient, whatever it is, converts without harm and is dropped.
        const auto quotient = hn::Div(hn::Add(hn::Add(even, odd), half), total);
        hn::Store(hn::DemoteTo(di32, quotient), di32, q + part * kLanes);
    }
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(q[c]);
}

void SumColumns(const uint32_t* sums, const AxisWeights& columns, uint64_t total, unsigned dstWidth,
                uint8_t* out) {
    const hn::CappedTag<double, 4> dd;
    const uint64_t roundingHalf = total / 2;  // as the scalar form rounds, odd totals too
    const auto half = hn::Set(dd, static_cast<double>(roundingHalf));
    const auto divisor = hn::Set(dd, static_cast<double>(total));
    for (unsigned x = 0; x < dstWidth; ++x, out += 3) {
        SumColumnsPixel(dd, sums + size_t{columns.first[x]} * 3, columns.WeightsOf(x),
                        columns.Count(x), half, divisor, out);
    }
}

}  // namespace imgdll::ops::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imgdll::ops {

HWY_EXPORT(BlurRow);
HWY_EXPORT(AddDetail);
HWY_EXPORT(ScaleBytes);
HWY_EXPORT(SumRows);
HWY_EXPORT(SumColumns);

void BlurRow(const uint8_t* const* rows, int radius, const uint16_t* weights, size_t bytes,
             uint16_t* scratch, uint8_t* out) {
    HWY_DYNAMIC_DISPATCH(BlurRow)(rows, radius, weights, bytes, scratch, out);
}

void AddDetail(const uint8_t* original, uint8_t* row, size_t bytes, int gain) {
    HWY_DYNAMIC_DISPATCH(AddDetail)(original, row, bytes, gain);
}

void ScaleBytes(const uint8_t* in, uint8_t* out, size_t count, uint32_t multiplier,
                unsigned shift) {
    HWY_DYNAMIC_DISPATCH(ScaleBytes)(in, out, count, multiplier, shift);
}

void SumRows(const uint8_t* firstRow, size_t stride, const uint32_t* weights, unsigned count,
             size_t bytes, uint32_t* sums) {
    HWY_DYNAMIC_DISPATCH(SumRows)(firstRow, stride, weights, count, bytes, sums);
}

void SumColumns(const uint32_t* sums, const AxisWeights& columns, uint64_t total, unsigned dstWidth,
                uint8_t* out) {
    HWY_DYNAMIC_DISPATCH(SumColumns)(sums, columns, total, dstWidth, out);
}

std::vector<int64_t> VectorTargets() { return hwy::SupportedAndGeneratedTargets(); }

const char* VectorTargetName(int64_t target) { return hwy::TargetName(target); }

void UseVectorTarget(int64_t target) { hwy::SetSupportedTargetsForTest(target); }

}  // namespace imgdll::ops
#endif  // HWY_ONCE
