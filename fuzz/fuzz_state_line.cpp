// libFuzzer target: the state line. Session values written as a state line must be read back
// (it is a command line) as the same values; a difference aborts. The input gives the eight
// numbers, and its rest is read as a state line someone else wrote.
#include "core/runs/start_options.h"
#include "core/runs/state_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t Take(const uint8_t*& data, size_t& size) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) value |= uint32_t{*data} << (8 * i);
    int32_t result = 0;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values a session holds: crop and sizes not negative, rotation -1 to 2, blur 0 to 20.
    core::ImageSession session;
    session.geometry.m_rcCrop.left = Take(data, size) & INT32_MAX;
    session.geometry.m_rcCrop.right = Take(data, size) & INT32_MAX;
    session.geometry.m_rcCrop.top = Take(data, size) & INT32_MAX;
    session.geometry.m_rcCrop.bottom = Take(data, size) & INT32_MAX;
    session.adjustments.m_nRotation =
        static_cast<int>(static_cast<uint32_t>(Take(data, size)) % 4) - 1;
    session.geometry.m_nZoom = Take(data, size) & INT32_MAX;
    session.geometry.m_nOutputSize = static_cast<uint32_t>(Take(data, size) & INT32_MAX);
    session.adjustments.m_nBlurPos = static_cast<int>(static_cast<uint32_t>(Take(data, size)) % 21);

    const core::ParsedCommandLine back =
        core::ParseStartOptions(core::FormatStateLine(session) + " image.jpg");
    const core::StartOptions& o = back.options;
    if (o.restore.left != session.geometry.m_rcCrop.left ||
        o.restore.right != session.geometry.m_rcCrop.right ||
        o.restore.top != session.geometry.m_rcCrop.top ||
        o.restore.bottom != session.geometry.m_rcCrop.bottom ||
        o.rotation != session.adjustments.m_nRotation || o.zoom != session.geometry.m_nZoom ||
        o.outputSize != static_cast<int>(session.geometry.m_nOutputSize) ||
        o.blurPosition != session.adjustments.m_nBlurPos || back.mode != core::kStartRestore) {
        std::abort();
    }
    core::ParseStartOptions(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
