/*
 * Starts a session from a program's defaults for zoom and JPEG quality.
 */
#include "core/session/program.h"

#include "core/files/picture_information.h"
#include "core/session/image_session.h"

namespace core {

ImageSession NewSession(const Program& program) {
    ImageSession s;
    // Only the address is kept, so the program must outlive the session.
    s.program = &program;
    s.geometry.m_nZoom = program.startZoom;
    s.options.m_nQuality = program.jpegQuality;
    s.options.keepPictureInformation = KeepPictureInformationFromEnvironment();
    return s;
}

}  // namespace core
