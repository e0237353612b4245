// Renders a Windows Metafile held in memory into an RGB picture that fits a maximum size
// keeping the picture's aspect, over a background colour.
#pragma once

#include "codec_io/rgb_image.h"
#include "imaging_library.h"

#include <cstdint>
#include <span>

namespace imgdll::wmf {

// The picture's frame is the placeable header's bounding box, or for a plain metafile the
// window its first SetWindowOrg/SetWindowExt records set, or failing those the box around what
// it draws. The output is the frame scaled by
// min(maxWidth / frame width, maxHeight / frame height), each side at least 1.
// Returns IMG_ERR_NONE, IMG_ERR_FILE_READ (malformed or hostile file, or one whose drawing
// exceeds the work budget), IMG_ERR_BAD_PARAM (a zero maximum), IMG_ERR_NO_MEMORY or
// IMG_ERR_CANCELLED.
int RenderWmf(std::span<const uint8_t> file, unsigned maxWidth, unsigned maxHeight,
              ImgColorRef background, RgbImage& image, bool reportProgress);

}  // namespace imgdll::wmf
