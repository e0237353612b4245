// Pictures the Qt window tests open: 24-bit BMP files written into a test's temporary folder.
#pragma once

#include "imaging_library.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <vector>

namespace test_support {

// Sets the red, green and blue of pixel (x, y).
using PixelPainter = std::function<void(unsigned x, unsigned y, uint8_t* rgb)>;

// Writes `name` into `dir`: a width x height picture painted by `paint`. Its path, or an empty
// string when it could not be written.
inline QString WriteBmpPicture(const QTemporaryDir& dir, const QString& name, unsigned width,
                               unsigned height, const PixelPainter& paint) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            paint(x, y, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
    QString path = dir.filePath(name);
    if (!ImgWriteBmp24(QFile::encodeName(path).constData(), rgb.data(), width, height)) return {};
    return path;
}

}  // namespace test_support
