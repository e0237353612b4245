// The Options dialog's rules without its widgets: how the numeric edits are read, what OK
// accepts, how the width and height edits follow each other, what OK writes back, and the main
// window's refit afterwards in Scale and in Crop mode.
#include "core/dialogs/options_actions.h"
#include "core/dialogs/options_rules.h"
#include "core/errors/error_texts.h"
#include "core/files/file_types.h"
#include "core/geometry/geometry.h"
#include "core/session/session_actions.h"
#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

namespace core {
namespace {

using namespace testing_support;

constexpr Size kSource{1024, 768};

TEST(OptionsRules, EditNumbersAreUnsignedDecimalsOnly) {
    const struct {
        const char* text;
        std::optional<unsigned> number;
    } cases[] = {
        {"512", 512u},
        {" 40 ", 40u},
        {"0", 0u},
        {"4294967295", UINT32_MAX},
        {"4294967296", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseEditNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(OptionsRules, OkAcceptsSidesInTheirRangesAndNamesTheFirstOffendingEdit) {
    const std::string notANumber = "Please enter a positive integer.";
    const auto range = [](unsigned low, unsigned high) {
        return "Please enter an integer between " + std::to_string(low) + " and " +
               std::to_string(high) + ".";
    };
    const struct {
        const char* width;
        const char* height;
        std::optional<SizeEdit> refused;  // nothing: accepted
        std::string message;
    } cases[] = {
        {"512", "384", std::nullopt, ""},
        {"1024", "768", std::nullopt, ""},  // both bounds inclusive
        {"32", "32", std::nullopt, ""},
        {"20", "40", std::nullopt, ""},  // a narrow width while the height is at least 32
        {"40", "20", std::nullopt, ""},
        {"16", "32", std::nullopt, ""},
        {"15", "32", SizeEdit::Width, range(16, 1024)},
        {"40", "10", SizeEdit::Height, range(16, 768)},
        {"20", "20", SizeEdit::Width, range(32, 1024)},  // both narrow: 32 for each
        {"2000", "384", SizeEdit::Width, range(32, 1024)},
        {"1025", "384", SizeEdit::Width, range(32, 1024)},
        {"512", "769", SizeEdit::Height, range(32, 768)},
        {"0", "384", SizeEdit::Width, range(16, 1024)},
        // The width passes with its lowered bound; the height is the one refused.
        {"20", "2000", SizeEdit::Height, range(32, 768)},
        {"", "384", SizeEdit::Width, notANumber},
        {"512", "-3", SizeEdit::Height, notANumber},
        {"x", "", SizeEdit::Height, notANumber},  // the height is read first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        const OutputSizeCheck check = CheckOutputSize(c.width, c.height, kSource);
        if (!c.refused) {
            ASSERT_TRUE(std::holds_alternative<AcceptedSize>(check));
            EXPECT_EQ(std::get<AcceptedSize>(check).width, *ParseEditNumber(c.width));
            EXPECT_EQ(std::get<AcceptedSize>(check).height, *ParseEditNumber(c.height));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<OptionsRefusal>(check));
        const auto& refusal = std::get<OptionsRefusal>(check);
        EXPECT_EQ(refusal.edit, *c.refused);
        EXPECT_EQ(ErrorTexts(refusal.error), std::vector<std::string>{c.message});
    }
}

// Two edits wired as the dialog wires them: setting one's text reports the change back at once,
// so the update guard is exercised as in the window.
class TwoEdits {
public:
    TwoEdits(Size source, bool scaleMode, const std::string& width, const std::string& height)
        : width_(width), height_(height), edits_(source, scaleMode, [this](SizeEdit e, unsigned v) {
              ++writes_;
              Set(e, std::to_string(v));
          }) {}

    // A user typing `text` into an emptied edit, one key at a time.
    void Type(SizeEdit e, const std::string& text) {
        Set(e, "");
        for (const char c : text) Set(e, Text(e) + c);
    }
    void Set(SizeEdit e, const std::string& text) {
        (e == SizeEdit::Width ? width_ : height_) = text;
        edits_.Changed(e, width_, height_);
    }
    const std::string& Text(SizeEdit e) const { return e == SizeEdit::Width ? width_ : height_; }
    OutputSizeEdits& edits() { return edits_; }
    int writes() const { return writes_; }

private:
    std::string width_, height_;
    int writes_ = 0;
    OutputSizeEdits edits_;
};

TEST(OptionsRules, FileSizeLimitIsNoneWhileClearElseOneTo4194304KB) {
    const std::string notANumber = "Please enter a positive integer.";
    const std::string range = "Please enter an integer between 1 and 4194304.";
    const struct {
        bool limited;
        const char* text;
        unsigned kb;          // when accepted
        std::string message;  // empty: accepted
    } cases[] = {
        {false, "junk", 0, ""},         {true, "1", 1, ""},          {true, " 500 ", 500, ""},
        {true, "4194304", 4194304, ""}, {true, "4194305", 0, range}, {true, "0", 0, range},
        {true, "", 0, notANumber},      {true, "-5", 0, notANumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::variant<unsigned, Error> limit = CheckFileSizeLimit(c.limited, c.text);
        if (c.message.empty()) {
            ASSERT_TRUE(std::holds_alternative<unsigned>(limit));
            EXPECT_EQ(std::get<unsigned>(limit), c.kb);
        } else {
            ASSERT_TRUE(std::holds_alternative<Error>(limit));
            EXPECT_EQ(ErrorTexts(std::get<Error>(limit)), std::vector<std::string>{c.message});
        }
    }

    ImageSession s;
    OptionsValues values = OptionsFromSession(s);
    EXPECT_EQ(values.maxFileKB, 0u);
    values.maxFileKB = 250;
    WriteOptions(s, values);
    EXPECT_EQ(s.options.maxFileKB, 250u);
    EXPECT_EQ(OptionsFromSession(s).maxFileKB, 250u);
}

TEST(OptionsRules, SizeEditsFollowEachOtherInScaleModeOnly) {
    const struct {
        const char* name;
        Size source;
        bool scaleMode;
        SizeEdit typed;
        const char* text;
        const char* other;  // the other edit afterwards
    } cases[] = {
        {"width 512 gives 384", kSource, true, SizeEdit::Width, "512", "384"},
        {"height 300 gives 400", kSource, true, SizeEdit::Height, "300", "400"},
        {"width below 32 leaves the height", kSource, true, SizeEdit::Width, "20", "384"},
        {"width above the source leaves the height", kSource, true, SizeEdit::Width, "2000", "150"},
        {"text that is no number leaves the other", kSource, true, SizeEdit::Width, "5x", "384"},
        {"crop mode: independent", kSource, false, SizeEdit::Width, "640", "384"},
        // 333 x 166 / 1000 = 55 (truncated); the guard keeps the echo (1000 x 55 / 333 = 165)
        // from rewriting the width being typed.
        {"truncating, no echo", {1000, 333}, true, SizeEdit::Width, "500", "166"},
        {"a huge source does not overflow",
         {100000, 90000},
         true,
         SizeEdit::Width,
         "99999",
         "89999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoEdits edits(c.source, c.scaleMode, "512", "384");
        const SizeEdit other = c.typed == SizeEdit::Width ? SizeEdit::Height : SizeEdit::Width;
        // Typed key by key: "width above the source" leaves the height that "200" gave.
        edits.Type(c.typed, c.text);
        EXPECT_EQ(edits.Text(c.typed), c.text);
        EXPECT_EQ(edits.Text(other), c.other);
        EXPECT_TRUE(edits.edits().ResizeSettingsChanged());
    }
}

TEST(OptionsRules, ScaleMakesTheHeightFollowTheWidthAndCropSeversThem) {
    TwoEdits edits(kSource, false, "640", "480");
    EXPECT_FALSE(edits.edits().ResizeSettingsChanged());
    edits.edits().ChooseScale(edits.Text(SizeEdit::Width), edits.Text(SizeEdit::Height));
    EXPECT_TRUE(edits.edits().ScaleMode());
    EXPECT_TRUE(edits.edits().ResizeSettingsChanged());
    // 640 x 768 / 1024 = 480 already: nothing is written.
    EXPECT_EQ(edits.writes(), 0);

    edits.edits().ChooseCrop();
    edits.Type(SizeEdit::Height, "100");
    EXPECT_EQ(edits.Text(SizeEdit::Width), "640");
    edits.edits().ChooseScale(edits.Text(SizeEdit::Width), edits.Text(SizeEdit::Height));
    EXPECT_EQ(edits.Text(SizeEdit::Height), "480");
    EXPECT_EQ(edits.writes(), 1);
}

TEST(OptionsRules, WriteBackKeepsAnUnlistedTypeAndTakesTheLongerSideAsN) {
    ImageSession s;
    s.options.m_nSaveAs = kOutputIndexedTransparent;
    s.geometry.m_nOutWidth = 300;
    s.geometry.m_nOutHeight = 400;
    OptionsValues v = OptionsFromSession(s);
    EXPECT_EQ(ListPositionOfOutputType(v.typeIndex + 1), -1);  // no item of the list
    v.quality = 100;
    WriteOptions(s, v);
    EXPECT_EQ(s.options.m_nSaveAs, kOutputIndexedTransparent);
    EXPECT_EQ(s.options.m_nQuality, 100);
    EXPECT_EQ(s.geometry.m_nOutputSize, 400u);

    v.typeIndex = 3;
    v.outputWidth = 640;
    v.outputHeight = 480;
    WriteOptions(s, v);
    EXPECT_EQ(s.options.m_nSaveAs, 4);
    EXPECT_EQ(s.geometry.m_nOutputSize, 640u);
    EXPECT_EQ(s.geometry.m_nOutWidth, 640u);
    EXPECT_EQ(s.geometry.m_nOutHeight, 480u);
}

class OptionsRefit : public testing::Test {
protected:
    // A 1024 x 768 picture opened in standalone mode, zoomed to 30 and its frame moved to
    // (100, 80) of the original view.
    void SetUp() override {
        const std::string picture = folder_.File("picture.jpg");
        ASSERT_TRUE(WriteTestJpeg(picture, kSource.width, kSource.height));
        s_.files.m_strImageFile = picture;
        BeginWindowSession(s_, {299, 298});
        ASSERT_FALSE(OpenImageFile(s_, picture).error);
        ChangeZoom(s_, 30, ScrollPhase::End);
        const PixelRect& f = s_.geometry.m_rcCropFrame;
        PressFrame(s_, {(f.left + f.right) / 2, (f.top + f.bottom) / 2});
        ASSERT_TRUE(s_.view.m_bDragging);
        MoveFrame(s_, kCentre);
        ReleaseFrame(s_);
    }

    ViewUpdate Refit(bool scaleMode, unsigned width, unsigned height) {
        OptionsValues v = OptionsFromSession(s_);
        v.scaleMode = scaleMode;
        v.outputWidth = width;
        v.outputHeight = height;
        WriteOptions(s_, v);
        return RefitAfterOptions(s_);
    }

    static constexpr Point kCentre{100, 80};
    TempFolder folder_;
    ImageSession s_;
};

TEST_F(OptionsRefit, CropTakesTheEnteredSizeAtTheMarkAroundTheSameCentre) {
    const ViewUpdate update = Refit(false, 640, 480);
    EXPECT_FALSE(update.error);
    EXPECT_EQ(update.outputRenders, 1);
    EXPECT_TRUE(update.originalView && update.sizeOutputView);
    EXPECT_EQ(s_.geometry.m_nOutputSize, 640u);
    EXPECT_EQ(s_.geometry.m_sizeSlider.minimum, 32);
    EXPECT_EQ(s_.geometry.m_sizeSlider.maximum, 1024);
    EXPECT_EQ(s_.geometry.m_sizeSlider.position, 640);
    EXPECT_EQ(s_.geometry.m_nZoomMark, 58);
    EXPECT_EQ(s_.geometry.m_nZoom, 58);
    EXPECT_EQ(s_.geometry.m_nOutWidth, 640u);
    EXPECT_EQ(s_.geometry.m_nOutHeight, 480u);
    EXPECT_DOUBLE_EQ(s_.geometry.m_dAspectWH, 640.0 / 480.0);
    EXPECT_EQ(s_.geometry.m_rcCrop.right - s_.geometry.m_rcCrop.left, 636);
    EXPECT_EQ(s_.geometry.m_rcCrop.bottom - s_.geometry.m_rcCrop.top, 477);
    // The crop's centre is the frame's, in source pixels, within a view pixel.
    const double scale = s_.geometry.m_dViewScale;
    EXPECT_NEAR((s_.geometry.m_rcCrop.left + s_.geometry.m_rcCrop.right) / 2.0, kCentre.x * scale,
                scale);
    EXPECT_NEAR((s_.geometry.m_rcCrop.top + s_.geometry.m_rcCrop.bottom) / 2.0, kCentre.y * scale,
                scale);
    ASSERT_TRUE(s_.view.m_pOutputView);
    EXPECT_EQ(s_.view.m_pOutputView.width, 640u / 3);  // shown at 1:3
}

TEST_F(OptionsRefit, ScaleShowsTheWholePictureInItsOwnProportions) {
    Refit(false, 640, 480);
    const ViewUpdate update = Refit(true, 600, 450);
    EXPECT_FALSE(update.error);
    EXPECT_EQ(update.outputRenders, 1);
    EXPECT_EQ(s_.geometry.m_nOutputSize, 600u);
    EXPECT_EQ(s_.geometry.m_sizeSlider.maximum, 1024);
    EXPECT_EQ(s_.geometry.m_sizeSlider.position, 600);
    EXPECT_EQ(s_.geometry.m_nZoom, 100);
    EXPECT_TRUE(s_.CropCoversWholeSource());
    EXPECT_DOUBLE_EQ(s_.geometry.m_dAspectWH, 1024.0 / 768.0);
    EXPECT_EQ(s_.geometry.m_nTargetWidth, 600u);
    EXPECT_EQ(s_.geometry.m_nTargetHeight, 450u);
    EXPECT_EQ(s_.geometry.m_nOutWidth, 600u);
    EXPECT_EQ(s_.geometry.m_nOutHeight, 450u);
}

TEST_F(OptionsRefit, SizeSliderReachesTheSourceExtentAlongTheOutputsLongerSide) {
    // The zoom is the mark: trunc((1 - g) x 100 / (max(e, 1) - g)), g = S x 30 / N with
    // S = 1024 / 300, e from the source's short side (768 x W/H / target width).
    const struct {
        unsigned width, height;
        int maximum;
        int zoom;
    } cases[] = {
        {500, 500, 768, 59},  // a square output on a landscape source: the source's height;
                              // e = 1.536, g = 0.2048
        {300, 400, 768, 44},  // portrait output: e = 1.92, g = 0.256
        {640, 480, 1024, 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Refit(false, c.width, c.height);
        EXPECT_EQ(s_.geometry.m_sizeSlider.maximum, c.maximum);
        EXPECT_EQ(s_.geometry.m_nOutWidth, c.width);
        EXPECT_EQ(s_.geometry.m_nOutHeight, c.height);
        EXPECT_EQ(s_.geometry.m_nZoom, c.zoom);
    }
}

// A crop size so small that the smallest crop already enlarges puts the mark below 0; the zoom
// after the refit is the zoom slider's position, its lower end, not the raw mark.
TEST(OptionsCropRefit, ZoomIsTheSlidersPositionWhenTheMarkIsBelowZero) {
    const struct {
        unsigned w, h, outW, outH;
        int mark;
    } cases[] = {{4000, 3000, 320, 240, -2}, {3000, 2000, 200, 150, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        ImageSession s;
        InstallPixels(s, c.w, c.h);
        BeginWindowSession(s, {299, 298});
        ResetAfterLoad(s);
        OptionsValues v = OptionsFromSession(s);
        v.scaleMode = false;
        v.outputWidth = c.outW;
        v.outputHeight = c.outH;
        WriteOptions(s, v);
        RefitAfterOptions(s);
        EXPECT_EQ(s.geometry.m_nZoomMark, c.mark);
        EXPECT_EQ(s.geometry.m_nZoom, 0);
    }
}

}  // namespace
}  // namespace core
