// Conversion to sRGB on a second thread that follows a decoder down the picture: the rows the
// decoder has finished are converted while it decodes the next ones, so that on a machine with
// two cores a tagged picture reads in about the time of an untagged one.
#pragma once

#include "colour/source_colours.h"
#include "internal_export.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace imgdll::colour {

class IMGDLL_INTERNAL ConcurrentConversion {
public:
    // Converts the `width` x `height` RGB picture at `rgb` (3 bytes a pixel, in place) from
    // `colours` to sRGB as its rows are reported done. Nothing runs for sRGB, and a small
    // picture or a one-core machine converts it whole in Finish.
    ConcurrentConversion(uint8_t* rgb, unsigned width, unsigned height, SourceColours colours);
    // Stops the helper without converting the rest (the read failed or was cancelled).
    ~ConcurrentConversion();
    ConcurrentConversion(const ConcurrentConversion&) = delete;
    ConcurrentConversion& operator=(const ConcurrentConversion&) = delete;

    // Rows [0, rows) hold their final samples.
    void RowsDone(unsigned rows);
    // Converts every row not yet converted and waits for the helper: the picture is then sRGB.
    void Finish();

private:
    void Follow();
    void Stop();

    uint8_t* m_rgb;
    unsigned m_width;
    unsigned m_height;
    SourceColours m_colours;
    std::mutex m_mutex;
    std::condition_variable m_rowsArrived;
    unsigned m_rowsDone = 0;  // guarded by m_mutex
    bool m_stopping = false;  // guarded by m_mutex
    std::thread m_helper;
};

}  // namespace imgdll::colour
