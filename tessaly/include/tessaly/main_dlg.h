// CMainDlg: Tessaly's main window, a modal dialog built from template 102 on the shared
// SessionWindow. It adds the best-size buttons and the matte colour, keeps its caption, hides the
// rotation buttons for /I 4, and paints both views as the last change rendered them: the output
// as a preview placed inside the N x N square over the matte colour.
#pragma once

#include "ui/session_window.h"

#include <QColor>

#include <functional>
#include <optional>

namespace tessaly {

class CMainDlg : public ui::SessionWindow {
    Q_OBJECT
public:
    // `pictures` is the bitmap module that holds the built-in picture.
    CMainDlg(core::ImageSession& session, const ImgModule& pictures, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // The About box; set by whoever provides it.
    std::function<void(CMainDlg&)> onAbout;
    // The colour dialog of Color...: the chosen colour, nullopt when cancelled. The Qt colour
    // dialog when empty.
    std::function<std::optional<QColor>(const QColor& initial)> chooseColour;

    // Color...: the colour dialog opens with the matte colour; its choice becomes the matte.
    void ChooseMatteColour();

private:
    void InitControls() override;
    void ConnectControls();

    void ReflectSession() override;
    void SizeOutputView() override;
    void PaintOriginalView(QPainter& painter, const QRect& inner) override;
    void PaintOutputView(QPainter& painter, const QRect& inner) override;
    void OnOpen() override;
    core::SaveDialogRequest MakeSaveRequest() const override;
    core::Error SaveChosenFile(const core::SaveDialogChoice& choice) override;
};

}  // namespace tessaly
