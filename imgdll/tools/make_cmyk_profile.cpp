// Writes the suite's CMYK profile, used for CMYK pictures that carry no profile of their own.
//
// It is made here, from a small model of offset printing on coated paper, so that the suite
// ships a profile it may redistribute without conditions. The model:
// - the Neugebauer primaries without black (paper, the three inks, their two- and three-ink
//   overprints) are the solid colours that ISO 12647-2 gives for coated paper (paper type 1),
//   the characterisation every European and most American print shops work to;
// - black over any primary multiplies its reflectance by black's own, plus a little surface
//   reflection, which no ink coverage removes (four inks reach about L* 8, as presses do);
// - a tint of coverage a prints as a + 4 g a (1 - a), g being the dot gain at 50 %;
// - the primaries are mixed by the Demichel weights in Yule-Nielsen space (n = 2), which
//   accounts for the light scattered within the paper under the dots.
// The profile is an input profile (CMYK to Lab, relative to the paper, so unprinted paper
// is white) with a 17-point table, version 4.
//
// make_cmyk_profile OUTPUT.icc
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <lcms2.h>

namespace {

struct Reflectance {
    double x, y, z;  // relative to the paper: paper is (1, 1, 1)
};

// Solid Lab values (D50, 2 degrees) of ISO 12647-2 for paper type 1, indexed by the inks they
// hold: bit 0 cyan, bit 1 magenta, bit 2 yellow.
constexpr std::array<cmsCIELab, 8> kSolids = {{
    {95, 0, -2},     // paper
    {55, -37, -50},  // cyan
    {48, 74, -3},    // magenta
    {24, 22, -46},   // cyan + magenta
    {89, -5, 93},    // yellow
    {50, -65, 27},   // cyan + yellow
    {47, 68, 48},    // magenta + yellow
    {23, 0, 0},      // all three
}};
constexpr cmsCIELab kBlack = {16, 0, 0};

constexpr double kDotGain = 0.10;  // at 50 % coverage
constexpr double kYuleNielsen = 2.0;
constexpr double kSurface = 0.005;  // reflected before the light reaches the inks

Reflectance ToReflectance(const cmsCIELab& lab, const cmsCIEXYZ& paper) {
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    return {xyz.X / paper.X, xyz.Y / paper.Y, xyz.Z / paper.Z};
}

struct Model {
    std::array<Reflectance, 16> primaries;  // bit 3: black

    Model() {
        cmsCIEXYZ paper;
        cmsLab2XYZ(cmsD50_XYZ(), &paper, &kSolids[0]);
        const Reflectance black = ToReflectance(kBlack, paper);
        for (unsigned i = 0; i < 8; ++i) {
            const Reflectance r = ToReflectance(kSolids[i], paper);
            primaries[i] = r;
            primaries[i | 8] = i == 0
                                   ? black
                                   : Reflectance{r.x * black.x + kSurface, r.y * black.y + kSurface,
                                                 r.z * black.z + kSurface};
        }
    }

    static double Printed(double coverage) {
        return std::clamp(coverage + 4 * kDotGain * coverage * (1 - coverage), 0.0, 1.0);
    }

    Reflectance operator()(const double ink[4]) const {
        double cover[4];
        for (int i = 0; i < 4; ++i) cover[i] = Printed(ink[i]);
        Reflectance sum = {0, 0, 0};
        for (unsigned corner = 0; corner < 16; ++corner) {
            double weight = 1;
            for (unsigned i = 0; i < 4; ++i) {
                weight *= (corner >> i & 1) != 0 ? cover[i] : 1 - cover[i];
            }
            const Reflectance& p = primaries[corner];
            sum.x += weight * std::pow(p.x, 1 / kYuleNielsen);
            sum.y += weight * std::pow(p.y, 1 / kYuleNielsen);
            sum.z += weight * std::pow(p.z, 1 / kYuleNielsen);
        }
        return {std::pow(sum.x, kYuleNielsen), std::pow(sum.y, kYuleNielsen),
                std::pow(sum.z, kYuleNielsen)};
    }
};

int Sample(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const Model& model = *static_cast<const Model*>(cargo);
    double ink[4];
    for (int i = 0; i < 4; ++i) ink[i] = in[i] / 65535.0;
    const Reflectance r = model(ink);
    const cmsCIEXYZ* white = cmsD50_XYZ();
    const cmsCIEXYZ xyz = {r.x * white->X, r.y * white->Y, r.z * white->Z};
    cmsCIELab lab;
    cmsXYZ2Lab(white, &lab, &xyz);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

bool SetText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    const bool ok =
        mlu != nullptr && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cmyk_profile OUTPUT.icc\n");
        return 2;
    }
    static const Model kModel;
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    bool ok = profile != nullptr && pipeline != nullptr && table != nullptr;
    if (ok) {
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigInputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
        cmsSetHeaderRenderingIntent(profile, INTENT_RELATIVE_COLORIMETRIC);
        // The tag's form (lutAToBType) wants curves on both sides of the table: identities.
        ok = cmsStageSampleCLut16bit(table, Sample, const_cast<Model*>(&kModel), 0) &&
             cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
        table = nullptr;  // owned by the pipeline now
        ok = ok &&
             cmsPipelineInsertStage(pipeline, cmsAT_BEGIN,
                                    cmsStageAllocToneCurves(nullptr, 4, nullptr)) &&
             cmsPipelineInsertStage(pipeline, cmsAT_END,
                                    cmsStageAllocToneCurves(nullptr, 3, nullptr));
        // One table serves every intent; lcms2 looks for the colorimetric one by name when it
        // finds the black point.
        ok = ok && cmsWriteTag(profile, cmsSigAToB0Tag, pipeline) &&
             cmsLinkTag(profile, cmsSigAToB1Tag, cmsSigAToB0Tag) &&
             cmsLinkTag(profile, cmsSigAToB2Tag, cmsSigAToB0Tag) &&
             cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
             SetText(profile, cmsSigProfileDescriptionTag,
                     "Kelvane coated offset CMYK (model of ISO 12647-2 paper type 1)") &&
             SetText(profile, cmsSigCopyrightTag, "No copyright, use freely") &&
             cmsSaveProfileToFile(profile, argv[1]);
    }
    if (table != nullptr) cmsStageFree(table);
    if (pipeline != nullptr) cmsPipelineFree(pipeline);
    if (profile != nullptr) cmsCloseProfile(profile);
    if (!ok) std::fprintf(stderr, "make_cmyk_profile: could not write %s\n", argv[1]);
    return ok ? 0 : 1;
}
