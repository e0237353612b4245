// CTipDlg: Trimora's Tip of the Day, a modal dialog built from template 109. It shows one tip of
// the tips file at a time; "Next Tip" steps on, "Close" also stores whether the tips show at
// start-up, Escape leaves that setting alone. What it reads and stores lives in TipOfTheDay;
// constructing the dialog already reads the first tip, destroying it stores the position.
#pragma once

#include "platform/settings_store.h"
#include "trimora/tip_of_the_day.h"
#include "ui/dialog_template.h"

#include <QDialog>
#include <QString>

#include <string>

namespace trimora {

enum TipDlgControl : int {
    IDC_TIP_PICTURE = 1000,
    IDC_TIP_STARTUP = 1001,
    IDC_TIP_NEXT = 1002,
    IDC_TIP_TEXT = 1004,
};

const ui::DialogTemplate& TipDlgTemplate();

class CTipDlg : public QDialog {
    Q_OBJECT
public:
    // `store` holds StartUp, FilePos and TimeStamp and must outlive the dialog; `tipsPath` is
    // the tips file (TipsFilePath() in the program).
    CTipDlg(platform::SettingsStore& store, const std::string& tipsPath, QWidget* parent = nullptr);

    const ui::DialogControls& Controls() const { return m_controls; }

    // Data exchange: the check box and the tip text from the members, or with `save` the check
    // box into m_bShowAtStartup.
    void UpdateData(bool save);
    void OnNextTip();
    // Close: takes the check box and stores StartUp.
    void accept() override;

    bool m_bShowAtStartup = true;
    QString m_strTipText;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TipOfTheDay m_tips;
    ui::DialogControls m_controls;
};

}  // namespace trimora
