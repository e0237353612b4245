// Fitting an output file into a size limit: the highest quality that fits, and a smaller output
// where no quality does. Pure logic over an injected encoder, so it is tested without files.
#pragma once

#include "core/errors/error.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace core {

// The lowest quality the limit may lower a lossy output to.
inline constexpr int kLowestLimitedQuality = 20;

// One encoding of the output: its bytes, or why there are none.
struct Encoding {
    std::vector<uint8_t> bytes;
    Error error;
};

// Encodes the output at `quality` (ignored by lossless types) and `width` x `height`.
using EncodeOutput = std::function<Encoding(int quality, unsigned width, unsigned height)>;

struct SizeLimitRequest {
    uint64_t maxBytes = 0;  // the limit; never 0
    bool lossy = false;     // quality is searched (JPEG, WebP, AVIF)
    int quality = 85;       // the quality asked for: the limit only lowers it
    unsigned width = 0;     // the output's size as asked for
    unsigned height = 0;
    bool mayShrink = true;  // the output's size may be reduced (not for square textures)
};

struct SizeLimitResult {
    Error error;                 // an encoding failed
    bool fits = false;           // `bytes` is at most the limit
    std::vector<uint8_t> bytes;  // the chosen encoding (empty unless it fits)
    int quality = 0;
    unsigned width = 0;
    unsigned height = 0;
    int encodes = 0;
    bool shrunk() const;  // the output's size had to be reduced
    unsigned requestedWidth = 0;
    unsigned requestedHeight = 0;
};

// The quality search costs at most 8 encodes (the quality asked for, then a bisection of
// 20 .. quality - 1) and ends on a quality that fits whose next step up does not, so the file is
// as large as a quality step allows. Only when quality 20 does not fit is the size reduced, in
// steps of at most 90 % of the sides (the first step is estimated from the file size), keeping
// quality 20, until it fits, and then bisected (4 encodes at most) between that size and the
// last one that did not fit, so the file stays near the limit.
SizeLimitResult FitWithinLimit(const SizeLimitRequest& request, const EncodeOutput& encode);

}  // namespace core
