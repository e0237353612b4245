// The filter steps of a render: sharpening, lightening or darkening, smoothing, in that order, at
// the source's size.
#pragma once

#include "core/errors/error.h"
#include "core/session/image_session.h"

#include <cstdint>
#include <functional>

namespace core::detail {

// Receives the status word of each step of a render.
using StatusNote = std::function<void(const char*)>;

// The filters a render applies: none on screen without Auto Update.
FilterSettings FiltersOf(const Adjustments& adjustments, bool adjust);

// The source as the filters of `wanted` make it: the source itself without filters, else a
// picture of the source's size that stays valid until the next render with the same `cache`
// (or, without a cache, as long as the returned owner lives). Null, with the error, when a step
// fails.
struct FilteredSource {
    const uint8_t* pixels = nullptr;
    PixelBuffer owner;  // the filtered picture when no cache keeps it
    Error error;
};

// Runs the filters. With `cache` (on-screen renders) the pictures it keeps serve when they were
// made with the same filters, and this render's are kept for the next one; a render from scratch
// and one from the cache give the same bytes.
FilteredSource FilterSource(const ImageSession& s, const FilterSettings& wanted,
                            const StatusNote& note, RenderCache* cache);

}  // namespace core::detail
