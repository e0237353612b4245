/*
 * Describes the About window as static data: a control table, the template around it and the
 * pictures it uses, gathered in one ui::AboutBox.
 */
#include "trimora/trimora_about.h"

#include "trimora/main_dlg_template.h"

namespace trimora {
namespace {

using ui::ControlKind;
namespace st = ui::style;
namespace text = ui::about_texts;

// The id of the only button in the template.
constexpr int kIdOk = 1;

// Template 100: 271 x 111 dialog units.
const ui::ControlTemplate kAboutControls[] = {
    {-1, ControlKind::Text, "Trimora 1.0", 44, 7, 166, 8, st::kAlignCenter},
    {-1, ControlKind::Text, text::kNotice, 44, 18, 166, 8, st::kAlignCenter},
    {-1, ControlKind::Text, text::kRightsReserved, 44, 29, 166, 8, st::kAlignCenter},
    {-1, ControlKind::Text, text::kJpegGroup, 14, 95, 247, 8, st::kAlignCenter},
    {kIdOk, ControlKind::DefaultPushButton, "OK", 228, 7, 36, 14, st::kGroupStart},
    {-1, ControlKind::Picture, "128", 11, 8, 18, 20, 0},
    {ui::IDC_LINK_HOME, ControlKind::Text, text::kMakerSite, 83, 41, 89, 8, st::kAlignCenter},
    {ui::IDC_LINK_LIBRARY, ControlKind::Text, text::kImagingSite, 77, 79, 105, 8, st::kAlignCenter},
    {-1, ControlKind::Text, text::kImagingCredit, 14, 69, 247, 8, st::kAlignCenter},
    {-1, ControlKind::BlackFrame, nullptr, 14, 63, 247, 1, st::kSunkenEdge},
};

// Takes template number, width, height and controls; a control beyond 271 x 111 would lie outside
// the window.
const ui::DialogTemplate kAboutTemplate{100, 271, 111, kAboutControls};

const ui::PictureResource kAboutPictures[] = {
    {IDR_MAINFRAME, ":/trimora/icon128.xpm"},
    {ui::IDC_LINK_CURSOR, ":/trimora/cursor105.xpm", 6, 0},
};

}  // namespace

// The box is built on the first call and shared by later ones. It points to the template above,
// which has static lifetime, so the returned reference can be kept.
const ui::AboutBox& TrimoraAboutBox() {
    static const ui::AboutBox box{
        &kAboutTemplate, QStringLiteral("About Trimora"), kAboutPictures, {}, {}, {}};
    return box;
}

}  // namespace trimora
