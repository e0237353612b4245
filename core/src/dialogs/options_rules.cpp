/*
 * Carries the options between the session and a plain set of values, and checks the numbers typed
 * for them. ParseEditNumber reads the text for the size check, the file limit check and
 * OutputSizeEdits alike. While scale mode is on, OutputSizeEdits answers a change in one size edit
 * by setting the other through its callback, in the source's proportions.
 */
#include "core/dialogs/options_rules.h"

#include <algorithm>
#include <cstdint>

namespace core {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A side's lower bound: 16 while it is below 32 and the other side is at least 32.
unsigned LowerBound(unsigned side, unsigned other) {
    return side < kSmallestOutputSide && other >= kSmallestOutputSide ? kSmallestNarrowSide
                                                                      : kSmallestOutputSide;
}

// The other side at the source's proportions, truncated; 64-bit so that large sources cannot
// overflow the product.
unsigned Proportional(unsigned side, unsigned sourceSide, unsigned otherSourceSide) {
    // The caller must rule out a sourceSide of 0. With a 4000 by 3000 source, a width of 1000
    // gives 3000 * 1000 / 4000 = 750.
    return static_cast<unsigned>(static_cast<uint64_t>(otherSourceSide) * side / sourceSide);
}

}  // namespace

OptionsValues OptionsFromSession(const ImageSession& s) {
    OptionsValues v;
    v.progressive = s.options.m_bProgressive;
    v.quality = static_cast<unsigned>(s.options.m_nQuality);
    v.decimate = s.options.m_bDecimate;
    v.previewSave = s.options.m_bPreviewSave;
    v.scaleMode = s.options.m_bScaleMode;
    // typeIndex counts from 0 and m_nSaveAs from 1; WriteOptions adds the 1 back.
    v.typeIndex = s.options.m_nSaveAs - 1;
    v.outputWidth = s.geometry.m_nOutWidth;
    v.outputHeight = s.geometry.m_nOutHeight;
    v.maxFileKB = s.options.maxFileKB;
    return v;
}

void WriteOptions(ImageSession& s, const OptionsValues& v) {
    s.options.m_bProgressive = v.progressive;
    s.options.m_bScaleMode = v.scaleMode;
    s.options.m_bDecimate = v.decimate;
    s.options.m_bPreviewSave = v.previewSave;
    s.options.m_nQuality = static_cast<int>(v.quality);
    // The longer side becomes the single output size: 600 by 800 stores 800.
    s.geometry.m_nOutputSize = std::max(v.outputWidth, v.outputHeight);
    s.geometry.m_nOutHeight = v.outputHeight;
    s.geometry.m_nOutWidth = v.outputWidth;
    s.options.m_nSaveAs = v.typeIndex + 1;
    s.options.maxFileKB = v.maxFileKB;
}

Size CropSize(const ImageSession& s) {
    const SourceRect& c = s.geometry.m_rcCrop;
    return {static_cast<unsigned>(c.right - c.left + 1),
            static_cast<unsigned>(c.bottom - c.top + 1)};
}

// Gives nothing for blank text, a sign, a blank between digits or a number above UINT32_MAX.
// Leading zeros are accepted, so 007 gives 7.
std::optional<unsigned> ParseEditNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so value is at most UINT32_MAX before the next multiplication
        // and the 64-bit sum cannot wrap.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

OutputSizeCheck CheckOutputSize(std::string_view widthText, std::string_view heightText,
                                Size source) {
    // The height is parsed first, so when neither edit holds a number the refusal names the
    // height. The range checks below start with the width.
    const std::optional<unsigned> height = ParseEditNumber(heightText);
    if (!height) return OptionsRefusal{SizeEdit::Height, Error::NotANumber()};
    const std::optional<unsigned> width = ParseEditNumber(widthText);
    if (!width) return OptionsRefusal{SizeEdit::Width, Error::NotANumber()};

    // 20 by 40 gets a lower bound of 16 for the width, but 20 by 20 gets 32 for both sides and is
    // refused at the width.
    const unsigned minWidth = LowerBound(*width, *height);
    if (*width < minWidth || *width > source.width)
        return OptionsRefusal{SizeEdit::Width, Error::IntegerOutOfRange(minWidth, source.width)};
    const unsigned minHeight = LowerBound(*height, *width);
    if (*height < minHeight || *height > source.height)
        return OptionsRefusal{SizeEdit::Height, Error::IntegerOutOfRange(minHeight, source.height)};
    return AcceptedSize{*width, *height};
}

std::variant<unsigned, Error> CheckFileSizeLimit(bool limited, std::string_view text) {
    // 0 stands for no limit. A limit that was entered is at least 1, so the two cannot be
    // confused.
    if (!limited) return 0u;
    const std::optional<unsigned> kb = ParseEditNumber(text);
    if (!kb) return Error::NotANumber();
    if (*kb < 1 || *kb > kLargestFileLimitKB)
        return Error::IntegerOutOfRange(1, kLargestFileLimitKB);
    return *kb;
}

OutputSizeEdits::OutputSizeEdits(Size source, bool scaleMode, SetEditNumber setEdit)
    : m_source(source), m_bScaleMode(scaleMode), m_setEdit(std::move(setEdit)) {}

void OutputSizeEdits::Changed(SizeEdit edited, std::string_view widthText,
                              std::string_view heightText) {
    m_bChanged = true;
    if (!m_bScaleMode || m_bUpdating || m_source.width == 0 || m_source.height == 0) return;
    const bool width = edited == SizeEdit::Width;
    // Text that is not a number counts as 0: a typed side then falls below the smallest side and
    // leaves the other edit alone, while an unreadable other edit differs from a nonzero result
    // and is filled in.
    const unsigned typed = ParseEditNumber(width ? widthText : heightText).value_or(0);
    const unsigned shown = ParseEditNumber(width ? heightText : widthText).value_or(0);
    const unsigned typedSource = width ? m_source.width : m_source.height;
    const unsigned otherSource = width ? m_source.height : m_source.width;
    if (typed < kSmallestOutputSide || typed > typedSource) return;
    const unsigned other = Proportional(typed, typedSource, otherSource);
    if (other == shown || other > otherSource) return;
    // If setting the edit leads to another call of Changed, the flag ends that inner call early;
    // otherwise truncation could alter the number the user is typing.
    m_bUpdating = true;
    m_setEdit(width ? SizeEdit::Height : SizeEdit::Width, other);
    m_bUpdating = false;
}

void OutputSizeEdits::ChooseScale(std::string_view widthText, std::string_view heightText) {
    m_bChanged = true;
    m_bScaleMode = true;
    // Treats the width as the side just edited, so the height follows it as soon as scale mode is
    // chosen.
    Changed(SizeEdit::Width, widthText, heightText);
}

void OutputSizeEdits::ChooseCrop() {
    m_bChanged = true;
    m_bScaleMode = false;
}

}  // namespace core
