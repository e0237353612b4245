/*
 * Empties the session's source state in one place, render cache included, so no old pixels or
 * sizes stay behind.
 */
#include "src/files/loading_helpers.h"

namespace core::detail {

void ClearSource(ImageSession& s) {
    s.source.m_pSource.reset();
    s.view.m_pOriginalView.reset();
    s.view.renderCache = {};
    s.source.pictureInfo.clear();
    s.source.m_nSrcWidth = 0;
    s.source.m_nSrcHeight = 0;
    s.geometry.m_nOutWidth = 0;
    s.geometry.m_nOutHeight = 0;
}

}  // namespace core::detail
