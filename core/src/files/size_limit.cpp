#include "core/files/size_limit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace core {
namespace {

// The largest factor one size step keeps, so each step makes real progress.
constexpr double kShrinkStep = 0.9;
// Aimed below the limit when estimating the first step: file size is only roughly proportional
// to the pixel count.
constexpr double kShrinkMargin = 0.95;
// Bisection steps between the size that fits and the last one that did not.
constexpr int kShrinkRefinements = 4;

class Search {
public:
    Search(const SizeLimitRequest& request, const EncodeOutput& encode)
        : m_request(request), m_encode(encode) {
        m_result.requestedWidth = request.width;
        m_result.requestedHeight = request.height;
    }

    // Encodes and keeps the encoding when it fits; false with the error set when it failed.
    bool Try(int quality, unsigned width, unsigned height, size_t& size) {
        ++m_result.encodes;
        Encoding encoding = m_encode(quality, width, height);
        if (encoding.error) {
            m_result.error = encoding.error;
            return false;
        }
        size = encoding.bytes.size();
        if (size <= m_request.maxBytes) {
            m_result.fits = true;
            m_result.bytes = std::move(encoding.bytes);
            m_result.quality = quality;
            m_result.width = width;
            m_result.height = height;
        }
        return true;
    }

    SizeLimitResult Run() {
        const unsigned w = m_request.width;
        const unsigned h = m_request.height;
        size_t size = 0;
        if (!Try(m_request.quality, w, h, size) || m_result.fits) return Finish();
        int quality = m_request.quality;
        if (m_request.lossy && quality > kLowestLimitedQuality) {
            // `fitting` fits (or is one below the range), `failing` does not.
            int fitting = kLowestLimitedQuality - 1;
            int failing = quality;
            while (failing - fitting > 1) {
                const int middle = fitting + (failing - fitting) / 2;
                size_t middleSize = 0;
                if (!Try(middle, w, h, middleSize)) return Finish();
                if (middleSize <= m_request.maxBytes) {
                    fitting = middle;
                } else {
                    failing = middle;
                    size = middleSize;
                }
            }
            if (m_result.fits) return Finish();
            quality = kLowestLimitedQuality;
        }
        if (!m_request.mayShrink) return Finish();
        Shrink(quality, size);
        return Finish();
    }

private:
    // The output's sides at `factor` of the size asked for, at least 1 pixel.
    std::pair<unsigned, unsigned> SidesAt(double factor) const {
        const auto side = [factor](unsigned s) {
            return std::max(1u, static_cast<unsigned>(std::lround(s * factor)));
        };
        return {side(m_request.width), side(m_request.height)};
    }

    // Reduces the size at `quality`, `size` being the file at the full size: steps down until a
    // size fits, then bisects between that and the last size that did not, so the file is not
    // needlessly small where detail vanishes faster than pixels.
    void Shrink(int quality, size_t size) {
        double failing = 1.0;
        double factor =
            std::min(kShrinkStep, std::sqrt(static_cast<double>(m_request.maxBytes) /
                                            static_cast<double>(std::max<size_t>(size, 1))) *
                                      kShrinkMargin);
        std::pair<unsigned, unsigned> last{m_request.width, m_request.height};
        while (true) {
            auto [w, h] = SidesAt(factor);
            // Rounding may keep a tiny side: make sure each step is smaller.
            if (w == last.first && h == last.second) {
                if (w == 1 && h == 1) return;
                w = std::max(1u, w - 1);
                h = std::max(1u, h - 1);
            }
            size_t stepSize = 0;
            if (!Try(quality, w, h, stepSize)) return;
            if (m_result.fits) break;
            failing = factor;
            last = {w, h};
            factor *= kShrinkStep;
        }
        for (int i = 0; i < kShrinkRefinements; ++i) {
            const double middle = (factor + failing) / 2;
            const auto [w, h] = SidesAt(middle);
            if (w <= m_result.width && h <= m_result.height) break;
            if (w >= last.first && h >= last.second) break;
            const SizeLimitResult kept = m_result;
            m_result.fits = false;
            size_t middleSize = 0;
            if (!Try(quality, w, h, middleSize)) return;
            if (m_result.fits) {
                factor = middle;
            } else {
                const int encodes = m_result.encodes;
                m_result = kept;
                m_result.encodes = encodes;
                failing = middle;
                last = {w, h};
            }
        }
    }

    SizeLimitResult Finish() {
        if (m_result.error) {
            m_result.fits = false;
            m_result.bytes.clear();
        }
        return std::move(m_result);
    }

    const SizeLimitRequest& m_request;
    const EncodeOutput& m_encode;
    SizeLimitResult m_result;
};

}  // namespace

bool SizeLimitResult::shrunk() const {
    return fits && (width != requestedWidth || height != requestedHeight);
}

SizeLimitResult FitWithinLimit(const SizeLimitRequest& request, const EncodeOutput& encode) {
    return Search(request, encode).Run();
}

}  // namespace core
