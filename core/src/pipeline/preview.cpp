/*
 * Renders the preview image into the session or saves it as a file. Both paths run under a guard
 * that raises the preview-saving flag and puts the output file name back on leaving. A saved
 * preview's base path stays in the session, where RemovePreviewFiles picks it up.
 */
#include "core/pipeline/preview.h"

#include "core/files/saving.h"
#include "core/pipeline/output_pipeline.h"

#include <cstdio>
#include <utility>

namespace core {
namespace {

constexpr const char* kPreviewExtensions[] = {".PNG", ".BMP", ".JPG", ".WEBP", ".AVIF"};

// A preview saves without asking and in m_nSaveAs; the output file of the session is put back
// afterwards, whatever the save did.
class PreviewSaving {
public:
    explicit PreviewSaving(ImageSession& s) : m_s(s), m_keptOutputFile(s.files.m_strOutputFile) {
        m_s.mode.m_bPreviewSaving = true;
    }
    ~PreviewSaving() {
        m_s.mode.m_bPreviewSaving = false;
        m_s.files.m_strOutputFile = std::move(m_keptOutputFile);
    }
    PreviewSaving(const PreviewSaving&) = delete;
    PreviewSaving& operator=(const PreviewSaving&) = delete;

private:
    ImageSession& m_s;
    std::string m_keptOutputFile;
};

}  // namespace

// The >= test would also catch WEBP or AVIF values above kOutputBmp24, so those are compared
// first; the PNG values must lie below it.
std::string PreviewExtension(int saveAs) {
    if (saveAs == kOutputWebp) return ".WEBP";
    if (saveAs == kOutputAvif) return ".AVIF";
    if (saveAs >= kOutputBmp24) return ".BMP";
    if (saveAs == kOutputPng24 || saveAs == kOutputPng8) return ".PNG";
    return ".JPG";
}

void ReleasePreviewImage(ImageSession& s) { s.view.m_pPreviewImage.reset(); }

Error RenderPreviewImage(ImageSession& s) {
    const PreviewSaving preview(s);
    RenderResult image = RenderOutput(s, false);
    // A failed render returns no pixels, so the previous preview image is dropped here too.
    s.view.m_pPreviewImage = std::move(image.pixels);
    return image.error;
}

PreviewFile SavePreviewFile(ImageSession& s, const std::string& folder) {
    const PreviewSaving preview(s);
    PreviewFile file;
    file.extension = PreviewExtension(s.options.m_nSaveAs);
    s.files.m_strPreviewBase = folder + kPreviewBaseName;
    file.path = s.files.m_strPreviewBase + file.extension;
    s.files.m_strOutputFile = file.path;
    file.error = SaveOutput(s);
    // Even a failed save may have left a file behind.
    s.files.m_bPreviewWritten = true;
    return file;
}

void RemovePreviewFiles(ImageSession& s) {
    if (!s.files.m_bPreviewWritten) return;
    // The format may have changed between previews, so each extension is tried; std::remove on an
    // absent file merely fails.
    for (const char* extension : kPreviewExtensions)
        std::remove((s.files.m_strPreviewBase + extension).c_str());
}

}  // namespace core
