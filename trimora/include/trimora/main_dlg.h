// CMainDlg: Trimora's main window, a modal dialog built from template 102 on the shared
// SessionWindow. It adds the lighten/darken slider, Auto Update, Options, Preview and Tips, the
// title that names the file, and the output view painted from the session's last rendition.
#pragma once

#include "ui/many_pictures_dlg.h"
#include "ui/session_window.h"

#include <QPointer>

#include <functional>

class QCheckBox;

namespace trimora {

class CMainDlg : public ui::SessionWindow {
    Q_OBJECT
public:
    // `pictures` is the bitmap module that holds the built-in picture.
    CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Handlers of the commands that other dialogs implement; set by whoever provides them.
    std::function<void(CMainDlg&)> onAbout, onTips, onOptions, onPreview, onStartupTip;

    // The dialog that writes the pictures last dropped or opened together, while it is open.
    ui::ManyPicturesDlg* ManyPicturesDialog() const { return m_manyPictures; }

private:
    void InitControls() override;
    void ConnectControls();

    void ReflectSession() override;
    void SizeOutputView() override;
    void UpdateTitle() override;
    void PaintOriginalView(QPainter& painter, const QRect& inner) override;
    void PaintOutputView(QPainter& painter, const QRect& inner) override;
    void OnOpen() override;
    void OfferManyPictures(const QStringList& paths,
                           const core::PictureSettings& settings) override;
    core::Error SaveChosenFile(const core::SaveDialogChoice& choice) override;

    ui::Trackbar* m_lightSlider = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QPointer<ui::ManyPicturesDlg> m_manyPictures;
};

}  // namespace trimora
