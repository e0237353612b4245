// Trimora's Options dialog driven as a user drives it, on the offscreen platform: its starting
// values and tooltips, the coupled size edits, the radio buttons, the checks of OK with their
// messages and focus, and the main window's refit after OK, reached through its Options button.
// With KELVANE_OPTIONS_SCREENSHOT set to a file name, the screenshot case saves the dialog there.
#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "core/session/session_actions.h"
#include "imaging_library.h"
#include "platform/message_box.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/options_dlg.h"
#include "trimora/options_dlg_template.h"
#include "trimora/trimora_app.h"
#include "trimora/trimora_resources.h"
#include "ui/trackbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using trimora::CMainDlg;
using trimora::COptionsDlg;

namespace {

// Opens Trimora's main window on a generated picture and checks how the Options dialog carries
// values between its controls, the session and the window. OpenWindow comes first, then a case's
// changes to the session, then Options, because the dialog is filled from the session as it stands
// at that moment. Most cases hold the dialog directly without running it; the later ones arm
// WhenOptionsOpens and then click the main window's button, so that their steps run while the
// dialog is open. Results are read back from the session, which the test owns, and from the
// recorded message boxes.
QString WritePicture(const QTemporaryDir& dir, unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // The index i / 3 is the pixel's number, so the three channels of a pixel get the same value:
    // greys from 40 to 189 that start over every 150 pixels.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(40 + (i / 3) % 150);
    QString path = dir.filePath(QStringLiteral("picture-%1.bmp").arg(width));
    // An empty path stands for a failed write, and initTestCase stops the run on it.
    if (!ImgWriteBmp24(QFile::encodeName(path).constData(), rgb.data(), width, height)) return {};
    return path;
}

// Records message boxes instead of showing them.
class RecordingPresenter final : public platform::MessageBoxPresenter {
public:
    // Answers at once instead of waiting for a user, so a refused OK returns to the test, which
    // can then look at the dialog and at the recorded text.
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        texts.push_back(QString::fromStdString(request.text));
        return platform::MessageAnswer::Ok;
    }
    QStringList texts;
};

template <typename T>
T* Control(const COptionsDlg& dialog, int id) {
    return dialog.Controls().Get<T>(id);
}
QLineEdit* Edit(const COptionsDlg& dialog, int id) { return Control<QLineEdit>(dialog, id); }
// Reads a label or an edit, so one helper serves the fixed source sizes and the editable output
// sizes alike. The label is tried first, and a control that is not a label must be an edit,
// because the second lookup is used without a null check.
QString Text(const COptionsDlg& dialog, int id) {
    if (auto* label = Control<QLabel>(dialog, id)) return label->text();
    return Edit(dialog, id)->text();
}

// Empties an edit and types `text` into it key by key.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each key is a text change of its own, so a coupled edit sees 5, 51 and 512 in turn rather
    // than 512 alone. An empty text sends no keys and leaves the edit empty, which the rows for
    // empty input rely on.
    QTest::keyClicks(edit, text);
}

void Click(const COptionsDlg& dialog, int id) {
    // Without a position the click would land in the middle of the control. Check boxes and radio
    // buttons react only over their mark and label, and the middle of a wide one can lie outside
    // both, so the click goes near the top left corner.
    QTest::mouseClick(dialog.Controls().Find(id), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
}

// Runs `steps` on the Options dialog once the main window's Options button has opened it.
void WhenOptionsOpens(const std::function<void(COptionsDlg&)>& steps) {
    // Must be called before the button is clicked: click() returns only when the dialog has
    // closed, so nothing written after it could act on the open dialog. For the same reason the
    // steps have to end by closing the dialog with OK or Cancel.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, steps] {
        auto* dialog = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        // Another modal window, or none, gives a null cast, and the timer tries again 10 ms later.
        if (dialog == nullptr || !dialog->isVisible()) return;
        // Stopped before the steps run, since events handled during them could fire the timer
        // again and run them twice.
        poll->stop();
        // A plain delete would destroy the timer inside its own signal, together with the lambda
        // that holds the steps about to run. The deferred delete waits until this call is over.
        poll->deleteLater();
        steps(*dialog);
    });
    poll->start();
}

}  // namespace

class OptionsDlgTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_picture1024;
    // Shared by all cases and registered by address, so init empties it before each case and each
    // data row, and cleanupTestCase withdraws it before this object is destroyed.
    RecordingPresenter m_presenter;

    // The main window on the 1024 x 768 picture, started in standalone mode, with its Options
    // command wired as the program wires it.
    std::unique_ptr<CMainDlg> OpenWindow(core::ImageSession& session) {
        // The window works on the caller's session, which is why the cases can read results from
        // it. They declare the session before the window, so that it is destroyed after it.
        session.files.m_strImageFile = QFile::encodeName(m_picture1024).toStdString();
        auto window = std::make_unique<CMainDlg>(session, trimora::TrimoraBitmapModule());
        window->onOptions = trimora::RunOptionsCommand;
        window->OnInitDialog();
        return window;
    }
    // The Options dialog on an opened window's session, initialised but not run.
    static std::unique_ptr<COptionsDlg> Options(CMainDlg& window) {
        auto dialog = std::make_unique<COptionsDlg>(
            window.Session(),
            [&window](const core::OptionsValues& values) {
                window.Act(core::WriteOptions, values);
            },
            &window);
        dialog->OnInitDialog();
        return dialog;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_picture1024 = WritePicture(m_dir, 1024, 768);
        QVERIFY(!m_picture1024.isEmpty());
        qunsetenv("KELVANE_NONINTERACTIVE");  // message boxes go to the recording presenter
    }
    void init() {
        m_presenter.texts.clear();
        platform::SetMessageBoxPresenter(&m_presenter);
    }
    void cleanupTestCase() { platform::SetMessageBoxPresenter(nullptr); }

    void startsFromTheSessionsValues() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        // Set after OpenWindow and before Options, so the checks below show that the dialog reads
        // the session when it is set up. The quality of 85 and the output size of 512 are not set
        // here and are the session's own starting values.
        session.options.m_bProgressive = true;
        session.options.m_bPreviewSave = true;
        session.options.m_nSaveAs = core::kOutputPng8;
        auto dialog = Options(*window);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
        QVERIFY(Control<QCheckBox>(*dialog, trimora::IDC_PROGRESSIVE)->isChecked());
        QVERIFY(Control<QCheckBox>(*dialog, trimora::IDC_PREVIEW_SAVE)->isChecked());
        QVERIFY(Control<QCheckBox>(*dialog, trimora::IDC_DECIMATE)->isChecked());
        QVERIFY(Control<QCheckBox>(*dialog, trimora::IDC_DECIMATE)->isEnabled());
        auto* slider = Control<ui::Trackbar>(*dialog, trimora::IDC_QUALITY_SLIDER);
        QCOMPARE(slider->minimum(), 20);
        QCOMPARE(slider->maximum(), 95);
        QCOMPARE(slider->pageStep(), 5);
        QCOMPARE(slider->Position(), 85);
        QCOMPARE(Text(*dialog, trimora::IDC_QUALITY_EDIT), QStringLiteral("85"));
        // The quality edit only displays the number; it is changed through the slider.
        QVERIFY(!Edit(*dialog, trimora::IDC_QUALITY_EDIT)->isEnabled());
        QCOMPARE(Text(*dialog, trimora::IDC_SOURCE_WIDTH), QStringLiteral("1024"));
        QCOMPARE(Text(*dialog, trimora::IDC_SOURCE_HEIGHT), QStringLiteral("768"));
        QCOMPARE(Text(*dialog, trimora::IDC_CROP_WIDTH), QStringLiteral("1024"));
        QCOMPARE(Text(*dialog, trimora::IDC_CROP_HEIGHT), QStringLiteral("768"));
        QCOMPARE(Text(*dialog, trimora::IDC_OUTPUT_WIDTH), QStringLiteral("512"));
        // The height follows from the picture's proportions: 512 * 768 / 1024 = 384.
        QCOMPARE(Text(*dialog, trimora::IDC_OUTPUT_HEIGHT), QStringLiteral("384"));
        QVERIFY(Control<QRadioButton>(*dialog, trimora::IDC_SCALE)->isChecked());
        auto* types = Control<QComboBox>(*dialog, trimora::IDC_OUTPUT_TYPE);
        // The six classic types in place, WebP and AVIF after them.
        const QStringList items = {"JPG File (*.JPG)",       "24-bit PNG File (*.PNG)",
                                   "8-Bit PNG File (*.PNG)", "24-bit BMP (*.BMP)",
                                   "8-bit BMP (*.BMP)",      "4-bit BMP (*.BMP)",
                                   "WebP File (*.WEBP)",     "AVIF File (*.AVIF)"};
        QCOMPARE(types->count(), items.size());
        for (int i = 0; i < types->count(); ++i) QCOMPARE(types->itemText(i), items[i]);
        // The third item, the 8-bit PNG, matches the type stored above.
        QCOMPARE(types->currentIndex(), 2);
        // Filling the controls with their starting values must not count as an edit by the user.
        QVERIFY(!dialog->Changed());
    }

    void everyControlHasItsToolTip_data() {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        const auto row = [](int id, const char* text) {
            // Each row is named after its control's number, so a failure tells which tooltip is
            // wrong.
            QTest::addRow("%d", id) << id << QString::fromUtf8(text);
        };
        row(trimora::IDC_PROGRESSIVE,
            "If checked, images will be written in Progressive JPEG format");
        row(trimora::IDC_QUALITY_SLIDER, "Trade off file size for image quality");
        row(trimora::IDC_DECIMATE, "If checked, images will be reduced using pixel averaging");
        row(trimora::IDC_PREVIEW_SAVE,
            "If checked, save the image and launch an external viewer to view the image");
        row(trimora::IDC_OUTPUT_TYPE, "Set default output image type to JPG, PNG, or BMP");
        row(trimora::IDC_SCALE, "Reduce entire image while maintaining original aspect ratio");
        row(trimora::IDC_CROP, "Select partial area of image to reduce");
        row(trimora::IDC_OUTPUT_WIDTH, "Enter resolution in pixels for output size width");
        row(trimora::IDC_OUTPUT_HEIGHT, "Enter resolution in pixels for output size height");
        row(trimora::IDCANCEL, "Ignore any changes and close this window");
        row(trimora::IDOK, "Accept these values and close this window");
        // An empty text is an expectation too: the display-only quality edit has no tooltip.
        row(trimora::IDC_QUALITY_EDIT, "");
        row(trimora::IDC_LIMIT_FILE_SIZE,
            "If checked, Save lowers the quality or the size until the file fits the limit");
        row(trimora::IDC_MAX_FILE_KB,
            "Enter the largest file size in kilobytes (1 KB = 1024 bytes)");
    }
    void everyControlHasItsToolTip() {
        QFETCH(int, control);
        QFETCH(QString, text);
        core::ImageSession session;
        auto window = OpenWindow(session);
        auto dialog = Options(*window);
        QCOMPARE(dialog->Controls().Find(control)->toolTip(), text);
    }

    void scaleModeKeepsTheSourcesProportions() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        auto dialog = Options(*window);
        QLineEdit* width = Edit(*dialog, trimora::IDC_OUTPUT_WIDTH);
        QLineEdit* height = Edit(*dialog, trimora::IDC_OUTPUT_HEIGHT);
        Type(width, QStringLiteral("512"));
        QCOMPARE(height->text(), QStringLiteral("384"));
        // The coupling works in both directions: 300 * 1024 / 768 = 400.
        Type(height, QStringLiteral("300"));
        QCOMPARE(width->text(), QStringLiteral("400"));
        // Both states on the way, 2 and 20, are below 32, so the height keeps the 300 typed before
        // instead of dropping to 15.
        Type(width, QStringLiteral("20"));  // below 32: the height stays
        QCOMPARE(height->text(), QStringLiteral("300"));
        QVERIFY(dialog->Changed());
    }

    void radioButtonsSwitchCouplingAndAveraging() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        auto dialog = Options(*window);
        QLineEdit* width = Edit(*dialog, trimora::IDC_OUTPUT_WIDTH);
        QLineEdit* height = Edit(*dialog, trimora::IDC_OUTPUT_HEIGHT);
        auto* averaging = Control<QCheckBox>(*dialog, trimora::IDC_DECIMATE);

        Click(*dialog, trimora::IDC_CROP);
        QVERIFY(Control<QRadioButton>(*dialog, trimora::IDC_CROP)->isChecked());
        QVERIFY(!averaging->isEnabled());
        QVERIFY(dialog->Changed());
        // In Crop mode the height stays at its starting 384, although 640 in the picture's
        // proportions would ask for 480.
        Type(width, QStringLiteral("640"));
        QCOMPARE(height->text(), QStringLiteral("384"));

        Click(*dialog, trimora::IDC_SCALE);
        QVERIFY(averaging->isEnabled());
        // Switching back to Scale couples the edits again without another key: 640 * 768 / 1024 =
        // 480 replaces the 384.
        QCOMPARE(height->text(), QStringLiteral("480"));  // follows the width at once
    }

    void okChecksTheOutputSize_data() {
        QTest::addColumn<bool>("crop");       // Crop mode: the edits do not follow each other
        QTest::addColumn<QString>("height");  // typed first: the width does not follow it
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<int>("focus");
        const QString range = QStringLiteral("Please enter an integer between %1 and %2.");
        // This row and the next belong together: a width of 20 passes beside a height of 40 but
        // not beside another 20, so the 32 in the message is not a minimum for the width on its
        // own. The narrow height row shows the lower bound of 16, where 40 x 10 is refused on the
        // height.
        QTest::newRow("20 x 40 accepted")
            << false << QStringLiteral("40") << QStringLiteral("20") << QString() << 0;
        QTest::newRow("20 x 20 refused")
            << false << QStringLiteral("20") << QStringLiteral("20") << range.arg(32).arg(1024)
            << int(trimora::IDC_OUTPUT_WIDTH);
        QTest::newRow("width above the source")
            << true << QStringLiteral("300") << QStringLiteral("1100") << range.arg(32).arg(1024)
            << int(trimora::IDC_OUTPUT_WIDTH);
        QTest::newRow("narrow height") << true << QStringLiteral("10") << QStringLiteral("40")
                                       << range.arg(16).arg(768) << int(trimora::IDC_OUTPUT_HEIGHT);
        QTest::newRow("empty height") << true << QString() << QStringLiteral("512")
                                      << QStringLiteral("Please enter a positive integer.")
                                      << int(trimora::IDC_OUTPUT_HEIGHT);
    }
    void okChecksTheOutputSize() {
        QFETCH(bool, crop);
        QFETCH(QString, height);
        QFETCH(QString, width);
        QFETCH(QString, message);
        QFETCH(int, focus);
        core::ImageSession session;
        auto window = OpenWindow(session);
        auto dialog = Options(*window);
        // The dialog has to be visible for the later check that a refused OK leaves it open to
        // mean anything.
        dialog->show();
        if (crop) Click(*dialog, trimora::IDC_CROP);
        // The height goes first because in Scale mode typing it can move the width. The width
        // typed last is 20 in the Scale rows, which is below 32 and leaves the height alone, so
        // both edits end up with the row's numbers. The two comparisons below confirm this before
        // OK is pressed.
        Type(Edit(*dialog, trimora::IDC_OUTPUT_HEIGHT), height);
        Type(Edit(*dialog, trimora::IDC_OUTPUT_WIDTH), width);
        QCOMPARE(Text(*dialog, trimora::IDC_OUTPUT_WIDTH), width);
        QCOMPARE(Text(*dialog, trimora::IDC_OUTPUT_HEIGHT), height);
        Edit(*dialog, trimora::IDC_QUALITY_EDIT)->setFocus();
        Click(*dialog, trimora::IDOK);

        if (message.isEmpty()) {
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QVERIFY(m_presenter.texts.isEmpty());
            QCOMPARE(session.geometry.m_nOutWidth, width.toUInt());
            QCOMPARE(session.geometry.m_nOutHeight, height.toUInt());
            // The output size is the longer side, so 20 x 40 stores 40.
            QCOMPARE(session.geometry.m_nOutputSize, std::max(width.toUInt(), height.toUInt()));
            return;
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_presenter.texts, QStringList{message});
        QLineEdit* offending = Edit(*dialog, focus);
        QCOMPARE(dialog->focusWidget(), offending);
        // The whole text is selected, so the next key replaces the refused number. For the empty
        // height both sides are empty and the comparison still holds.
        QCOMPARE(offending->selectedText(), offending->text());
        // Nothing reached the session.
        QCOMPARE(session.geometry.m_nOutWidth, 512u);
        QCOMPARE(session.geometry.m_nOutputSize, 512u);
    }

    // The file size group: its box enables the KB edit, OK takes the limit (0 with the box clear)
    // or refuses a number outside 1..4194304 with the focus on the edit.
    void fileSizeLimit_data() {
        QTest::addColumn<unsigned>("stored");
        QTest::addColumn<bool>("click");  // the box clicked once
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<unsigned>("written");
        const QString none;
        QTest::newRow("none stays none") << 0u << false << none << none << 0u;
        QTest::newRow("ticked and typed") << 0u << true << QStringLiteral("250") << none << 250u;
        QTest::newRow("kept") << 300u << false << none << none << 300u;
        // The single click unticks a box that started ticked, so OK writes 0 over the stored 300.
        QTest::newRow("cleared") << 300u << true << none << none << 0u;
        // Although 0 is what the session stores for no limit, it cannot be typed as one; only
        // clearing the box gives it.
        QTest::newRow("zero refused")
            << 0u << true << QStringLiteral("0")
            << QStringLiteral("Please enter an integer between 1 and 4194304.") << 0u;
        QTest::newRow("empty refused")
            << 0u << true << QString() << QStringLiteral("Please enter a positive integer.") << 0u;
    }
    void fileSizeLimit() {
        QFETCH(unsigned, stored);
        QFETCH(bool, click);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(unsigned, written);
        core::ImageSession session;
        auto window = OpenWindow(session);
        session.options.maxFileKB = stored;
        auto dialog = Options(*window);
        dialog->show();
        auto* box = Control<QCheckBox>(*dialog, trimora::IDC_LIMIT_FILE_SIZE);
        QLineEdit* edit = Edit(*dialog, trimora::IDC_MAX_FILE_KB);
        // A stored 0 shows as a clear box with a disabled, empty edit rather than as the digit 0.
        QCOMPARE(box->isChecked(), stored != 0);
        QCOMPARE(edit->isEnabled(), stored != 0);
        QCOMPARE(edit->text(), stored != 0 ? QString::number(stored) : QString());
        if (click) Click(*dialog, trimora::IDC_LIMIT_FILE_SIZE);
        QCOMPARE(edit->isEnabled(), box->isChecked());
        // Types only where the row calls for it. The kept row has neither text nor message, so its
        // 300 stays untouched; the empty refused row has a message but no text, so Type just
        // empties the edit; in the cleared row the box is off and the edit is disabled.
        if (box->isChecked() && (!typed.isEmpty() || !message.isEmpty())) Type(edit, typed);
        Click(*dialog, trimora::IDOK);
        if (message.isEmpty()) {
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(session.options.maxFileKB, written);
            return;
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_presenter.texts, QStringList{message});
        QCOMPARE(dialog->focusWidget(), edit);
        QCOMPARE(session.options.maxFileKB, stored);
    }

    void anUnlistedStoredTypeIsKept() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        session.options.m_nSaveAs = core::kOutputIndexedTransparent;
        auto dialog = Options(*window);
        // No item stands for this type, so nothing is selected. OK must then leave the stored type
        // alone instead of writing one made from the index -1.
        QCOMPARE(Control<QComboBox>(*dialog, trimora::IDC_OUTPUT_TYPE)->currentIndex(), -1);
        Click(*dialog, trimora::IDOK);
        QCOMPARE(session.options.m_nSaveAs, int(core::kOutputIndexedTransparent));

        // A fresh dialog starts from the stored type again, and this time an item is picked: index
        // 4 is the 8-bit BMP.
        dialog = Options(*window);
        Control<QComboBox>(*dialog, trimora::IDC_OUTPUT_TYPE)->setCurrentIndex(4);
        Click(*dialog, trimora::IDOK);
        QCOMPARE(session.options.m_nSaveAs, int(core::kOutputBmp8));
    }

    // The items after the six classic ones are types 8 and 9, and show them again.
    void webpAndAvifItemsStoreTypesEightAndNine() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        // Position and stored type differ here, 6 for type 8 and 7 for type 9, so each pair is
        // checked both ways: from item to type on OK, and from type to item in a newly opened
        // dialog.
        for (const auto& [item, type] :
             {std::pair{6, core::kOutputWebp}, std::pair{7, core::kOutputAvif}}) {
            auto dialog = Options(*window);
            Control<QComboBox>(*dialog, trimora::IDC_OUTPUT_TYPE)->setCurrentIndex(item);
            Click(*dialog, trimora::IDOK);
            QCOMPARE(session.options.m_nSaveAs, int(type));
            dialog = Options(*window);
            QCOMPARE(Control<QComboBox>(*dialog, trimora::IDC_OUTPUT_TYPE)->currentIndex(), item);
        }
    }

    void aStoredQualityOutsideTheSliderIsKeptUntilTheSliderMoves() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        session.options.m_nQuality = 100;
        auto dialog = Options(*window);
        auto* slider = Control<ui::Trackbar>(*dialog, trimora::IDC_QUALITY_SLIDER);
        // The slider stops at its maximum of 95 while the edit shows the true 100, and an OK
        // without a slider move writes back the 100.
        QCOMPARE(slider->Position(), 95);
        QCOMPARE(Text(*dialog, trimora::IDC_QUALITY_EDIT), QStringLiteral("100"));
        Click(*dialog, trimora::IDOK);
        QCOMPARE(session.options.m_nQuality, 100);

        dialog = Options(*window);
        slider = Control<ui::Trackbar>(*dialog, trimora::IDC_QUALITY_SLIDER);
        // Page Up moves this slider down by its page of 5. It counts from the slider's own 95 and
        // not from the stored 100, hence 90 and not 95.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(Text(*dialog, trimora::IDC_QUALITY_EDIT), QStringLiteral("90"));
        Click(*dialog, trimora::IDOK);
        QCOMPARE(session.options.m_nQuality, 90);
        // After an accepted OK the dialog no longer counts as changed.
        QVERIFY(!dialog->Changed());
    }

    // Through the main window's Options button from here on.
    void qualityAndTypeAloneTouchNoGeometry() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        // The count before the dialog opens is the baseline: quality, file type and the
        // progressive flag do not alter the output picture's size or crop, so OK must not render
        // it again.
        const int renders = window->OutputRenderCount();
        const core::SourceRect crop = session.geometry.m_rcCrop;
        WhenOptionsOpens([](COptionsDlg& dialog) {
            // One key to the left takes the quality from 85 to 84.
            QTest::keyClick(Control<ui::Trackbar>(dialog, trimora::IDC_QUALITY_SLIDER),
                            Qt::Key_Left);
            Control<QComboBox>(dialog, trimora::IDC_OUTPUT_TYPE)->setCurrentIndex(1);
            Click(dialog, trimora::IDC_PROGRESSIVE);
            Click(dialog, trimora::IDOK);
        });
        window->Controls().Get<QPushButton>(trimora::IDC_OPTIONS)->click();
        QCOMPARE(session.options.m_nQuality, 84);
        QCOMPARE(session.options.m_nSaveAs, int(core::kOutputPng24));
        QVERIFY(session.options.m_bProgressive);
        QCOMPARE(window->OutputRenderCount(), renders);
        QVERIFY(session.geometry.m_rcCrop == crop);
        QCOMPARE(session.geometry.m_nOutputSize, 512u);
        QCOMPARE(session.geometry.m_nZoom, 100);
    }

    void cancelWritesNothing() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        const int renders = window->OutputRenderCount();
        WhenOptionsOpens([](COptionsDlg& dialog) {
            // Mode, width and quality are all changed before Cancel, so a value written to the
            // session too early would show up in the checks below.
            Click(dialog, trimora::IDC_CROP);
            Type(Edit(dialog, trimora::IDC_OUTPUT_WIDTH), QStringLiteral("100"));
            QTest::keyClick(Control<ui::Trackbar>(dialog, trimora::IDC_QUALITY_SLIDER),
                            Qt::Key_Left);
            Click(dialog, trimora::IDCANCEL);
        });
        window->Controls().Get<QPushButton>(trimora::IDC_OPTIONS)->click();
        QVERIFY(session.options.m_bScaleMode);
        QCOMPARE(session.options.m_nQuality, 85);
        QCOMPARE(session.geometry.m_nOutWidth, 512u);
        QCOMPARE(window->OutputRenderCount(), renders);
    }

    void cropThenScaleRefitTheWindow() {
        core::ImageSession session;
        auto window = OpenWindow(session);
        // Zoomed in, the frame moved to (100, 80) of the original view.
        window->Apply([&] { return core::ChangeZoom(session, 30, core::ScrollPhase::End); });
        const core::PixelRect& f = session.geometry.m_rcCropFrame;
        // The grip is the middle of the frame, so moving it to (100, 80) puts the frame's centre
        // there, which the crop checks further down use. It is copied out before the drag starts
        // because f refers to the live frame, which moves.
        const core::Point grip{(f.left + f.right) / 2, (f.top + f.bottom) / 2};
        core::PressFrame(session, grip);
        QVERIFY(session.view.m_bDragging);
        window->Apply([&] { return core::MoveFrame(session, {100, 80}); });
        window->Apply([&] { return core::ReleaseFrame(session); });
        // Taken after the zoom and the drag, so that only the renders caused by OK are counted.
        const int renders = window->OutputRenderCount();

        WhenOptionsOpens([](COptionsDlg& dialog) {
            // Crop comes first so that the width and the height can then be typed independently.
            Click(dialog, trimora::IDC_CROP);
            Type(Edit(dialog, trimora::IDC_OUTPUT_WIDTH), QStringLiteral("640"));
            Type(Edit(dialog, trimora::IDC_OUTPUT_HEIGHT), QStringLiteral("480"));
            Click(dialog, trimora::IDOK);
        });
        window->Controls().Get<QPushButton>(trimora::IDC_OPTIONS)->click();
        QVERIFY(!session.options.m_bScaleMode);
        QCOMPARE(window->Controls().Get<QLineEdit>(trimora::IDC_SIZE_EDIT)->text(),
                 QStringLiteral("640"));
        auto* size = window->Controls().Get<ui::Trackbar>(trimora::IDC_SIZE_SLIDER);
        QCOMPARE(size->minimum(), 32);
        QCOMPARE(size->maximum(), 1024);
        QCOMPARE(size->Position(), 640);
        auto* zoom = window->Controls().Get<ui::Trackbar>(trimora::IDC_ZOOM_SLIDER);
        QCOMPARE(zoom->Position(), 58);
        QCOMPARE(zoom->SelectionEnd(), 58);
        const core::SourceRect& crop = session.geometry.m_rcCrop;
        // The crop's edges are inclusive, so a difference of 636 is a width of 637 pixels, the
        // number the dialog shows when it is opened again below.
        QCOMPARE(crop.right - crop.left, 636);
        QCOMPARE(crop.bottom - crop.top, 477);
        const double scale = session.geometry.m_dViewScale;
        // The view scale turns view positions into source pixels. The centre may be off by one
        // view pixel, which is that many source pixels, because the frame sits on whole view
        // positions.
        QVERIFY(std::abs((crop.left + crop.right) / 2.0 - 100 * scale) <= scale);
        QVERIFY(std::abs((crop.top + crop.bottom) / 2.0 - 80 * scale) <= scale);
        // Mode, width and height change together, yet OK renders the output once and not once for
        // each value.
        QCOMPARE(window->OutputRenderCount(), renders + 1);
        QVERIFY(m_presenter.texts.isEmpty());

        WhenOptionsOpens([](COptionsDlg& dialog) {
            QCOMPARE(Text(dialog, trimora::IDC_CROP_WIDTH), QStringLiteral("637"));
            QCOMPARE(Text(dialog, trimora::IDC_CROP_HEIGHT), QStringLiteral("478"));
            // Going back to Scale gives up the crop: the zoom returns to 100 and the whole picture
            // is used again. The longer side stays 640, and the height follows as 640 * 768 / 1024
            // = 480.
            Click(dialog, trimora::IDC_SCALE);
            Click(dialog, trimora::IDOK);
        });
        window->Controls().Get<QPushButton>(trimora::IDC_OPTIONS)->click();
        QVERIFY(session.options.m_bScaleMode);
        QCOMPARE(zoom->Position(), 100);
        QVERIFY(session.CropCoversWholeSource());
        QCOMPARE(session.geometry.m_nOutputSize, 640u);
        QCOMPARE(session.geometry.m_nOutWidth, 640u);
        QCOMPARE(session.geometry.m_nOutHeight, 480u);
        QCOMPARE(window->OutputRenderCount(), renders + 2);
    }

    // The program's main window has its Options button wired to the dialog.
    void theProgramsWindowRunsTheDialog() {
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture1024).toStdString();
        core::StartOptions options;
        trimora::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        bool opened = false;
        // Queued before RunMainWindow, which does not return until the window closes; the timer
        // then fires while the window is running, where it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<CMainDlg*>(QApplication::activeModalWidget());
            QVERIFY(window != nullptr);
            WhenOptionsOpens([&](COptionsDlg& dialog) {
                opened = true;
                Click(dialog, trimora::IDC_CROP);
                Click(dialog, trimora::IDOK);
            });
            window->Controls().Get<QPushButton>(trimora::IDC_OPTIONS)->click();
            // Reached only after the Options dialog has closed, since the click above waits for
            // it. This Cancel closes the main window and lets RunMainWindow return.
            window->Controls().Get<QPushButton>(trimora::IDCANCEL)->click();
        });
        QCOMPARE(trimora::RunMainWindow(request), 1);
        // Shows that the steps really ran; without it, a button that opens nothing would be
        // noticed only through the later values.
        QVERIFY(opened);
        QVERIFY(!session.options.m_bScaleMode);
        // The entered size is the 512 x 384 output of the 1024 x 768 picture: its mark, 44.
        QCOMPARE(session.geometry.m_nZoom, 44);
    }

    void screenshot() {
        const QString file = qEnvironmentVariable("KELVANE_OPTIONS_SCREENSHOT");
        // In ordinary runs the variable is unset and the case is reported as skipped, not as
        // passed.
        if (file.isEmpty()) QSKIP("KELVANE_OPTIONS_SCREENSHOT names no file");
        core::ImageSession session;
        auto window = OpenWindow(session);
        auto dialog = Options(*window);
        dialog->show();
        // The image format follows from the file name's suffix, so a name without a known one
        // fails here.
        QVERIFY(dialog->grab().save(file));
    }
};

// Supplies main() with the QApplication that the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OptionsDlgTest)
#include "trimora_options_dlg_test.moc"
