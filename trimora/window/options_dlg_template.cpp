/*
 * Describes the Options window purely as static data: one control table, the tool tip bindings and
 * the texts they point to. The three functions at the end hand these tables out, and nothing here
 * creates a widget or reads a setting. The tables are joined by number alone: a control id from
 * the template leads to a string id in the bindings, and that id leads to a text in the string
 * table. A change to an id in one table therefore has to be carried through the others.
 */
#include "trimora/options_dlg_template.h"

namespace trimora {
namespace {

using ui::ControlKind;
namespace st = ui::style;

// Every edit box in the template carries this style. The quality and file size boxes add
// st::kDisabled to it and so start out greyed, while the two output size boxes use it alone.
constexpr uint32_t kNumberEdit = st::kNumber;

// The output type list, in the order of core::ListedOutputTypes.
const char* const kOutputTypeItems[] = {
    "JPG File (*.JPG)",  "24-bit PNG File (*.PNG)", "8-Bit PNG File (*.PNG)", "24-bit BMP (*.BMP)",
    "8-bit BMP (*.BMP)", "4-bit BMP (*.BMP)",       "WebP File (*.WEBP)",     "AVIF File (*.AVIF)",
};

// Template 149: 194 x 250 dialog units, caption "Options". The file size group sits below
// the buttons so that every earlier control keeps its place.
const ui::ControlTemplate kOptionsDlgControls[] = {
    {-1, ControlKind::GroupBox, "Jpeg Options", 7, 1, 180, 63, 0},
    {IDC_PROGRESSIVE, ControlKind::CheckBox, "Progressive", 25, 14, 53, 10, 0},
    {IDC_QUALITY_EDIT, ControlKind::Edit, nullptr, 25, 29, 21, 14, kNumberEdit | st::kDisabled},
    {IDC_QUALITY_SLIDER, ControlKind::Trackbar, "Slider1", 49, 29, 131, 14,
     st::kNoTicks | st::kBorder},
    {-1, ControlKind::Text, "Best Compression", 35, 44, 42, 17, st::kAlignCenter},
    {-1, ControlKind::Text, "Best Quality", 159, 44, 22, 17, st::kAlignCenter},
    {-1, ControlKind::GroupBox, "Image (Save/Preview)", 7, 66, 180, 59, 0},
    {IDC_DECIMATE, ControlKind::CheckBox, "Use Pixel Averaging Method", 25, 80, 105, 10, 0},
    {IDC_PREVIEW_SAVE, ControlKind::CheckBox, "Preview Actual Output Image", 25, 90, 104, 10, 0},
    {-1, ControlKind::Text, "Output Image Type:", 25, 105, 63, 8, 0},
    {IDC_OUTPUT_TYPE, ControlKind::ComboBox, nullptr, 91, 103, 89, 71, 0, kOutputTypeItems},
    {-1, ControlKind::GroupBox, "Resize Options", 7, 130, 180, 65, 0},
    {IDC_SCALE, ControlKind::RadioButton, "Scale", 23, 142, 34, 10, st::kGroupStart},
    {IDC_CROP, ControlKind::RadioButton, "Crop", 76, 142, 31, 10, 0},
    {-1, ControlKind::Text, "Original", 38, 157, 24, 8, 0},
    {-1, ControlKind::Text, "Crop values", 72, 157, 44, 8, 0},
    {-1, ControlKind::Text, "Output size:", 120, 157, 48, 8, 0},
    {-1, ControlKind::Text, "Width:", 15, 169, 22, 8, 0},
    {-1, ControlKind::Text, "Height:", 15, 181, 24, 8, 0},
    {IDC_SOURCE_WIDTH, ControlKind::Text, "640", 45, 169, 27, 8, 0},
    {IDC_SOURCE_HEIGHT, ControlKind::Text, "480", 45, 181, 27, 8, 0},
    {IDC_CROP_WIDTH, ControlKind::Text, "640", 79, 169, 27, 8, 0},
    {IDC_CROP_HEIGHT, ControlKind::Text, "480", 79, 181, 27, 8, 0},
    {IDC_OUTPUT_WIDTH, ControlKind::Edit, nullptr, 124, 166, 26, 12, kNumberEdit},
    {IDC_OUTPUT_HEIGHT, ControlKind::Edit, nullptr, 124, 178, 26, 12, kNumberEdit},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 83, 201, 50, 14, 0},
    {IDOK, ControlKind::DefaultPushButton, "OK", 137, 201, 50, 14, 0},
    {-1, ControlKind::GroupBox, "File Size", 7, 219, 180, 27, 0},
    {IDC_LIMIT_FILE_SIZE, ControlKind::CheckBox, "Limit file size to", 25, 231, 70, 10, 0},
    {IDC_MAX_FILE_KB, ControlKind::Edit, nullptr, 98, 229, 40, 12, kNumberEdit | st::kDisabled},
    {-1, ControlKind::Text, "KB", 142, 231, 15, 8, 0},
};

// The arguments are template number, width, height and controls. The lowest group ends at 219 + 27
// = 246, so a height of 250 leaves 4 units below it; a control added further down needs a larger
// height.
const ui::DialogTemplate kOptionsDlgTemplate{149, 194, 250, kOptionsDlgControls};

// Pairs a control id with a string id, not with the text itself. IDC_PREVIEW_SAVE, for example,
// gives 237, which selects the text about the external viewer. The quality edit box has no entry
// here; its slider has one.
const ToolTipBinding kOptionsDlgToolTips[] = {
    {IDC_PROGRESSIVE, 227},
    {IDC_QUALITY_SLIDER, 228},
    {IDC_DECIMATE, 229},
    {IDC_PREVIEW_SAVE, 237},
    {IDC_OUTPUT_TYPE, 230},
    {IDC_SCALE, 231},
    {IDC_CROP, 232},
    {IDC_OUTPUT_WIDTH, 233},
    {IDC_OUTPUT_HEIGHT, 234},
    {IDCANCEL, 235},
    {IDOK, 236},
    {IDC_LIMIT_FILE_SIZE, 238},
    {IDC_MAX_FILE_KB, 239},
};

// Each id used by the bindings above, 227 to 239, occurs here exactly once. The order differs from
// that of the bindings, so entries are matched by id and not by position.
const ui::StringResource kOptionsDlgStrings[] = {
    {227, "If checked, images will be written in Progressive JPEG format"},
    {228, "Trade off file size for image quality"},
    {229, "If checked, images will be reduced using pixel averaging"},
    {230, "Set default output image type to JPG, PNG, or BMP"},
    {231, "Reduce entire image while maintaining original aspect ratio"},
    {232, "Select partial area of image to reduce"},
    {233, "Enter resolution in pixels for output size width"},
    {234, "Enter resolution in pixels for output size height"},
    {235, "Ignore any changes and close this window"},
    {236, "Accept these values and close this window"},
    {237, "If checked, save the image and launch an external viewer to view the image"},
    {238, "If checked, Save lowers the quality or the size until the file fits the limit"},
    {239, "Enter the largest file size in kilobytes (1 KB = 1024 bytes)"},
};

}  // namespace

// Refers to a constant with static lifetime, so callers may keep the reference.
const ui::DialogTemplate& OptionsDlgTemplate() { return kOptionsDlgTemplate; }
// The span views the static array and copies nothing.
std::span<const ToolTipBinding> OptionsDlgToolTips() { return kOptionsDlgToolTips; }
std::span<const ui::StringResource> OptionsDlgStrings() { return kOptionsDlgStrings; }

}  // namespace trimora
