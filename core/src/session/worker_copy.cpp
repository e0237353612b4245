/*
 * Moves session state between an interactive session and work done on a separate copy.
 * CopyForWorker builds that copy field by field and leaves the preview image out, and TakeBackWork
 * later moves only the results back. For other pictures, SettingsForOtherPictures captures the
 * settings without any source picture, and SessionWithSettings turns them into a new session
 * marked as batch and not standalone.
 */
#include "core/session/worker_copy.h"

#include "core/session/pixel_memory.h"

#include <utility>

namespace core {

ImageSession CopyForWorker(const ImageSession& s) {
    ImageSession copy;
    copy.files = s.files;
    copy.options = s.options;
    copy.source.m_pSource = BorrowPixels(s.source.m_pSource);
    copy.source.m_nSrcWidth = s.source.m_nSrcWidth;
    copy.source.m_nSrcHeight = s.source.m_nSrcHeight;
    copy.source.pictureInfo = s.source.pictureInfo;
    copy.geometry = s.geometry;
    copy.view.m_ptOutputViewAt = s.view.m_ptOutputViewAt;
    copy.view.m_palette = s.view.m_palette;
    copy.view.m_strStatus = s.view.m_strStatus;
    copy.view.m_szViewArea = s.view.m_szViewArea;
    copy.adjustments = s.adjustments;
    copy.mode = s.mode;
    copy.lastSave = s.lastSave;
    copy.program = s.program;
    return copy;
}

PictureSettings SettingsForOtherPictures(const ImageSession& s) {
    return {s.program, s.options, s.adjustments, s.geometry.m_nOutputSize, s.geometry.m_nZoom};
}

ImageSession SessionWithSettings(const PictureSettings& settings) {
    ImageSession s = NewSession(*settings.program);
    s.options = settings.options;
    s.adjustments = settings.adjustments;
    s.geometry.m_nOutputSize = settings.outputSize;
    s.geometry.m_nZoom = settings.zoom;
    s.mode.m_bStandalone = false;
    s.mode.m_bBatch = true;
    return s;
}

void TakeBackWork(ImageSession& s, ImageSession&& worked) {
    s.files = std::move(worked.files);
    // Of the options only the save type returns, so other options changed in the session meanwhile
    // survive.
    s.options.m_nSaveAs = worked.options.m_nSaveAs;
    s.lastSave = worked.lastSave;
    // Work that made no preview leaves the session's present one in place.
    if (worked.view.m_pPreviewImage)
        s.view.m_pPreviewImage = std::move(worked.view.m_pPreviewImage);
}

}  // namespace core
