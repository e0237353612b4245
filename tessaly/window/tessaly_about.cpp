/*
 * Describes the About box as data and hands it out as one shared object. The control table gives
 * the layout, the picture table the drawings, and the paragraph is supplied apart from the layout,
 * matched to its edit field by id. TessalyAboutBox joins these parts on its first call and returns
 * the same object from then on.
 */
#include "tessaly/tessaly_about.h"

namespace tessaly {

const char kAboutParagraph[] =
    "Tessaly is freeware tuned for textures of 3D scenes such as VRML worlds, where the best "
    "size is a power of two, such as 256 x 256 pixels. For general photo work (cropping, "
    "resizing and touching up pictures for e-mail or the web) use its full-featured sibling "
    "Trimora, and see our Website for Kelvane's other products.";

namespace {

using ui::ControlKind;
namespace st = ui::style;
namespace text = ui::about_texts;

// This id and the next are local to the template; the paragraph's id appears twice, in its control
// row and in the box's text list, and must be the same in both.
constexpr int kIdOk = 1;
constexpr int kIdParagraph = 1072;
// The picture control names this icon by the text "128", so a new number has to go into that row
// too.
constexpr int kProgramIcon = 128;

// Template 100: 271 x 173 dialog units.
const ui::ControlTemplate kAboutControls[] = {
    {-1, ControlKind::Text, "Tessaly 1.0", 44, 7, 166, 8, st::kAlignCenter},
    {-1, ControlKind::Text, text::kNotice, 44, 17, 166, 8, st::kAlignCenter},
    {-1, ControlKind::Text, text::kRightsReserved, 44, 27, 166, 8, st::kAlignCenter},
    {kIdOk, ControlKind::DefaultPushButton, "OK", 228, 7, 36, 14, st::kGroupStart},
    {-1, ControlKind::Picture, "128", 11, 8, 18, 20, 0},
    {-1, ControlKind::Text, "For help, please see the readme file or visit our Website:", 40, 43,
     180, 8, st::kAlignCenter},
    {ui::IDC_LINK_HOME, ControlKind::Text, text::kMakerSite, 83, 53, 89, 8, st::kAlignCenter},
    {kIdParagraph, ControlKind::MultiLineEdit, nullptr, 12, 64, 251, 54,
     st::kDisabled | st::kBorder},
    {-1, ControlKind::BlackFrame, nullptr, 14, 125, 251, 1, st::kSunkenEdge},
    {-1, ControlKind::Text, text::kImagingCredit, 14, 132, 247, 8, st::kAlignCenter},
    {ui::IDC_LINK_LIBRARY, ControlKind::Text, text::kImagingSite, 77, 142, 105, 8,
     st::kAlignCenter},
    {-1, ControlKind::Text, text::kJpegGroup, 14, 158, 247, 8, st::kAlignCenter},
};

const ui::DialogTemplate kAboutTemplate{100, 271, 173, kAboutControls};

const ui::PictureResource kAboutPictures[] = {
    {kProgramIcon, ":/tessaly/icon128.xpm"},
    {ui::IDC_LINK_CURSOR, ":/tessaly/cursor105.xpm", 6, 0},
};

}  // namespace

const ui::AboutBox& TessalyAboutBox() {
    // Built on the first call, when the QString members are needed, and kept until the program
    // ends, so the returned reference stays valid. The edit field's row has a null text; the pair
    // with kIdParagraph supplies its words.
    static const ui::AboutBox box{&kAboutTemplate,
                                  QStringLiteral("About Tessaly"),
                                  kAboutPictures,
                                  {{kIdParagraph, QString::fromUtf8(kAboutParagraph)}},
                                  {},
                                  {}};
    return box;
}

}  // namespace tessaly
