#include "core/files/size_limit.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

// The largest factor one size step keeps, so each step makes real progress.
constexpr double kShrinkStep = 0.9;
// Aimed below the limit when estimating the first step: file size is only roughly proportional
// to the pixel count.
constexpr double kShrinkMargin = 0.95;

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
    // Reduces the size at `quality`, `size` being the file at the full size.
    void Shrink(int quality, size_t size) {
        double factor =
            std::min(kShrinkStep, std::sqrt(static_cast<double>(m_request.maxBytes) /
                                            static_cast<double>(std::max<size_t>(size, 1))) *
                                      kShrinkMargin);
        unsigned lastW = m_request.width;
        unsigned lastH = m_request.height;
        while (true) {
            const auto side = [factor](unsigned s) {
                return std::max(1u, static_cast<unsigned>(std::lround(s * factor)));
            };
            unsigned w = side(m_request.width);
            unsigned h = side(m_request.height);
            // Rounding may keep a tiny side: make sure each step is smaller.
            if (w == lastW && h == lastH) {
                if (w == 1 && h == 1) return;
                w = std::max(1u, w - 1);
                h = std::max(1u, h - 1);
            }
            size_t stepSize = 0;
            if (!Try(quality, w, h, stepSize) || m_result.fits) return;
            lastW = w;
            lastH = h;
            factor *= kShrinkStep;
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
