#include "core/geometry.h"
#include "core/geometry_policy.h"
#include "core/unattended_runs.h"

namespace core {
namespace {

class Fitted final : public GeometryPolicy {
public:
    void ComputeGeometry(ImageSession& s, int zoom) const override {
        core::ComputeGeometry(s, zoom);
    }
    void FitOriginalView(ImageSession& s) const override { core::FitOriginalView(s); }
    void MarkActualPixels(ImageSession& s) const override { core::MarkActualPixels(s); }
    void ApplyOutputSizeRule(ImageSession& s) const override { core::ApplyOutputSizeRule(s); }
    void SetOutputSizeFromSlider(ImageSession& s, int position) const override {
        s.geometry.m_nOutputSize = static_cast<unsigned>(position > 0 ? position : 0);
        s.geometry.m_sizeSlider.position = position;
        FitTargetToOutputSize(s);
    }
    void ApplyOutputSize(ImageSession& s) const override { core::ApplyOutputSize(s); }
    void ResetAfterLoad(ImageSession& s) const override { core::ResetAfterLoad(s); }
    void ResetForDefaultImage(ImageSession& s) const override { core::ResetForDefaultImage(s); }
    void ShowWholeImage(ImageSession& s) const override { core::ShowWholeImage(s); }
    void PrepareBatchGeometry(ImageSession& s) const override { core::PrepareBatchGeometry(s); }
    unsigned BatchReducedLongSide(const ImageSession& s) const override {
        return core::BatchReducedLongSide(s);
    }
    RenderResult RenderForSave(ImageSession& s) const override { return RenderOutput(s, false); }
};

}  // namespace

const GeometryPolicy& FittedGeometry() {
    static const Fitted policy;
    return policy;
}

const GeometryPolicy& ImageSession::Geometry() const {
    return program->layout == OutputLayout::Square ? SquareGeometry() : FittedGeometry();
}

}  // namespace core
