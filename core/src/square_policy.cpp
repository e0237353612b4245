/*
 * Implements the geometry rules for square output, mostly by delegating to shared square helpers
 * and writing the results into the session it is given. The policy object holds no data of its
 * own, so one instance serves every session. Most operations follow the same order: settle zoom,
 * output size and crop centre first, then compute the geometry, and fit the original view last.
 * Saving renders the output and pads it when it does not fill the square.
 */
#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core/square_geometry.h"
#include "src/geometry_support.h"

namespace core {
namespace {

using namespace geometry_support;

constexpr int kFillZoom = 80;

class Square final : public GeometryPolicy {
public:
    void ComputeGeometry(ImageSession& s, int zoom) const override {
        ComputeSquareGeometry(s, zoom, false);
    }
    void FitOriginalView(ImageSession& s) const override { FitSquareOriginalView(s); }
    void MarkActualPixels(ImageSession& s) const override { MarkSquareActualPixels(s); }
    void ApplyOutputSizeRule(ImageSession& s) const override { ApplySquareOutputSizeRule(s); }
    void SetOutputSizeFromSlider(ImageSession& s, int position) const override {
        // Positions of 1 or less count as one step, so 0 gives a size of one kSquareSizeStep and 3
        // gives three. The corrected position is written back to the slider, while everything
        // derived from the size waits for ApplyOutputSize.
        const int steps = position > 1 ? position : 1;
        s.geometry.m_nOutputSize = static_cast<unsigned>(steps) * kSquareSizeStep;
        s.geometry.m_sizeSlider.position = steps;
    }
    void ApplyOutputSize(ImageSession& s) const override {
        s.geometry.m_nDisplayRatio = DisplayRatio(s.geometry.m_nOutputSize);
        ComputeSquareGeometry(s, s.geometry.m_nZoom, false);
        MarkSquareActualPixels(s);
        FitSquareOriginalView(s);
    }
    // Rotation and adjustments carry over to the new picture.
    void ResetAfterLoad(ImageSession& s) const override {
        const unsigned w = s.source.m_nSrcWidth;
        const unsigned h = s.source.m_nSrcHeight;
        s.geometry.m_dViewScale = ViewScale(w, h);
        // Zooms from 0 to 100 carry over from the previous picture; -1 or 101 falls back to 80.
        if (s.geometry.m_nZoom < 0 || s.geometry.m_nZoom > 100) s.geometry.m_nZoom = kFillZoom;
        ApplySquareOutputSizeRule(s);
        s.geometry.m_rcCrop = s.geometry.m_rcRestore;
        // The centre has three sources in order: a restored crop, the middle of a small picture,
        // or the square default.
        if (HasRestoredCrop(s.geometry.m_rcCrop)) {
            s.geometry.m_ptCropCentre =
                RestoredCropCentre(s.geometry.m_rcCrop, s.geometry.m_dViewScale);
        } else if (w < kDefaultCentre && h < kDefaultCentre) {
            // Both sides must lie below kDefaultCentre for this case. The halves round down, so a
            // 101 x 60 picture that qualifies is centred at (50, 30).
            s.geometry.m_ptCropCentre = {static_cast<int>(w / 2), static_cast<int>(h / 2)};
        } else {
            s.geometry.m_ptCropCentre = SquareDefaultCentre(s);
        }
        ComputeSquareGeometry(s, s.geometry.m_nZoom, false);
        MarkSquareActualPixels(s);
        FitSquareOriginalView(s);
    }
    void ResetForDefaultImage(ImageSession& s) const override {
        s.geometry.m_nZoom = kFillZoom;
        s.adjustments.m_nBlurPos = 10;
        s.geometry.m_ptCropCentre = SquareDefaultCentre(s);
        ComputeSquareGeometry(s, kFillZoom, true);
        MarkSquareActualPixels(s);
        FitSquareOriginalView(s);
    }
    // A new picture starts cropped to fill the square (the no-padding best size).
    void ShowWholeImage(ImageSession& s) const override {
        s.geometry.m_nZoom = kFillZoom;
        s.geometry.m_ptCropCentre = {kDefaultCentre, kDefaultCentre};
        ComputeSquareGeometry(s, kFillZoom, true);
        FitSquareOriginalView(s);
    }
    void PrepareBatchGeometry(ImageSession& s) const override { MakeSquareInBatch(s); }
    unsigned BatchReducedLongSide(const ImageSession& /*session*/) const override { return 0; }
    RenderResult RenderForSave(ImageSession& s) const override {
        // One short side is enough to need padding: a size of 500 with a 500 x 400 output is
        // padded, while 500 x 500 is rendered directly.
        if (s.geometry.m_nOutputSize > s.geometry.m_nOutWidth ||
            s.geometry.m_nOutputSize > s.geometry.m_nOutHeight)
            return PadToSquare(s);
        return RenderOutput(s, false);
    }
};

}  // namespace

const GeometryPolicy& SquareGeometry() {
    static const Square policy;
    return policy;
}

}  // namespace core
