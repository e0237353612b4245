/*
 * Builds a fresh session from the program's start values; it keeps a pointer to `program`, which
 * must outlive the session.
 */
#include "core/program.h"

#include "core/image_session.h"
#include "core/picture_information.h"

namespace core {

ImageSession NewSession(const Program& program) {
    ImageSession s;
    s.program = &program;
    s.geometry.m_nZoom = program.startZoom;
    s.options.m_nQuality = program.jpegQuality;
    s.options.keepPictureInformation = KeepPictureInformationFromEnvironment();
    return s;
}

}  // namespace core
