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
        const int steps = position > 1 ? position : 1;
        s.m_nOutputSize = static_cast<unsigned>(steps) * kSquareSizeStep;
        s.m_sizeSlider.position = steps;
    }
    void ApplyOutputSize(ImageSession& s) const override {
        s.m_nDisplayRatio = DisplayRatio(s.m_nOutputSize);
        ComputeSquareGeometry(s, s.m_nZoom, false);
        MarkSquareActualPixels(s);
        FitSquareOriginalView(s);
    }
    // Rotation and adjustments carry over to the new picture.
    void ResetAfterLoad(ImageSession& s) const override {
        const unsigned w = s.m_nSrcWidth;
        const unsigned h = s.m_nSrcHeight;
        s.m_dViewScale = ViewScale(w, h);
        if (s.m_nZoom < 0 || s.m_nZoom > 100) s.m_nZoom = kFillZoom;
        ApplySquareOutputSizeRule(s);
        s.m_rcCrop = s.m_rcRestore;
        if (HasRestoredCrop(s.m_rcCrop)) {
            s.m_ptCropCentre = RestoredCropCentre(s.m_rcCrop, s.m_dViewScale);
        } else if (w < kDefaultCentre && h < kDefaultCentre) {
            s.m_ptCropCentre = {static_cast<int>(w / 2), static_cast<int>(h / 2)};
        } else {
            s.m_ptCropCentre = SquareDefaultCentre(s);
        }
        ComputeSquareGeometry(s, s.m_nZoom, false);
        MarkSquareActualPixels(s);
        FitSquareOriginalView(s);
    }
    void ResetForDefaultImage(ImageSession& s) const override {
        s.m_nZoom = kFillZoom;
        s.m_nBlurPos = 10;
        s.m_ptCropCentre = SquareDefaultCentre(s);
        ComputeSquareGeometry(s, kFillZoom, true);
        MarkSquareActualPixels(s);
        FitSquareOriginalView(s);
    }
    // A new picture starts cropped to fill the square (the no-padding best size).
    void ShowWholeImage(ImageSession& s) const override {
        s.m_nZoom = kFillZoom;
        s.m_ptCropCentre = {kDefaultCentre, kDefaultCentre};
        ComputeSquareGeometry(s, kFillZoom, true);
        FitSquareOriginalView(s);
    }
    void PrepareBatchGeometry(ImageSession& s) const override { MakeSquareInBatch(s); }
    unsigned BatchReducedLongSide(const ImageSession& /*session*/) const override { return 0; }
    RenderResult RenderForSave(ImageSession& s) const override {
        if (s.m_nOutputSize > s.m_nOutWidth || s.m_nOutputSize > s.m_nOutHeight)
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
