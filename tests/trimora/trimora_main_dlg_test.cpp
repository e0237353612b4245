// Trimora's main window driven as a user drives it, on the offscreen platform: start-up in both
// modes, the zoom buttons and the crop frame, rotation, Auto Update, OK and Exit with their exit
// codes, and drag and drop. The pictures are written at test time with the library's writers.
#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "platform/message_box.h"
#include "support/qt_window_events.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/main_window_runner.h"
#include "trimora/trimora_app.h"
#include "trimora/trimora_resources.h"
#include "ui/image_view.h"
#include "ui/trackbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

using test_support::DropFiles;
using test_support::WhenFileDialogOpens;
using trimora::CMainDlg;

namespace {

// A smooth, photo-like RGB picture: gradients with soft waves, channels in the middle range so
// that lightening shows.
std::vector<uint8_t> MakePicture(unsigned width, unsigned height) {
    // The width is widened to size_t before the multiplication, so the byte count is not worked
    // out in 32-bit unsigned. Rows are packed at 3 bytes a pixel with no padding, which is what
    // the index below relies on: pixel (x, y) starts at (y * width + x) * 3.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // With u and v in 0..1, red stays within 20..110, green within 35..105 and blue within
            // 60..90. Doubling the brightest value gives 220, still below 255, so the lightening
            // test can expect nearly twice the mean with nothing clipped. Keep the peaks under 128
            // when changing these formulas.
            p[0] = static_cast<uint8_t>(40 + 50 * u + 20 * std::sin(v * 9.0));
            p[1] = static_cast<uint8_t>(50 + 40 * v + 15 * std::cos(u * 7.0));
            p[2] = static_cast<uint8_t>(60 + 30 * (1 - u) * v);
        }
    }
    return rgb;
}

// Writes the MakePicture pattern as a 24-bit BMP into `dir` and returns its full path. A failed
// write gives an empty string, which initTestCase checks before other tests use the picture.
QString WritePicture(const QTemporaryDir& dir, const QString& name, unsigned width,
                     unsigned height) {
    QString path = dir.filePath(name);
    const std::vector<uint8_t> rgb = MakePicture(width, height);
    if (!ImgWriteBmp24(QFile::encodeName(path).constData(), rgb.data(), width, height)) return {};
    return path;
}

// Size and average brightness of a picture read back from disk. The mean runs over the bytes of
// the three channels together. A file that cannot be read leaves all three at zero, so a
// comparison with the expected size fails.
struct Picture {
    unsigned width = 0, height = 0;
    double mean = 0;
};

// Decodes a saved file with the library's own readers. `jpeg` picks the reader; the file's name
// and content are not looked at.
Picture ReadPicture(const QString& path, bool jpeg) {
    unsigned w = 0, h = 0;
    const QByteArray name = QFile::encodeName(path);
    // The handle owns the decoded bytes and the lock gives access to them. The lock is declared
    // second, so it is released before the handle it came from.
    const imgdll::OwnedHandle handle(jpeg ? ImgReadJpeg(name.constData(), &w, &h)
                                          : ImgReadBmp(name.constData(), &w, &h));
    const imgdll::HandleLock bytes = handle.Lock();
    const size_t count = static_cast<size_t>(w) * h * 3;
    // A failed read or a buffer shorter than the reported size ends here, before the loop could
    // run past the end of the data.
    if (!bytes || bytes.size() < count) return {};
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes.data()[i];
    // An empty picture would divide 0 by 0, so its mean is set to 0 instead.
    return {w, h, count != 0 ? sum / double(count) : 0};
}

// Averages the channel bytes of a rendered buffer, the same measure as Picture::mean, so view and
// file can be compared. The buffer must hold at least width * height * 3 bytes and must not be
// empty: a size of zero would divide by zero. Callers pass the buffer's own width and height.
double Mean(const core::PixelBuffer& buffer, unsigned width, unsigned height) {
    double sum = 0;
    const size_t count = static_cast<size_t>(width) * height * 3;
    for (size_t i = 0; i < count; ++i) sum += buffer.data()[i];
    return sum / double(count);
}

// Records message boxes instead of showing them.
class RecordingPresenter final : public platform::MessageBoxPresenter {
public:
    // Answers Ok at once, so code under test that reports something goes on without waiting for a
    // user.
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        // The cursor has to be looked at while the message is being shown, since afterwards it may
        // have changed. The flag stays set over later messages until init() clears it.
        if (QGuiApplication::overrideCursor() != nullptr) shownUnderWaitCursor = true;
        return platform::MessageAnswer::Ok;
    }
    // The texts in the order they were shown: front() is the first message of a test and back()
    // the latest.
    std::vector<std::string> texts;
    bool shownUnderWaitCursor = false;
};

// Reads a control's text whether it is a label or an edit field. An id that is neither gives an
// empty string, so a comparison with an expected text fails rather than crashes.
QString Text(const CMainDlg& dialog, int id) {
    if (auto* label = dialog.Controls().Get<QLabel>(id)) return label->text();
    if (auto* edit = dialog.Controls().Get<QLineEdit>(id)) return edit->text();
    return {};
}

// The id must be that of a push button in the window, as callers use the result without a null
// check.
QPushButton* Button(const CMainDlg& dialog, int id) {
    return dialog.Controls().Get<QPushButton>(id);
}
ui::Trackbar* Slider(const CMainDlg& dialog, int id) {
    return dialog.Controls().Get<ui::Trackbar>(id);
}

// The centre of the crop frame in the dialog's client coordinates.
QPoint FrameCentre(const CMainDlg& dialog) {
    // QRect::right() is left + width - 1, so 1 is added to get the edge past the last pixel. A
    // frame from 10 with width 100 has right() 109, and (10 + 109 + 1) / 2 = 60 is its middle.
    const QRect f = dialog.CropFrameInWindow();
    return QPoint((f.left() + f.right() + 1) / 2, (f.top() + f.bottom() + 1) / 2);
}

// The text of a file dialog's file-name box.
QString FileNameBox(const QFileDialog& dialog) {
    // Looks the field up by the object name that Qt's own file dialog gives it. A dialog without
    // such a child yields an empty string.
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit != nullptr ? edit->text() : QString();
}

// The total area of a region's rectangles.
long long Area(const QRegion& region) {
    // The rectangles of a QRegion do not overlap, so their areas can simply be added. The sum is
    // 64-bit, as is each product.
    long long area = 0;
    for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
    return area;
}

// Runs `steps` against the modal main window once RunMainWindow has opened it.
void WhenWindowOpens(const std::function<void(CMainDlg&)>& steps) {
    // Must be called before RunMainWindow, which blocks until the window closes: the zero timer
    // fires once an event loop runs. The function object is copied into the timer, but what it
    // captures by reference must live until RunMainWindow has returned.
    QTimer::singleShot(0, [steps] {
        // The cast gives null both when no modal widget is active and when it is of another class;
        // the top-level widgets are then searched.
        auto* dialog = qobject_cast<CMainDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<CMainDlg*>(widget)) != nullptr) break;
        }
        // Inside a lambda a failed QVERIFY records the failure and leaves just the lambda, so the
        // steps are not run without a window.
        QVERIFY(dialog != nullptr);
        steps(*dialog);
    });
}

}  // namespace

// Each test builds its own session and window; what they share is the folder, the 1024 x 768
// picture and the message recorder. Tests of one control or state construct CMainDlg and call
// OnInitDialog themselves, with no modal loop. Tests of exit codes go through RunMainWindow and
// queue their steps with WhenWindowOpens. The window works on the caller's session, so a test can
// read the result of a click there, and the session must be declared before the window to outlive
// it.
class MainDlgTest : public QObject {
    Q_OBJECT
private:
    // Removed with its contents when the test object goes. Tests write into the same folder, so a
    // new test needs file names of its own unless it means to replace a file.
    QTemporaryDir m_dir;
    // Set once in initTestCase and used by both session helpers, which therefore cannot be called
    // earlier.
    QString m_picture1024;
    RecordingPresenter m_presenter;

    // A session with just an input picture. Without output and state file names the window comes
    // up in standalone mode, with Open, Save and Exit.
    core::ImageSession StandaloneSession() {
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture1024).toStdString();
        return session;
    }
    // The same picture plus an output file and a state file. With these names set the window comes
    // up hosted: OK and Cancel take the place of Save and Exit, and OK writes both files.
    core::ImageSession HostedSession() {
        core::ImageSession session = StandaloneSession();
        session.files.m_strOutputFile =
            QFile::encodeName(m_dir.filePath("hosted-out.jpg")).toStdString();
        session.files.m_strStateFile = QFile::encodeName(m_dir.filePath("state.txt")).toStdString();
        return session;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_picture1024 = WritePicture(m_dir, QStringLiteral("picture-1024.bmp"), 1024, 768);
        QVERIFY(!m_picture1024.isEmpty());
        // Cleared so that the run does not depend on whether the calling environment has this
        // variable set.
        qunsetenv("KELVANE_NONINTERACTIVE");
        platform::SetMessageBoxPresenter(&m_presenter);
    }
    // The recorder is a member of this object, so it is taken out before the object is destroyed.
    void cleanupTestCase() { platform::SetMessageBoxPresenter(nullptr); }
    void init() {
        // Runs before each test function and each data row, so a test can count messages from
        // zero.
        m_presenter.texts.clear();
        m_presenter.shownUnderWaitCursor = false;
        platform::SetMessageBoxPresenter(&m_presenter);  // RunMainWindow installs its own
    }

    void standaloneStartShowsHalfSizeOutput() {
        // The window is never shown here. The checks therefore ask isHidden(), which tells whether
        // the control itself was hidden, as isVisible() would be false for the children of an
        // unshown window.
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        QVERIFY(dialog.OnInitDialog());
        QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 1024 x 768"));
        // The output starts at half the original, 1024 x 768 to 512 x 384, and the view halves
        // that again to 256 x 192.
        QCOMPARE(Text(dialog, trimora::IDC_OUTPUT_INFO),
                 QStringLiteral("Output Image: 512 x 384 - Displayed at 1:2"));
        ui::Trackbar* size = Slider(dialog, trimora::IDC_SIZE_SLIDER);
        QCOMPARE(size->minimum(), 32);
        QCOMPARE(size->maximum(), 1024);
        QCOMPARE(size->Position(), 512);
        QCOMPARE(Text(dialog, trimora::IDC_SIZE_EDIT), QStringLiteral("512"));
        ui::Trackbar* zoom = Slider(dialog, trimora::IDC_ZOOM_SLIDER);
        QCOMPARE(zoom->Position(), 100);
        QCOMPARE(zoom->SelectionStart(), 0);
        QCOMPARE(zoom->SelectionEnd(), 44);
        QVERIFY(session.mode.m_bStandalone);
        QVERIFY(Button(dialog, trimora::IDOK)->isHidden());
        QVERIFY(!Button(dialog, trimora::IDC_SAVE)->isHidden());
        QVERIFY(Button(dialog, trimora::IDC_OPEN)->isEnabled());
        QCOMPARE(Button(dialog, trimora::IDCANCEL)->text(), QStringLiteral("Exit"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Trimora - ") + m_picture1024);
        // The output view holds the 1:2 rendition and is sized to it.
        QVERIFY(session.view.m_pOutputView);
        // 512 x 384 at 1:2 is 256 x 192. The view control is 4 pixels larger in each direction,
        // hence 260 x 196 below; the original's view adds the same 4 to its 299 x 224 image.
        QCOMPARE(session.view.m_pOutputView.width, 256u);
        QCOMPARE(session.view.m_pOutputView.height, 192u);
        const auto* output = dialog.Controls().Get<ui::ImageView>(trimora::IDC_OUTPUT_VIEW);
        QCOMPARE(output->size(), QSize(260, 196));
        const auto* original = dialog.Controls().Get<ui::ImageView>(trimora::IDC_ORIGINAL_VIEW);
        QCOMPARE(original->size(), QSize(299 + 4, 224 + 4));
        // Progress display hidden at the end of start-up; the output label shows.
        QVERIFY(dialog.Controls().Find(trimora::IDC_PROGRESS)->isHidden());
        QVERIFY(dialog.Controls().Find(trimora::IDC_STATUS)->isHidden());
        QVERIFY(!dialog.Controls().Find(trimora::IDC_OUTPUT_INFO)->isHidden());
        QVERIFY(m_presenter.texts.empty());
    }

    void toolTipsAreTheStringTableTexts_data() {
        // The column types must match the values streamed into the rows exactly, which is why the
        // control ids are cast to int.
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        // The blanks are part of the expected text. The comparison is exact, so tidying "by  90"
        // or the blank at the end of the next row makes the test fail.
        QTest::newRow("1060 keeps its double blank")
            << int(trimora::IDC_ROTATE_RIGHT)
            << QStringLiteral("Rotate image right by  90 degrees");
        QTest::newRow("1094 keeps its trailing blank")
            << int(trimora::IDC_AUTO_UPDATE)
            << QStringLiteral(
                   "If checked, apply lighten/darken, smooth/sharpen operations on image updates ");
        QTest::newRow("1061")
            << int(trimora::IDC_SIZE_SLIDER)
            << QStringLiteral(
                   "Set the size of the output image to the value displayed to the right (NxN)");
        QTest::newRow("2") << int(trimora::IDCANCEL) << QStringLiteral("Exit this application");
        QTest::newRow("1019") << int(trimora::IDC_SHARPEN_PERCENT)
                              << QStringLiteral("Percent image has been sharpened");
    }
    void toolTipsAreTheStringTableTexts() {
        QFETCH(int, control);
        QFETCH(QString, text);
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        // Find() is used rather than a typed Get(), as the rows name controls of different kinds.
        QCOMPARE(dialog.Controls().Find(control)->toolTip(), text);
    }

    void zoomButtonsStopAtTheEnds() {
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        ui::Trackbar* zoom = Slider(dialog, trimora::IDC_ZOOM_SLIDER);
        // Renders are counted from here, so those made during start-up do not matter.
        const int renders = dialog.OutputRenderCount();
        // At 100 there is no further zoom out: the position stays, yet the click still costs one
        // render.
        Button(dialog, trimora::IDC_ZOOM_OUT)->click();
        QCOMPARE(zoom->Position(), 100);
        QCOMPARE(dialog.OutputRenderCount(), renders + 1);  // every zoom button re-renders
        // Position 1 is set directly and the end of scroll is sent by hand, so that the crop
        // belongs to position 1 before it is copied.
        zoom->SetPosition(1);
        dialog.OnHScroll(trimora::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
        // A copy, not a reference: the next click changes the session's rectangle and the two are
        // compared afterwards.
        const core::SourceRect atOne = session.geometry.m_rcCrop;
        Button(dialog, trimora::IDC_ZOOM_IN)->click();
        QCOMPARE(zoom->Position(), 0);
        // Positions 0 and 1 give the same extent, about 111 x 83 source pixels at N = 512.
        QCOMPARE(session.geometry.m_rcCrop.right - session.geometry.m_rcCrop.left,
                 atOne.right - atOne.left);
        QCOMPARE(session.geometry.m_rcCrop.bottom - session.geometry.m_rcCrop.top,
                 atOne.bottom - atOne.top);
        // A second click at the lower end must leave the position at 0 and not take it below.
        Button(dialog, trimora::IDC_ZOOM_IN)->click();
        QCOMPARE(zoom->Position(), 0);
        // The crop's edges are pixel positions including the last one, so the whole 1024-pixel
        // width runs from 0 to 1023 and has a difference of 1023. Anything smaller means that part
        // of the picture is cropped away.
        QVERIFY(session.geometry.m_rcCrop.right - session.geometry.m_rcCrop.left < 1023);
    }

    // After zooming in the frame can be dragged: the move cursor shows over it only, moving the
    // pointer repaints just the frame's outline, and the output is rendered once at the release.
    void dragMovesTheCropAfterZoomingIn() {
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        // Mouse events, cursor changes and paint counts need a window that is really on screen, so
        // the test waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Whole picture: no move cursor and no drag.
        const QPoint wholeCentre = FrameCentre(dialog);
        QTest::mouseMove(&dialog, wholeCentre);
        QVERIFY(dialog.cursor().shape() != Qt::BitmapCursor);
        // The press is paired with a release even though no drag starts, so that no button is left
        // held for the steps that follow.
        QTest::mousePress(&dialog, Qt::LeftButton, {}, wholeCentre);
        QVERIFY(!dialog.IsDraggingFrame());
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, wholeCentre);

        // Zoom in with the slider's keys (a step, then its end of scroll).
        ui::Trackbar* zoom = Slider(dialog, trimora::IDC_ZOOM_SLIDER);
        zoom->setFocus();
        // Each Page Up lowers the zoom position by 10, so five of them go from 100 to 50.
        for (int i = 0; i < 5; ++i) QTest::keyClick(zoom, Qt::Key_PageUp);
        QCOMPARE(zoom->Position(), 50);
        QVERIFY(session.geometry.m_rcCrop.right - session.geometry.m_rcCrop.left < 1023);

        // Worked out again because zooming in has made the frame smaller and may have moved its
        // centre.
        const QPoint centre = FrameCentre(dialog);
        QTest::mouseMove(&dialog, centre);
        // Polled, as the move may take effect only after events have been processed.
        QTRY_COMPARE(dialog.cursor().shape(), Qt::BitmapCursor);
        QTest::mouseMove(&dialog, QPoint(5, 5));  // outside the frame
        QTRY_VERIFY(dialog.cursor().shape() != Qt::BitmapCursor);

        QTest::mouseMove(&dialog, centre);
        QTest::mousePress(&dialog, Qt::LeftButton, {}, centre);
        QVERIFY(dialog.IsDraggingFrame());
        // Copied before the move; the session's rectangle changes while the frame is dragged.
        const core::SourceRect before = session.geometry.m_rcCrop;
        const int renders = dialog.OutputRenderCount();
        auto* view = dialog.Controls().Get<ui::ImageView>(trimora::IDC_ORIGINAL_VIEW);
        // Paints still pending from the press are carried out first, so they do not count as
        // paints caused by the move.
        QApplication::processEvents();
        const int paintsBefore = view->PaintCount();
        const core::PixelRect frameBefore = session.geometry.m_rcCropFrame;
        QTest::mouseMove(&dialog, centre - QPoint(30, 20));
        // Both waits must pass before the new frame and the painted region are read: first the
        // crop has moved, then the view has painted the change.
        QTRY_VERIFY(session.geometry.m_rcCrop.left < before.left);
        QTRY_VERIFY(view->PaintCount() > paintsBefore);
        const core::PixelRect frameAfter = session.geometry.m_rcCropFrame;
        // The limit is the outline of the old frame plus that of the new one, 2 * (width + height)
        // each. A frame of 100 x 75 gives 350 + 350 = 700 pixels, while repainting its inside
        // would take 7500, so a full repaint goes over the limit.
        const long long outlines =
            2LL *
                ((frameBefore.right - frameBefore.left) + (frameBefore.bottom - frameBefore.top)) +
            2LL * ((frameAfter.right - frameAfter.left) + (frameAfter.bottom - frameAfter.top));
        QVERIFY2(Area(view->LastPaintedRegion()) <= outlines,
                 qPrintable(QStringLiteral("painted %1 pixels, outlines %2")
                                .arg(Area(view->LastPaintedRegion()))
                                .arg(outlines)));
        QCOMPARE(dialog.OutputRenderCount(), renders);  // no pipeline while dragging
        QVERIFY(session.geometry.m_rcCrop.left < before.left);
        QVERIFY(session.geometry.m_rcCrop.top < before.top);
        // The same extent as before shows that the drag moved the crop and did not resize it.
        QCOMPARE(session.geometry.m_rcCrop.right - session.geometry.m_rcCrop.left,
                 before.right - before.left);
        // Released at the point of the last move, so the release itself adds no further shift.
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, centre - QPoint(30, 20));
        QVERIFY(!dialog.IsDraggingFrame());
        QCOMPARE(dialog.OutputRenderCount(), renders + 1);
    }

    // Dragging the zoom thumb moves only the frame; the output is rendered once, at the end.
    void zoomThumbTrackRendersOnlyAtTheEnd() {
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        ui::Trackbar* zoom = Slider(dialog, trimora::IDC_ZOOM_SLIDER);
        const int renders = dialog.OutputRenderCount();
        // Stands for the mouse holding the thumb: position changes made while the slider is down
        // count as dragging.
        zoom->setSliderDown(true);
        zoom->setSliderPosition(80);
        // Read straight after the thumb has moved, with no event loop in between, so the crop has
        // to follow within the call itself.
        const int spanAt80 = session.geometry.m_rcCrop.right - session.geometry.m_rcCrop.left;
        zoom->setSliderPosition(30);
        const int spanAt30 = session.geometry.m_rcCrop.right - session.geometry.m_rcCrop.left;
        QVERIFY(spanAt30 < spanAt80);
        QVERIFY(spanAt80 < 1023);
        QCOMPARE(dialog.OutputRenderCount(), renders);
        zoom->setSliderDown(false);  // the release: thumb position, then the end of scroll
        // Letting go of the thumb this way adds no render. The end of scroll that the test sends
        // next is what brings the one render, however many positions were passed.
        QCOMPARE(dialog.OutputRenderCount(), renders);
        dialog.OnHScroll(trimora::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
        QCOMPARE(dialog.OutputRenderCount(), renders + 1);
        // The session keeps the last thumb position, 30, and not the 80 passed on the way.
        QCOMPARE(session.geometry.m_nZoom, 30);
    }

    // Gives the window a native window id as its owner, as a calling program would, and checks
    // that Qt then treats that window as its transient parent.
    void ownerWindowBecomesTransientParent() {
        QWidget caller;
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        {
            // Tries the wrapping once on a throwaway QWindow. Where the platform cannot do it,
            // fromWinId gives no usable window and the test is skipped rather than failed. The
            // inner scope destroys the probe before the real owner is made.
            const std::unique_ptr<QWindow> probe(QWindow::fromWinId(caller.winId()));
            if (probe == nullptr || probe->handle() == nullptr)
                QSKIP("this platform cannot wrap a native window (run under xcb to check it)");
        }
        core::ImageSession session = StandaloneSession();
        // Declared before the dialog so that it is destroyed after it: the dialog's window refers
        // to this QWindow as its transient parent.
        std::unique_ptr<QWindow> owner;
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        owner = trimora::SetNativeOwner(dialog, static_cast<int64_t>(caller.winId()));
        QVERIFY(owner != nullptr);
        // The dialog has not been shown, so a window handle at this point means that the call has
        // created the native window.
        QVERIFY(dialog.windowHandle() != nullptr);
        QVERIFY(dialog.windowHandle()->transientParent() != nullptr);
        // Native ids are compared, not pointers: `owner` is a new QWindow around the caller's
        // window and not the caller's own QWindow.
        QCOMPARE(dialog.windowHandle()->transientParent()->winId(), caller.winId());
    }

    // A quarter turn turns the output only: the crop frame stays where it was on the original.
    void quarterTurnsSwapTheLabel() {
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        // Taken before the turn; the frame lies on the original, which the turn must not touch.
        const QRect frame = dialog.CropFrameInWindow();
        Button(dialog, trimora::IDC_ROTATE_RIGHT)->click();
        QCOMPARE(dialog.CropFrameInWindow(), frame);
        // The two fields change together: a right turn gives 0 with 90 degrees, and turning back
        // gives -1 with 0 degrees. In this pair -1, not 0, goes with the unturned picture.
        QCOMPARE(session.adjustments.m_nRotation, 0);
        QCOMPARE(session.adjustments.m_nRotationDegrees, 90);
        QCOMPARE(Text(dialog, trimora::IDC_OUTPUT_INFO),
                 QStringLiteral("Output Image: 384 x 512 - Displayed at 1:2"));
        // Width and height swap: 384 x 512 at 1:2 is 192 x 256, and the view control is again 4
        // larger each way, 196 x 260.
        QCOMPARE(session.view.m_pOutputView.width, 192u);
        QCOMPARE(session.view.m_pOutputView.height, 256u);
        QCOMPARE(dialog.Controls().Find(trimora::IDC_OUTPUT_VIEW)->size(), QSize(196, 260));
        Button(dialog, trimora::IDC_ROTATE_LEFT)->click();
        QCOMPARE(session.adjustments.m_nRotation, -1);
        QCOMPARE(session.adjustments.m_nRotationDegrees, 0);
        QCOMPARE(Text(dialog, trimora::IDC_OUTPUT_INFO),
                 QStringLiteral("Output Image: 512 x 384 - Displayed at 1:2"));
        QCOMPARE(session.view.m_pOutputView.width, 256u);
    }

    // With Auto Update off the view shows no adjustment, while the saved file has it; Exit after
    // the save still ends with exit code 1.
    void autoUpdateOffLeavesTheViewButNotTheFile() {
        core::ImageSession session = StandaloneSession();
        core::StartOptions options;
        trimora::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        const QString saved = m_dir.filePath("adjusted.bmp");
        // Filled in by the steps while the window is open and checked after RunMainWindow has
        // returned, where a failed comparison ends the test itself and not just a lambda.
        double viewMean = 0, plainMean = 0;
        unsigned viewWidth = 0, viewHeight = 0;
        QString proposedName, proposedFilter;
        WhenWindowOpens([&](CMainDlg& dialog) {
            const core::ImageSession& s = dialog.Session();
            auto* autoUpdate = dialog.Controls().Get<QCheckBox>(trimora::IDC_AUTO_UPDATE);
            QVERIFY(autoUpdate->isChecked());
            autoUpdate->click();
            QVERIFY(!s.adjustments.m_bAutoUpdate);
            // The mean of the view before the slider moves, against which the later render is
            // compared.
            plainMean =
                Mean(s.view.m_pOutputView, s.view.m_pOutputView.width, s.view.m_pOutputView.height);
            const int renders = dialog.OutputRenderCount();
            ui::Trackbar* light = Slider(dialog, trimora::IDC_LIGHT_SLIDER);
            light->setFocus();
            QTest::keyClick(light, Qt::Key_End);  // lightest: every channel doubled
            QCOMPARE(light->Position(), 20);
            QCOMPARE(Text(dialog, trimora::IDC_LIGHTEN_PERCENT), QStringLiteral("100%"));
            QCOMPARE(Text(dialog, trimora::IDC_DARKEN_PERCENT), QStringLiteral("  0%"));
            // With the box off, the slider changes the percentages shown but causes no render.
            QCOMPARE(dialog.OutputRenderCount(), renders);
            // A render while the box is off still leaves the lightening out of the view.
            Button(dialog, trimora::IDC_ZOOM_OUT)->click();
            QCOMPARE(dialog.OutputRenderCount(), renders + 1);
            viewWidth = s.view.m_pOutputView.width;
            viewHeight = s.view.m_pOutputView.height;
            // Zooming out at 100 leaves the crop as it was, so this render has to give the same
            // pixels as the first, and its mean must equal plainMean.
            viewMean = Mean(s.view.m_pOutputView, viewWidth, viewHeight);
            // The answer is arranged before the click, because the click opens the dialog and
            // returns after it has closed.
            WhenFileDialogOpens([&](QFileDialog& files) {
                proposedName = FileNameBox(files);
                proposedFilter = files.selectedNameFilter();
                // The filter is chosen before the file name, since changing the filter can rewrite
                // a name already given.
                files.selectNameFilter(files.nameFilters().at(3));  // "24-bit BMP"
                files.selectFile(saved);
                // QFileDialog::accept() is protected while QDialog's is public. Calling through
                // the base class still reaches the file dialog's own version, as it is virtual.
                static_cast<QDialog&>(files).accept();  // the Save button
            });
            Button(dialog, trimora::IDC_SAVE)->click();
            // Closes the window and so lets RunMainWindow return; 1 is the code of leaving by this
            // button, even after a save.
            Button(dialog, trimora::IDCANCEL)->click();  // "Exit"
        });
        QCOMPARE(trimora::RunMainWindow(request), 1);
        QCOMPARE(proposedName, QStringLiteral("*.jpg"));  // the stored type is JPEG
        QVERIFY2(proposedFilter.startsWith(QStringLiteral("JPG File")), qPrintable(proposedFilter));
        QCOMPARE(viewMean, plainMean);
        const Picture file = ReadPicture(saved, false);
        // The file has the full output size, 512 x 384, and not the halved 256 x 192 of the view.
        QCOMPARE(file.width, 512u);
        QCOMPARE(file.height, 384u);
        // The lightening doubles the channels and this picture does not clip, so the ratio should
        // be near 2. The limit of 1.6 leaves room for the file and the view being made at
        // different scales.
        QVERIFY2(file.mean > viewMean * 1.6,
                 qPrintable(QStringLiteral("file %1, view %2").arg(file.mean).arg(viewMean)));
        QVERIFY(m_presenter.texts.empty());
    }

    // The Save dialog's WebP entry, after the six classic ones, writes a WebP file and is
    // remembered: the next Save dialog opens on it and proposes "*.webp".
    void saveDialogWebpEntryWritesWebpAndIsOfferedNextTime() {
        // Opens the Save dialog twice in one window: the first is accepted and writes the file,
        // the second is cancelled after its proposal has been read.
        core::ImageSession session = StandaloneSession();
        core::StartOptions options;
        trimora::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        const QString saved = m_dir.filePath("web.jpg");  // the entry decides, not the name
        QStringList filters;
        QString proposedName, proposedFilter;
        WhenWindowOpens([&](CMainDlg& dialog) {
            WhenFileDialogOpens([&](QFileDialog& files) {
                filters = files.nameFilters();
                files.setDirectory(m_dir.path());
                // Entries count from 0: the six classic ones are 0 to 5, WebP is 6 and AVIF is 7,
                // eight in all.
                files.selectNameFilter(files.nameFilters().at(6));
                // Typed as a user would: choosing a filter rewrites a name given by selectFile.
                files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(saved);
                static_cast<QDialog&>(files).accept();
            });
            Button(dialog, trimora::IDC_SAVE)->click();
            // Arranged after the first dialog has closed, so that this answer goes to the second
            // one.
            WhenFileDialogOpens([&](QFileDialog& files) {
                proposedName = FileNameBox(files);
                proposedFilter = files.selectedNameFilter();
                // Cancelled, so the second dialog writes nothing and the file checked below is the
                // one from the first.
                files.reject();
            });
            Button(dialog, trimora::IDC_SAVE)->click();
            Button(dialog, trimora::IDCANCEL)->click();
        });
        QCOMPARE(trimora::RunMainWindow(request), 1);
        QCOMPARE(filters.size(), 8);
        QVERIFY2(filters.at(0).startsWith(QStringLiteral("JPG File")), qPrintable(filters.at(0)));
        QVERIFY2(filters.at(5).startsWith(QStringLiteral("4-bit BMP")), qPrintable(filters.at(5)));
        QVERIFY2(filters.at(7).startsWith(QStringLiteral("AVIF File")), qPrintable(filters.at(7)));
        // The choice made in the dialog is stored in the caller's session, which is why it can be
        // read after the window has gone.
        QCOMPARE(session.options.m_nSaveAs, int(core::kOutputWebp));
        // A WebP file starts with "RIFF", a 4-byte size and then "WEBP" at offset 8, so 12 bytes
        // are enough. If the file cannot be opened the array is empty and the check fails.
        const QByteArray bytes = [&] {
            QFile file(saved);
            return file.open(QIODevice::ReadOnly) ? file.read(12) : QByteArray();
        }();
        QVERIFY2(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP", bytes.toHex().constData());
        QCOMPARE(proposedName, QStringLiteral("*.webp"));
        QVERIFY2(proposedFilter.startsWith(QStringLiteral("WebP File")),
                 qPrintable(proposedFilter));
        QVERIFY(m_presenter.texts.empty());
    }

    // Two windows: the first checks the empty start and is gone at the end of its block, the
    // second runs modally to check OK, its exit code and the two files.
    void hostedModeStartsEmptyAndOkSaves() {
        core::ImageSession session = HostedSession();
        {
            CMainDlg dialog(session, trimora::TrimoraBitmapModule());
            dialog.OnInitDialog();
            QVERIFY(!session.mode.m_bStandalone);
            QVERIFY(Button(dialog, trimora::IDC_OPEN)->isHidden());
            QVERIFY(!Button(dialog, trimora::IDC_OPEN)->isEnabled());
            QVERIFY(Button(dialog, trimora::IDC_SAVE)->isHidden());
            QVERIFY(!Button(dialog, trimora::IDC_SAVE)->isEnabled());
            QVERIFY(!Button(dialog, trimora::IDOK)->isHidden());
            QCOMPARE(Button(dialog, trimora::IDCANCEL)->text(), QStringLiteral("Cancel"));
            // No render takes place at a hosted start, so the buffer is empty and the count is 0,
            // although the original's size is already on show.
            QVERIFY(!session.view.m_pOutputView);
            QCOMPARE(dialog.OutputRenderCount(), 0);
            QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                     QStringLiteral("Original Image: 1024 x 768"));
            // The first change renders the view.
            Button(dialog, trimora::IDC_ZOOM_OUT)->click();
            QVERIFY(session.view.m_pOutputView);
        }

        // A fresh session, since the click above has already worked on the first one.
        core::ImageSession hosted = HostedSession();
        core::StartOptions options;
        trimora::MainWindowRequest request{hosted, options, core::kStartInteractive, 0, nullptr};
        WhenWindowOpens([](CMainDlg& dialog) { Button(dialog, trimora::IDOK)->click(); });
        // OK returns 0, whereas Exit and the close box return 1.
        QCOMPARE(trimora::RunMainWindow(request), 0);
        const Picture out = ReadPicture(QString::fromStdString(hosted.files.m_strOutputFile), true);
        // A hosted start uses an output width of 256, not the 512 of the standalone start; 1024 x
        // 768 scaled to it is 256 x 192.
        QCOMPARE(out.width, 256u);
        QCOMPARE(out.height, 192u);
        QFile state(QString::fromStdString(hosted.files.m_strStateFile));
        QVERIFY(state.open(QIODevice::ReadOnly));
        // The first numbers are the crop, left and right and then top and bottom, here the whole
        // 1024 x 768 picture. The 100 after -z is the untouched zoom position and the 256 after -s
        // the output width. trimmed() drops a line end.
        QCOMPARE(state.readAll().trimmed(),
                 QByteArray("-r 0 1023 0 767 -f -1 -z 100 -s 256 -u 10"));
        QVERIFY(m_presenter.texts.empty());
    }

    void droppingThreeFilesLoadsTheFirst() {
        // The three pictures differ in size, so the label alone shows which of them was loaded.
        const QString first = WritePicture(m_dir, QStringLiteral("drop-640.bmp"), 640, 480);
        const QString second = WritePicture(m_dir, QStringLiteral("drop-800.bmp"), 800, 600);
        const QString third = WritePicture(m_dir, QStringLiteral("drop-300.bmp"), 300, 200);
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        DropFiles(dialog, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second),
                           QUrl::fromLocalFile(third)});
        QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 640 x 480"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Trimora - ") + first);
        // The new picture starts at half size as well, 640 x 480 to 320 x 240, in place of the 512
        // of the picture before it.
        QCOMPARE(Text(dialog, trimora::IDC_OUTPUT_INFO),
                 QStringLiteral("Output Image: 320 x 240 - Displayed at 1:2"));
        QVERIFY(m_presenter.texts.empty());
    }

    // A file manager sends file:// URLs with every special character escaped.
    void droppingAnEscapedFileUrlLoadsThatFile() {
        // The name holds a blank, "#", "%" and accented letters. Unescaped, "#" would start a URL
        // fragment and "%" would be taken for an escape.
        const QString path =
            WritePicture(m_dir, QStringLiteral("my photo #2 \u00e9t\u00e9 100%.bmp"), 640, 480);
        // "/" is left unescaped so that the folders stay separate. The path starts with "/", which
        // gives the usual three slashes after "file:".
        const QByteArray escaped = "file://" + QUrl::toPercentEncoding(path, "/");
        // Makes sure the URL really carries the escapes for blank, "#" and "%"; otherwise the test
        // would pass without testing them.
        QVERIFY(escaped.contains("%20") && escaped.contains("%23") && escaped.contains("%25"));
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        DropFiles(dialog, {QUrl::fromEncoded(escaped)});
        // The session must hold the decoded path in the file system's encoding, not the escaped
        // URL.
        QCOMPARE(session.files.m_strImageFile, QFile::encodeName(path).toStdString());
        QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 640 x 480"));
        QVERIFY(m_presenter.texts.empty());
    }

    void dropInHostedModeOnlyShowsItsMessage() {
        const QString other = WritePicture(m_dir, QStringLiteral("hosted-drop.bmp"), 640, 480);
        core::ImageSession session = HostedSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        DropFiles(dialog, {QUrl::fromLocalFile(other)});
        // Exactly one message, with the label and the session's file name below still those of the
        // old picture: the drop is turned down before it changes either.
        QCOMPARE(m_presenter.texts.size(), size_t{1});
        QCOMPARE(m_presenter.texts.front(),
                 std::string("Drag and Drop is not supported when running from 3DQuoxel"));
        QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 1024 x 768"));
        QCOMPARE(session.files.m_strImageFile, QFile::encodeName(m_picture1024).toStdString());
    }

    // The library's progress reports reach the window: while a large picture loads, the status
    // word and the bar stand in for the output label; afterwards the label is back.
    void progressShowsWhileLoading() {
        // Larger than the other pictures so that loading it takes long enough to bring up the
        // progress display.
        const QString large = WritePicture(m_dir, QStringLiteral("large.bmp"), 2400, 1800);
        core::ImageSession session = StandaloneSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* bar = dialog.Controls().Find(trimora::IDC_PROGRESS);
        QWidget* status = dialog.Controls().Find(trimora::IDC_STATUS);
        // Counts how often a widget is shown, since the bar is hidden again by the time loading
        // returns and its final state would say nothing.
        struct ShowCounter : QObject {
            int shows = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show) ++shows;
                // False lets the event go on to the widget, so counting does not disturb it.
                return false;
            }
        } barShows, statusShows;
        // Installed after start-up and the first showing, so just the load below is counted.
        bar->installEventFilter(&barShows);
        status->installEventFilter(&statusShows);
        // The load is finished when the call returns, so the counts and the hidden state can be
        // checked at once.
        QVERIFY(dialog.LoadInteractive(large));
        QVERIFY(barShows.shows >= 1);
        QVERIFY(statusShows.shows >= 1);
        QVERIFY(bar->isHidden());
        QVERIFY(status->isHidden());
        QVERIFY(!dialog.Controls().Find(trimora::IDC_OUTPUT_INFO)->isHidden());
        QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 2400 x 1800"));
    }

    // A picture that cannot be read at start-up: its messages, then the built-in picture.
    void unreadableStartPictureFallsBackToTheBuiltInOne() {
        core::ImageSession session = HostedSession();
        session.files.m_strImageFile =
            QFile::encodeName(m_dir.filePath("missing.jpg")).toStdString();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        // The failed load does not change the mode; the window is still hosted.
        QVERIFY(!session.mode.m_bStandalone);
        // Several messages may come, the last being the fixed text below; the wording of those
        // before it is left open.
        QVERIFY(m_presenter.texts.size() >= 2);
        QCOMPARE(m_presenter.texts.back(), std::string("Could not read image file"));
        QCOMPARE(Text(dialog, trimora::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 300 x 225"));
        QVERIFY(session.view.m_pOutputView);  // the built-in picture is always rendered
    }

    // In hosted mode a size change renders at the new display ratio without the full update; the
    // view paints the rendition at its own size rather than at the ratio it last displayed.
    void hostedViewPaintsWhatWasRendered() {
        core::ImageSession session = HostedSession();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ui::Trackbar* size = Slider(dialog, trimora::IDC_SIZE_SLIDER);
        size->SetPosition(300);  // past 256: the on-screen render is reduced 1:2 from now on
        dialog.OnHScroll(trimora::IDC_SIZE_SLIDER, ui::ScrollCode::EndScroll);
        Button(dialog, trimora::IDC_ZOOM_OUT)->click();
        // A reference to the session's current buffer, so nothing may render between here and the
        // comparison.
        const core::PixelBuffer& rendered = session.view.m_pOutputView;
        QVERIFY(rendered);
        // 300 reduced 1:2 is 150, which shows that the new ratio is in use.
        QCOMPARE(rendered.width, 150u);
        auto* view = dialog.Controls().Get<ui::ImageView>(trimora::IDC_OUTPUT_VIEW);
        // The grabbed image is addressed in device pixels, which match widget coordinates at a
        // scale factor of 1. The buffer's pixel (0, 0) lies at the corner of InnerRect(), inside
        // the control's edge.
        const QImage shown = view->grab().toImage();
        const QRect inner = view->InnerRect();
        // The far point is what shows a wrong ratio: if the picture were stretched to twice its
        // size, (140, 100) would have the colour that belongs to (70, 50).
        for (const QPoint at : {QPoint(5, 5), QPoint(140, 100)}) {
            const uint8_t* p =
                rendered.data() + (static_cast<size_t>(at.y()) * rendered.width + at.x()) * 3;
            const QColor expected(p[0], p[1], p[2]);
            QCOMPARE(shown.pixelColor(inner.topLeft() + at), expected);
        }
    }

    // A save that fails is reported once the wait cursor is gone, and OK keeps the window open.
    void failedSaveIsReportedWithoutTheWaitCursor() {
        core::ImageSession session = HostedSession();
        // The folder does not exist, so the file cannot be created and the save fails.
        session.files.m_strOutputFile =
            QFile::encodeName(m_dir.filePath("missing-folder/out.jpg")).toStdString();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        Button(dialog, trimora::IDOK)->click();
        QCOMPARE(m_presenter.texts.size(), size_t{1});
        // rfind with position 0 tests for a prefix: it can match only at the start of the text.
        QVERIFY(m_presenter.texts.front().rfind("Error on file", 0) == 0);
        QVERIFY(!m_presenter.shownUnderWaitCursor);
        // The wait cursor must also be taken away after the failure, not just hidden while the
        // message shows.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(dialog.isVisible());
    }

    // A save that the file size limit made smaller than asked says so in one line, and the
    // file is within the limit.
    void aSaveShrunkByTheLimitSaysSo() {
        // Noise at the output's own size: no quality puts it into 2 KB.
        std::vector<uint8_t> noise(size_t{256} * 192 * 3);
        // A linear congruential generator with a fixed seed, so each run gets the same noise. The
        // arithmetic wraps at 32 bits, and the top 8 bits are used because the low bits of such a
        // generator repeat after short cycles.
        uint32_t state = 1;
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
        const QString picture = m_dir.filePath(QStringLiteral("noise.bmp"));
        // 256 x 192 is the hosted output size, so no scaling smooths the noise. Raw it takes
        // 147456 bytes, 72 times the limit.
        QVERIFY(ImgWriteBmp24(QFile::encodeName(picture).constData(), noise.data(), 256, 192));
        core::ImageSession session = HostedSession();
        session.files.m_strImageFile = QFile::encodeName(picture).toStdString();
        // 2 KB means 2048 bytes here, the number that the message and the file size are checked
        // against.
        session.options.maxFileKB = 2;
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        Button(dialog, trimora::IDOK)->click();
        QCOMPARE(m_presenter.texts.size(), size_t{1});
        const QString text = QString::fromStdString(m_presenter.texts.front());
        // Only the start and the end of the message are fixed; what the file was made into,
        // between them, is left open.
        QVERIFY2(text.startsWith(QString::fromStdString(session.files.m_strOutputFile) +
                                 QStringLiteral(": made ")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" to stay within 2048 bytes.")), qPrintable(text));
        QVERIFY(QFileInfo(m_dir.filePath("hosted-out.jpg")).size() <= 2048);
        // The save went through, though smaller, so OK closes the window, unlike after a failed
        // save.
        QVERIFY(!dialog.isVisible());
    }

    void closeBoxEndsWithCancel() {
        core::ImageSession session = StandaloneSession();
        core::StartOptions options;
        trimora::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        // Closing the window by its frame must give the same exit code as Exit, so a caller does
        // not take it for OK.
        WhenWindowOpens([](CMainDlg& dialog) { dialog.close(); });
        QCOMPARE(trimora::RunMainWindow(request), 1);
    }
};

QTEST_MAIN(MainDlgTest)
#include "trimora_main_dlg_test.moc"
