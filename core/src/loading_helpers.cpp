/*
 * Empties the session's picture, its info and its sizes; crop, zoom and target sizes stay
 * untouched.
 */
#include "src/loading_helpers.h"

namespace core::detail {

void ClearSource(ImageSession& s) {
    s.m_pSource.reset();
    s.m_pOriginalView.reset();
    s.pictureInfo.clear();
    s.m_nSrcWidth = 0;
    s.m_nSrcHeight = 0;
    s.m_nOutWidth = 0;
    s.m_nOutHeight = 0;
}

}  // namespace core::detail
