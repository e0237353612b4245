// CAboutDlg: a program's About box, built from the program's own template. The template's
// controls 1061 (the maker's site) and 1062 (the imaging libraries' site) become hyperlinks
// (CStaticLink); its Picture controls show the program's icons; over either link the cursor is
// the program's link cursor. Each box is built for one showing, so both links start unvisited
// every time the box opens.
#pragma once

#include "ui/dialog_template.h"
#include "ui/resources.h"
#include "ui/static_link.h"

#include <QCursor>
#include <QDialog>
#include <QString>

#include <span>
#include <utility>
#include <vector>

namespace ui {

inline constexpr int IDC_LINK_HOME = 1061;
inline constexpr int IDC_LINK_LIBRARY = 1062;
inline constexpr int IDC_LINK_CURSOR = 105;  // the pointing hand

// The maker's texts every About box shows.
namespace about_texts {
inline constexpr char kNotice[] = "Copyright \u00a9 1998 Kelvane";
inline constexpr char kRightsReserved[] = "All rights reserved.";
inline constexpr char kMakerSite[] = "https://www.kelvane.com/";
inline constexpr char kImagingCredit[] =
    "Imaging by imgdll on libjpeg-turbo, libpng, libtiff, giflib and libimagequant";
inline constexpr char kImagingSite[] = "https://libjpeg-turbo.org/";
inline constexpr char kJpegGroup[] =
    "This software is based in part on the work of the Independent JPEG Group.";
}  // namespace about_texts

// What one program's About box is made of.
struct AboutBox {
    const DialogTemplate* dialogTemplate = nullptr;  // holds the controls 1061 and 1062
    QString caption;                                 // "About Trimora"
    // The pictures of the template's Picture controls and the link cursor (IDC_LINK_CURSOR).
    std::span<const PictureResource> pictures;
    // Texts put into controls when the box opens, by control id (an edit or a static).
    std::vector<std::pair<int, QString>> texts;
    // What the links open; empty: the text the link shows.
    QString homeTarget;
    QString libraryTarget;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const AboutBox& box, QWidget* parent = nullptr,
                       const LinkServices& services = {});

    const DialogControls& Controls() const { return m_controls; }

    CStaticLink m_linkHome;
    CStaticLink m_linkLibrary;

private:
    // Attaches the links, fills the texts and pictures; the dialog's initialisation.
    void OnInitDialog(const AboutBox& box, const LinkServices& services);

    DialogControls m_controls;
};

}  // namespace ui
