// Tessaly's main window driven as a user drives it, on the offscreen platform: the best-size
// buttons and the matte colour's button, the preview placed inside the square over the matte,
// when the output is rendered and the progress shown meanwhile, /I 4, hosted start with OK, Open
// and drag and drop with the rotation. The pictures are written
// at test time with the library's writers.
#include "core/pipeline/output_pipeline.h"
#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "imaging_library_handle.hpp"
#include "platform/message_box.h"
#include "support/qt_window_events.h"
#include "support/written_pictures.h"
#include "tessaly/main_dlg.h"
#include "tessaly/main_dlg_template.h"
#include "tessaly/main_window_runner.h"
#include "tessaly/tessaly_about.h"
#include "tessaly/tessaly_resources.h"
#include "ui/about_dlg.h"
#include "ui/image_view.h"
#include "ui/trackbar.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <iterator>
#include <optional>
#include <vector>

using tessaly::CMainDlg;
using test_support::DropFiles;
using test_support::WhenFileDialogOpens;

namespace {

// A picture of two halves, so that placement and crop show in the pixels.
QString WritePicture(const QTemporaryDir& dir, const QString& name, unsigned width,
                     unsigned height) {
    // The left half gets red 200 and the right half red 60, so a single red value tells which half
    // a pixel came from. For the 400 pixel wide picture the change lies between columns 199 and
    // 200.
    return test_support::WriteBmpPicture(dir, name, width, height,
                                         [&](unsigned x, unsigned y, uint8_t* p) {
                                             p[0] = x < width / 2 ? 200 : 60;
                                             // Green rises from 80 in the top row to just under
                                             // 180 in the bottom one: with 300 rows, row 299 gives
                                             // 80 + 29900 / 300 = 179 in whole numbers. The sum
                                             // stays below 256, so the cast loses nothing, and
                                             // with green and blue well above zero no picture
                                             // pixel can pass for black matte.
                                             p[1] = static_cast<uint8_t>(80 + 100 * y / height);
                                             p[2] = 120;
                                         });
}

// encodeName gives the bytes the file system uses for the name, so the string can go into a
// command line or a path field as it is.
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Records message boxes instead of showing them.
class RecordingPresenter final : public platform::MessageBoxPresenter {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        // Answering Ok at once keeps a message from stopping the test in a modal box nobody would
        // close.
        captions.push_back(request.caption);
        texts.push_back(request.text);
        return platform::MessageAnswer::Ok;
    }
    // Filled in step: the same index in both vectors belongs to one message box. init() empties
    // them, so a test sees just its own messages.
    std::vector<std::string> captions, texts;
};

QPushButton* Button(const CMainDlg& dialog, int id) {
    return dialog.Controls().Get<QPushButton>(id);
}
ui::Trackbar* Slider(const CMainDlg& dialog, int id) {
    return dialog.Controls().Get<ui::Trackbar>(id);
}
QString Text(const CMainDlg& dialog, int id) {
    // The label is tried first and the line edit second, which works because Get yields null for a
    // control of another type. A control that is neither gives an empty string.
    if (auto* label = dialog.Controls().Get<QLabel>(id)) return label->text();
    if (auto* edit = dialog.Controls().Get<QLineEdit>(id)) return edit->text();
    return {};
}

// The zoom slider moved to `position` and let go, as a user drags it.
void DragZoomTo(CMainDlg& dialog, int position) {
    // Setting the position alone is not taken as the user's move; the scroll codes are handed to
    // the window by hand. ThumbTrack stands for the knob being dragged and EndScroll for its
    // release, and the change table expects the pair to cost one render in all.
    Slider(dialog, tessaly::IDC_ZOOM_SLIDER)->SetPosition(position);
    dialog.OnHScroll(tessaly::IDC_ZOOM_SLIDER, ui::ScrollCode::ThumbTrack);
    dialog.OnHScroll(tessaly::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
}

// The output view as the screen shows it, inside its border.
QImage OutputViewImage(CMainDlg& dialog) {
    auto* view = dialog.Controls().Get<ui::ImageView>(tessaly::IDC_OUTPUT_VIEW);
    // grab() runs the view's own painting into a pixmap, so the result is what a paint draws and
    // not the window's stored output. Pixel (0, 0) is the first one inside the border: the 260 x
    // 260 view gives a 256 x 256 image.
    return view->grab(view->InnerRect()).toImage();
}

// Runs `steps` against the modal main window once RunMainWindow has opened it.
void WhenWindowOpens(const std::function<void(CMainDlg&)>& steps) {
    // A zero timer fires once an event loop runs, here the one of the modal window, so this has to
    // be called before RunMainWindow. The timer holds its own copy of `steps`, but whatever
    // `steps` captured by reference must still exist when the window is open.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<CMainDlg*>(QApplication::activeModalWidget());
        // A failed QVERIFY leaves just this lambda, not the test function. That is why the callers
        // set a `checked` flag as part of their steps and look at it after the window has closed.
        QVERIFY(dialog != nullptr);
        steps(*dialog);
    });
}

// What a user does that changes the output, each made on a window open on a 400 x 300 picture.
struct Change {
    // Becomes the name of the test's data row, so it should be unique within the table.
    const char* name;
    // A plain function pointer, to which a lambda converts only if it captures nothing. What a
    // change needs from the test, the second picture, therefore comes in as a parameter.
    void (*make)(CMainDlg& dialog, const QString& otherPicture);
};
// An entry added here is tested without further work, as the data function walks the whole table.
// It must cause exactly one render. The zoom and size positions used below differ from those the
// window opens with (80 and 16), so there is something to change.
const Change kChanges[] = {
    {"zoom button", [](CMainDlg& d, const QString&) { Button(d, tessaly::IDC_ZOOM_OUT)->click(); }},
    {"zoom slider let go", [](CMainDlg& d, const QString&) { DragZoomTo(d, 86); }},
    {"size slider let go",
     [](CMainDlg& d, const QString&) {
         // EndScroll alone is sent here: letting the knob go is the step that has to render the
         // new size.
         Slider(d, tessaly::IDC_SIZE_SLIDER)->SetPosition(10);
         d.OnHScroll(tessaly::IDC_SIZE_SLIDER, ui::ScrollCode::EndScroll);
     }},
    {"smooth/sharpen let go",
     [](CMainDlg& d, const QString&) {
         Slider(d, tessaly::IDC_BLUR_SLIDER)->SetPosition(15);
         d.OnHScroll(tessaly::IDC_BLUR_SLIDER, ui::ScrollCode::EndScroll);
     }},
    {"rotation",
     [](CMainDlg& d, const QString&) { Button(d, tessaly::IDC_ROTATE_RIGHT)->click(); }},
    {"best size, whole picture",
     [](CMainDlg& d, const QString&) { Button(d, tessaly::IDC_BEST_NO_CROPPING)->click(); }},
    {"matte colour",
     [](CMainDlg& d, const QString&) {
         // The replaced chooser answers at once, so no colour dialog opens. ChooseMatteColour is
         // called directly because the colour button is disabled at the opening zoom of 80, and
         // click() does nothing on a disabled button.
         d.chooseColour = [](const QColor&) -> std::optional<QColor> { return QColor(9, 9, 9); };
         d.ChooseMatteColour();
     }},
    {"crop frame dragged",
     [](CMainDlg& d, const QString&) {
         // The frame's rectangle is in the window's coordinates, so the mouse events go to the
         // window itself. The drag is sideways because a 400 x 300 picture that fills a square is
         // cropped at its left and right.
         const QPoint centre = d.CropFrameInWindow().center();
         QTest::mousePress(&d, Qt::LeftButton, {}, centre);
         QTest::mouseMove(&d, centre - QPoint(30, 0));
         QTest::mouseRelease(&d, Qt::LeftButton, {}, centre - QPoint(30, 0));
     }},
    {"picture opened", [](CMainDlg& d, const QString&) { Button(d, tessaly::IDC_OPEN)->click(); }},
    {"picture dropped",
     [](CMainDlg& d, const QString& other) { DropFiles(d, {QUrl::fromLocalFile(other)}); }},
};

}  // namespace

// QtTest runs the private slots: initTestCase once at the start, init before each test and data
// row, and a slot ending in _data to supply the rows of its namesake. Tests share the folder, the
// two pictures and the presenter; the session and the window are built anew in each. The window
// works on the session it is given, which is why the session is declared first and so outlives it.
class TessalyMainDlgTest : public QObject {
    Q_OBJECT
private:
    // The folder and all that the tests write into it are deleted when this object is destroyed.
    QTemporaryDir m_dir;
    QString m_wide;    // 400 x 300
    QString m_square;  // 300 x 300
    // Installed by its address, so it has to stay alive for as long as it is the current
    // presenter.
    RecordingPresenter m_presenter;

    // A session as CTessalyApp makes it for the command line `file` `extra` (a black matte
    // unless /C says otherwise).
    core::ImageSession Session(const QString& file, const std::string& extra = {}) {
        core::ImageSession session;
        session.program = &core::kTessaly;
        // The quotes keep a path with blanks together as one argument; `extra` follows after a
        // blank and is parsed as further options, for example "/I 4".
        const core::ParsedCommandLine parsed =
            core::ParseStartOptions("\"" + ToPath(file) + "\" " + extra, core::kTessalyCommandLine);
        core::ApplyStartOptions(session, parsed.options);
        return session;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_wide = WritePicture(m_dir, QStringLiteral("wide.bmp"), 400, 300);
        m_square = WritePicture(m_dir, QStringLiteral("square.bmp"), 300, 300);
        // WriteBmpPicture returns an empty path when it fails. Failing here makes QtTest skip the
        // tests, instead of letting each one stumble over a picture that does not exist.
        QVERIFY(!m_wide.isEmpty() && !m_square.isEmpty());
        // Taken out of this process's environment so that a value inherited from the calling shell
        // cannot change how the windows behave.
        qunsetenv("KELVANE_NONINTERACTIVE");
    }
    void init() {
        // Tests end by checking that no message was shown, so messages left by an earlier test or
        // row must not be counted.
        m_presenter.captions.clear();
        m_presenter.texts.clear();
        platform::SetMessageBoxPresenter(&m_presenter);  // RunMainWindow installs its own
    }
    // The presenter is a member of the test object, so the pointer to it is withdrawn before the
    // object goes away.
    void cleanupTestCase() { platform::SetMessageBoxPresenter(nullptr); }

    // With neither an output file nor a state file in the session the window starts standalone:
    // Save is offered and OK is hidden, the reverse of the hosted start tested further down.
    void standaloneStartFillsTheSquare() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        QVERIFY(dialog.OnInitDialog());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tessaly"));
        QCOMPARE(Text(dialog, tessaly::IDC_ORIGINAL_INFO),
                 QStringLiteral("Original Image: 400 x 300"));
        QCOMPARE(Text(dialog, tessaly::IDC_OUTPUT_INFO), QStringLiteral("Output Image: 256 x 256"));
        QCOMPARE(Text(dialog, tessaly::IDC_SIZE_EDIT), QStringLiteral("256"));
        ui::Trackbar* size = Slider(dialog, tessaly::IDC_SIZE_SLIDER);
        QCOMPARE(size->minimum(), 1);
        QCOMPARE(size->maximum(), 18);
        QCOMPARE(size->Position(), 16);
        QCOMPARE(Slider(dialog, tessaly::IDC_ZOOM_SLIDER)->Position(), 80);
        QCOMPARE(Slider(dialog, tessaly::IDC_ZOOM_SLIDER)->SelectionEnd(), 66);
        // The window has not been shown in this test, so isVisible() would be false for all its
        // controls. isHidden() tells whether a control was itself hidden, and that is the question
        // here.
        QVERIFY(Button(dialog, tessaly::IDOK)->isHidden());
        QVERIFY(!Button(dialog, tessaly::IDC_SAVE)->isHidden());
        QVERIFY(Button(dialog, tessaly::IDC_OPEN)->isEnabled());
        QVERIFY(!Button(dialog, tessaly::IDC_BEST_NO_CROPPING)->isHidden());
        // At zoom 80 the picture fills the square and leaves no padding for a matte colour to show
        // in.
        QVERIFY(!Button(dialog, tessaly::IDC_COLOR)->isEnabled());
        QCOMPARE(Button(dialog, tessaly::IDCANCEL)->text(), QStringLiteral("Exit"));
        const auto* output = dialog.Controls().Get<ui::ImageView>(tessaly::IDC_OUTPUT_VIEW);
        // Two pixels of border on each side around the 256 x 256 square.
        QCOMPARE(output->size(), QSize(260, 260));
        QVERIFY(m_presenter.texts.empty());
    }

    // A paint draws what the last change rendered and renders nothing itself; the progress
    // display stays settled.
    void aPaintWithNothingChangedRendersNothing() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        // Waiting for the window to be exposed gets the opening paints out of the way before the
        // counter is read; otherwise the count would not be tied to the repaint below.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int renders = dialog.OutputRenderCount();
        // repaint() paints before it returns; processEvents() then lets through whatever that
        // paint may have queued, so a render put off to the event loop would be counted too.
        dialog.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(dialog.OutputRenderCount(), renders);
        QVERIFY(dialog.Controls().Find(tessaly::IDC_PROGRESS)->isHidden());
        QVERIFY(!dialog.Controls().Find(tessaly::IDC_OUTPUT_INFO)->isHidden());
    }

    // Every change of the output renders it once, when the change is made; the next paint
    // renders nothing and shows the output as it now stands.
    void aChangeRendersOnceAndTheNextPaintShowsIt_data() {
        QTest::addColumn<int>("change");
        // The row carries the index of the change, not the change itself, since an int can be a
        // data column without being registered as a metatype.
        for (size_t i = 0; i < std::size(kChanges); ++i)
            QTest::newRow(kChanges[i].name) << static_cast<int>(i);
    }
    void aChangeRendersOnceAndTheNextPaintShowsIt() {
        QFETCH(int, change);
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Set for every row though it is there for the one that clicks Open: the square picture is
        // returned in place of a file dialog, which would wait for a user.
        dialog.chooseOpenFiles = [this] { return QStringList{m_square}; };
        const int renders = dialog.OutputRenderCount();
        kChanges[change].make(dialog, m_square);
        // Exactly one: no increase would mean the change had not reached the output, and more than
        // one that the same picture was rendered repeatedly.
        QCOMPARE(dialog.OutputRenderCount(), renders + 1);

        // Grabbing the view paints it, so the count compared next shows that painting draws on the
        // render already made.
        const QImage shown = OutputViewImage(dialog);
        QCOMPARE(dialog.OutputRenderCount(), renders + 1);
        // Where the output starts inside the square. A 256 x 192 output, for instance, sits at (0,
        // 32), since (256 - 192) / 2 = 32.
        const core::Point at = core::SquareViewOffset(session);
        // The expected pixels are rendered from the session directly, apart from the window, so an
        // output left over from before the change would not match them.
        const core::RenderResult expected = core::RenderOutput(session, true);
        QVERIFY(expected.pixels);
        // Differences are counted and compared once at the end, so a failure reports how many
        // pixels are wrong instead of stopping at the first.
        int differing = 0;
        for (unsigned y = 0; y < expected.pixels.height; ++y) {
            for (unsigned x = 0; x < expected.pixels.width; ++x) {
                // Rows follow each other without gaps, three bytes a pixel: in an output 256 wide,
                // pixel (10, 2) starts at byte (2 * 256 + 10) * 3 = 1566.
                const uint8_t* p =
                    expected.pixels.data() + (size_t{y} * expected.pixels.width + x) * 3;
                if (shown.pixelColor(at.x + static_cast<int>(x), at.y + static_cast<int>(y)) !=
                    QColor(p[0], p[1], p[2]))
                    ++differing;
            }
        }
        QCOMPARE(differing, 0);
        const ImgColorRef matte = session.adjustments.m_crColor;
        // With an offset in either direction the corner of the square lies outside the picture and
        // must show the matte. At (0, 0) the corner belongs to the picture and was compared above.
        if (at.x > 0 || at.y > 0)
            QCOMPARE(shown.pixelColor(0, 0),
                     QColor(IMG_GET_R(matte), IMG_GET_G(matte), IMG_GET_B(matte)));
    }

    // A change that renders a large picture shows the step under way in the status word and
    // the progress bar in place of the output label, and puts the label back at the end.
    void progressShowsWhileAChangeRenders() {
        // Written here because no other test needs a picture of this size. It has the 4:3 shape of
        // the wide picture, so it sits in the square the same way.
        const QString large = WritePicture(m_dir, QStringLiteral("large.bmp"), 2400, 1800);
        core::ImageSession session = Session(large);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* bar = dialog.Controls().Get<QProgressBar>(tessaly::IDC_PROGRESS);
        auto* status = dialog.Controls().Get<QLabel>(tessaly::IDC_STATUS);
        QVERIFY(bar->isHidden());
        // The status words shown, and how often the bar appeared beside them.
        struct ShowWatcher : QObject {
            // The same filter watches the label and the bar; this pointer tells them apart.
            QLabel* status = nullptr;
            QStringList words;
            int barShows = 0;
            bool eventFilter(QObject* watched, QEvent* event) override {
                // Qt sends a Show event to a child only when it really becomes visible, which
                // requires its window to be visible. The dialog therefore has to be shown before
                // the change is made.
                if (event->type() != QEvent::Show) return false;
                if (watched == status)
                    words << status->text();
                else
                    ++barShows;
                // Returning false passes the event on, so watching does not alter what the window
                // does.
                return false;
            }
        } watcher;
        watcher.status = status;
        // Installed after the window has opened and settled, so nothing shown during the opening
        // is recorded.
        status->installEventFilter(&watcher);
        bar->installEventFilter(&watcher);

        Button(dialog, tessaly::IDC_ZOOM_OUT)->click();
        // The list is compared as a whole: a second step, or the same word shown twice, would fail
        // as well.
        QCOMPARE(watcher.words, QStringList{QStringLiteral("Resizing")});
        QCOMPARE(watcher.barShows, 1);
        QVERIFY(bar->isHidden());
        QVERIFY(status->isHidden());
        QVERIFY(!dialog.Controls().Find(tessaly::IDC_OUTPUT_INFO)->isHidden());
    }

    // 1067 fits the whole picture (32 rows of matte above and below), 1065 fills the square.
    void bestSizeButtonsPlaceThePictureInTheSquare() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        dialog.show();

        Button(dialog, tessaly::IDC_BEST_NO_CROPPING)->click();
        // At zoom 90 the width fills the square and the height follows from the picture's shape:
        // 256 * 300 / 400 = 192. The remaining 64 rows are split into 32 above and 32 below, rows
        // 0 to 31 and 224 to 255, so rows 10 and 250 checked below are matte and row 128 is
        // picture.
        QCOMPARE(session.geometry.m_nZoom, 90);
        QCOMPARE(Slider(dialog, tessaly::IDC_ZOOM_SLIDER)->Position(), 90);
        QCOMPARE(session.geometry.m_nOutWidth, 256u);
        QCOMPARE(session.geometry.m_nOutHeight, 192u);
        QVERIFY(Button(dialog, tessaly::IDC_COLOR)->isEnabled());
        QImage shown = OutputViewImage(dialog);
        QCOMPARE(shown.size(), QSize(256, 256));
        // The black matte above and below the picture; the picture's left half in between.
        QCOMPARE(shown.pixelColor(128, 10), QColor(0, 0, 0));
        QCOMPARE(shown.pixelColor(128, 250), QColor(0, 0, 0));
        QCOMPARE(shown.pixelColor(10, 128).red(), 200);

        Button(dialog, tessaly::IDC_BEST_NO_PADDING)->click();
        QCOMPARE(session.geometry.m_nZoom, 80);
        QCOMPARE(session.geometry.m_nPadX, 0u);
        QCOMPARE(session.geometry.m_nPadY, 0u);
        QVERIFY(!Button(dialog, tessaly::IDC_COLOR)->isEnabled());
        shown = OutputViewImage(dialog);
        // Row 2 was matte a moment ago. Picture pixels have a green of at least 80 and a blue of
        // 120, so a colour other than black means that the picture now reaches the edge.
        QVERIFY(shown.pixelColor(128, 2) != QColor(0, 0, 0));
    }

    void colorButtonFollowsPadding_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("80: the square is filled") << 80 << false;
        QTest::newRow("81: padding can occur") << 81 << true;
        QTest::newRow("100") << 100 << true;
        QTest::newRow("40: zoomed in") << 40 << false;
    }
    void colorButtonFollowsPadding() {
        QFETCH(int, zoom);
        QFETCH(bool, enabled);
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        // Going to 90 first enables the button. The rows that expect it disabled thus show that it
        // is switched off again, and the row for 80, the opening zoom, makes a real move.
        DragZoomTo(dialog, 90);
        DragZoomTo(dialog, zoom);
        QCOMPARE(session.geometry.m_nZoom, zoom);
        QCOMPARE(Button(dialog, tessaly::IDC_COLOR)->isEnabled(), enabled);
    }

    void chosenMatteColourFillsThePadding() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        // This makes the padding, and with it enables the colour button; without it the click
        // below would have no effect.
        Button(dialog, tessaly::IDC_BEST_NO_CROPPING)->click();
        QColor offered;
        // The chooser gets the current matte as its starting colour and returns the picked one, or
        // nullopt for a cancelled dialog.
        dialog.chooseColour = [&offered](const QColor& initial) -> std::optional<QColor> {
            offered = initial;
            return QColor(10, 200, 30);
        };
        Button(dialog, tessaly::IDC_COLOR)->click();
        QCOMPARE(offered, QColor(0, 0, 0));
        QCOMPARE(session.adjustments.m_crColor, IMG_RGB(10, 200, 30));
        // Row 10 lies in the 32 rows of matte above the picture.
        QCOMPARE(OutputViewImage(dialog).pixelColor(128, 10), QColor(10, 200, 30));

        // A cancelled choice must leave the earlier colour in place, not fall back to black.
        dialog.chooseColour = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
        Button(dialog, tessaly::IDC_COLOR)->click();
        QCOMPARE(session.adjustments.m_crColor, IMG_RGB(10, 200, 30));
    }

    void squareSourceHidesTheFitButton() {
        core::ImageSession session = Session(m_square);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        // A square picture fits the square whole without padding, so a separate button for that
        // has nothing to add. Loading the wide picture next shows that the button is decided anew
        // for each picture and not just at the start.
        QVERIFY(Button(dialog, tessaly::IDC_BEST_NO_CROPPING)->isHidden());
        QVERIFY(dialog.LoadInteractive(m_wide));
        QVERIFY(!Button(dialog, tessaly::IDC_BEST_NO_CROPPING)->isHidden());
    }

    void interfaceModeFourHidesTheRotationButtons_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("/I 4") << QStringLiteral("/I 4") << true;
        QTest::newRow("/I 3") << QStringLiteral("/I 3") << false;
        QTest::newRow("no /I") << QString() << false;
    }
    void interfaceModeFourHidesTheRotationButtons() {
        QFETCH(QString, options);
        QFETCH(bool, hidden);
        core::ImageSession session = Session(m_wide, options.toStdString());
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        QCOMPARE(Button(dialog, tessaly::IDC_ROTATE_RIGHT)->isHidden(), hidden);
        QCOMPARE(Button(dialog, tessaly::IDC_ROTATE_LEFT)->isHidden(), hidden);
    }

    void toolTipsAreTheStringTableTexts_data() {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        // The column is an int, and QtTest insists that the value streamed in has the very type of
        // its column, hence the conversions of the control ids.
        QTest::newRow("1060 keeps its double blank")
            << int(tessaly::IDC_ROTATE_RIGHT)
            << QStringLiteral("Rotate image right by  90 degrees");
        QTest::newRow("1003 keeps its double blank")
            << int(tessaly::IDC_COLOR) << QStringLiteral("Set matte color for a padded  image");
        QTest::newRow("1067") << int(tessaly::IDC_BEST_NO_CROPPING)
                              << QStringLiteral("Set image to best size (padding, no cropping)");
        QTest::newRow("2") << int(tessaly::IDCANCEL)
                           << QStringLiteral("Ignore changes and dismiss dialog");
    }
    void toolTipsAreTheStringTableTexts() {
        QFETCH(int, control);
        QFETCH(QString, text);
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        QCOMPARE(dialog.Controls().Find(control)->toolTip(), text);
    }

    // Open starts the new picture unturned; a dropped picture keeps the turn.
    void openResetsTheRotationAndDropKeepsIt() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        Button(dialog, tessaly::IDC_ROTATE_RIGHT)->click();
        QCOMPARE(session.adjustments.m_nRotationDegrees, 90);
        DropFiles(dialog, {QUrl::fromLocalFile(m_square)});
        // The source width proves that the drop was accepted. Without it, a refused file would
        // leave the 90 degrees standing and look like a kept turn.
        QCOMPARE(session.source.m_nSrcWidth, 300u);
        QCOMPARE(session.adjustments.m_nRotationDegrees, 90);
        QCOMPARE(session.adjustments.m_nRotation, 0);

        dialog.chooseOpenFiles = [this] { return QStringList{m_wide}; };
        Button(dialog, tessaly::IDC_OPEN)->click();
        QCOMPARE(session.source.m_nSrcWidth, 400u);
        QCOMPARE(session.adjustments.m_nRotationDegrees, 0);
        QCOMPARE(session.adjustments.m_nRotation, -1);
    }

    // The type picked in the Save dialog is for that save only: the next dialog offers JPEG
    // again, in no remembered folder, and replaces files without asking.
    void saveWritesThePickedTypeForThatSaveOnly() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        const QString png = m_dir.filePath(QStringLiteral("saved.png"));
        QString offered;
        // Arranged before the click, because the Save button's handler does not return until the
        // dialog has been closed.
        WhenFileDialogOpens([&](QFileDialog& files) {
            offered = files.selectedNameFilter();
            QVERIFY(files.testOption(QFileDialog::DontConfirmOverwrite));
            files.setDirectory(m_dir.path());
            // The second entry of the filter list; reading the file back below shows that it
            // stands for PNG.
            files.selectNameFilter(files.nameFilters().at(1));
            // "fileNameEdit" is the object name Qt gives the name field of its own, non-native
            // file dialog.
            files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(png);
            // accept() is protected in QFileDialog but public in QDialog, so the call goes through
            // the base class. It is virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(files).accept();  // the Save button
        });
        Button(dialog, tessaly::IDC_SAVE)->click();
        QVERIFY(offered.startsWith(QStringLiteral("JPG File")));
        unsigned w = 0, h = 0;
        // Reading with the PNG reader checks the content and not merely the suffix. The handle
        // releases the pixels when it goes out of scope.
        const imgdll::OwnedHandle written(ImgReadPng(QFile::encodeName(png).constData(), &w, &h));
        QVERIFY(written);
        QCOMPARE(w, 256u);
        QCOMPARE(h, 256u);

        QString offeredAgain;
        WhenFileDialogOpens([&](QFileDialog& files) {
            offeredAgain = files.selectedNameFilter();
            files.reject();
        });
        Button(dialog, tessaly::IDC_SAVE)->click();
        QVERIFY(offeredAgain.startsWith(QStringLiteral("JPG File")));

        // The AVIF entry, the last, writes an AVIF file for that save only too.
        const QString avif = m_dir.filePath(QStringLiteral("saved.avif"));
        QString last;
        WhenFileDialogOpens([&](QFileDialog& files) {
            last = files.nameFilters().constLast();
            files.setDirectory(m_dir.path());
            files.selectNameFilter(last);
            // Typed as a user would: choosing a filter rewrites a name given by selectFile.
            files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(avif);
            static_cast<QDialog&>(files).accept();
        });
        Button(dialog, tessaly::IDC_SAVE)->click();
        QVERIFY2(last.startsWith(QStringLiteral("AVIF File")), qPrintable(last));
        QFile file(avif);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An AVIF file starts with a four byte box size, skipped by mid(4), followed by the box
        // type "ftyp" and the brand "avif".
        QCOMPARE(file.read(12).mid(4), QByteArray("ftypavif"));
        QCOMPARE(session.options.m_nSaveAs, int(core::kOutputJpeg));
        QVERIFY(m_presenter.texts.empty());
    }

    // The live file size is the JPEG the Save dialog offers first, at Tessaly's quality, with
    // the matte padding; it follows a change of the matte's size.
    void liveFileSizeIsTheJpegTheNextSaveWrites() {
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        // The size is not there as soon as the window opens, so the macro keeps the event loop
        // running and asks again until the value arrives or its time is up.
        QTRY_VERIFY(dialog.LiveFileSizeBytes().has_value());
        Button(dialog, tessaly::IDC_ZOOM_OUT)->click();  // more matte
        // Checked before any event loop runs: the old size has to be dropped by the change itself,
        // so that a number belonging to the previous output is never shown while the new one is
        // worked out.
        QVERIFY(!dialog.LiveFileSizeBytes().has_value());
        QTRY_VERIFY(dialog.LiveFileSizeBytes().has_value());
        const uint64_t shown = *dialog.LiveFileSizeBytes();
        const QString jpeg = m_dir.filePath(QStringLiteral("live.jpg"));
        WhenFileDialogOpens([&](QFileDialog& files) {
            files.setDirectory(m_dir.path());
            files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(jpeg);
            static_cast<QDialog&>(files).accept();
        });
        Button(dialog, tessaly::IDC_SAVE)->click();
        // Equal to the byte, so both must come from the same pixels, padding included, and the
        // same JPEG settings.
        QCOMPARE(uint64_t(QFileInfo(jpeg).size()), shown);
        QVERIFY(m_presenter.texts.empty());
    }

    // A GIF opened in the window brings its colour as the matte; a file that cannot be read is
    // reported in message boxes captioned "Tessaly".
    void droppedGifBringsItsMatteAndFailuresAreCaptionedTessaly() {
        const QString gif = m_dir.filePath(QStringLiteral("matte.gif"));
        // Every pixel uses palette entry 1, so the whole 64 x 48 picture has the one colour that
        // is also given to the writer as the transparent one.
        std::vector<uint8_t> indices(64 * 48, 1);
        ImgPaletteEntry palette[IMG_PALETTE_ENTRIES] = {};
        palette[1] = {30, 140, 220, 0};
        QVERIFY(ImgWriteIndexedTransparent(QFile::encodeName(gif).constData(), indices.data(), 64,
                                           48, IMG_RGB(30, 140, 220), -1, palette));
        core::ImageSession session = Session(m_wide);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        DropFiles(dialog, {QUrl::fromLocalFile(gif)});
        QCOMPARE(session.source.m_nSrcWidth, 64u);
        QCOMPARE(session.adjustments.m_crColor, IMG_RGB(30, 140, 220));
        QVERIFY(m_presenter.texts.empty());

        const QString broken = m_dir.filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        DropFiles(dialog, {QUrl::fromLocalFile(broken)});
        // A file that cannot be read leaves the picture loaded before it in place, here the GIF.
        QCOMPARE(session.source.m_nSrcWidth, 64u);
        // Must come before back(), which is undefined on an empty vector; a failed QVERIFY leaves
        // the function.
        QVERIFY(!m_presenter.texts.empty());
        QCOMPARE(m_presenter.texts.back(), std::string("Could not read image file"));
        for (const std::string& caption : m_presenter.captions)
            QCOMPARE(caption, std::string("Tessaly"));
    }

    // Hosted start through the program's runner: Save, Color, Open and the size controls are
    // hidden; OK writes the N x N output, then the state line, and ends with exit code 0.
    void hostedStartOkWritesOutputThenStateLine() {
        const QString out = m_dir.filePath(QStringLiteral("hosted-out.jpg"));
        const QString state = m_dir.filePath(QStringLiteral("state.txt"));
        core::ImageSession session = Session(m_wide);
        // Naming an output file and a state file in the session is what makes this start a hosted
        // one.
        session.files.m_strOutputFile = ToPath(out);
        session.files.m_strStateFile = ToPath(state);
        core::StartOptions options;
        core::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        bool checked = false;
        // Capturing by reference works because the steps run inside RunMainWindow below, while
        // this function's variables are still alive.
        WhenWindowOpens([&](CMainDlg& dialog) {
            for (const int id : {int(tessaly::IDC_SAVE), int(tessaly::IDC_COLOR),
                                 int(tessaly::IDC_OPEN), int(tessaly::IDC_SIZE_SLIDER),
                                 int(tessaly::IDC_SIZE_EDIT), int(tessaly::IDC_SIZE_LABEL)})
                QVERIFY2(dialog.Controls().Find(id)->isHidden(), qPrintable(QString::number(id)));
            QVERIFY(!Button(dialog, tessaly::IDOK)->isHidden());
            QCOMPARE(Button(dialog, tessaly::IDCANCEL)->text(), QStringLiteral("Cancel"));
            // Neither file may exist before OK is clicked; this also makes sure that the files
            // found afterwards come from the click.
            QVERIFY(!QFile::exists(out));
            QVERIFY(!QFile::exists(state));
            Button(dialog, tessaly::IDOK)->click();
            checked = true;
        });
        QCOMPARE(tessaly::RunMainWindow(request), 0);
        QVERIFY(checked);
        unsigned w = 0, h = 0;
        const imgdll::OwnedHandle written(ImgReadJpeg(QFile::encodeName(out).constData(), &w, &h));
        QVERIFY(written);
        QCOMPARE(w, 256u);
        QCOMPARE(h, 256u);
        QVERIFY(QFile::exists(state));
        // The state line has to come last, after the output is complete. Equal times are accepted,
        // since two quick writes can fall within one tick of the file system's clock.
        QVERIFY(QFileInfo(state).lastModified() >= QFileInfo(out).lastModified());
        QVERIFY(m_presenter.texts.empty());
    }

    // The About button of the program's window opens "About Tessaly" with string 120 in its
    // disabled text field and the two links.
    void aboutButtonShowsTessalysBox() {
        core::ImageSession session = Session(m_wide);
        core::StartOptions options;
        core::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        bool checked = false;
        WhenWindowOpens([&](CMainDlg& dialog) {
            // Queued before the About button is clicked, because that click does not return until
            // the box is closed. The timer then fires in the box's own event loop, where the
            // active modal widget is the box and no longer the main window.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<ui::CAboutDlg*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                QCOMPARE(box->windowTitle(), QStringLiteral("About Tessaly"));
                const auto* paragraph = box->Controls().Get<QPlainTextEdit>(1072);
                QVERIFY(paragraph != nullptr);
                QCOMPARE(paragraph->toPlainText(), QString::fromUtf8(tessaly::kAboutParagraph));
                QVERIFY(!paragraph->isEnabled());
                QCOMPARE(box->Controls().Find(ui::IDC_LINK_HOME)->property("text").toString(),
                         QStringLiteral("https://www.kelvane.com/"));
                QVERIFY(box->Controls().Find(ui::IDC_LINK_LIBRARY) != nullptr);
                // The documentation's picture, when KELVANE_SCREENSHOT_DIR names a folder.
                const QString folder = qEnvironmentVariable("KELVANE_SCREENSHOT_DIR");
                if (!folder.isEmpty())
                    box->grab().save(
                        QDir(folder).filePath(QStringLiteral("tessaly-about-box.png")));
                // Closing goes from the inside out: accept() ends the About box, so that the click
                // returns, and reject() ends the main window, so that RunMainWindow returns.
                box->accept();
                checked = true;
                dialog.reject();
            });
            Button(dialog, tessaly::IDC_ABOUT)->click();
        });
        tessaly::RunMainWindow(request);
        QVERIFY(checked);
    }

    // Not a check: the documentation's picture, written when KELVANE_TESSALY_SCREENSHOT names a
    // file.
    void screenshot() {
        const QByteArray target = qgetenv("KELVANE_TESSALY_SCREENSHOT");
        if (target.isEmpty()) QSKIP("KELVANE_TESSALY_SCREENSHOT is not set");
        // Built by hand instead of with Session(), as the window is shown without a picture: no
        // command line is parsed, so the zoom and the matte are set directly.
        core::ImageSession session;
        session.program = &core::kTessaly;
        session.geometry.m_nZoom = 80;
        session.adjustments.m_crColor = IMG_RGB(40, 60, 90);
        CMainDlg dialog(session, tessaly::TessalyBitmapModule());
        dialog.OnInitDialog();
        dialog.show();
        DragZoomTo(dialog, 88);
        // The image format follows from the suffix of the file name given.
        QVERIFY(dialog.grab().save(QString::fromLocal8Bit(target)));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file included after it
// holds the meta-object code of the class, necessary because a class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TessalyMainDlgTest)
#include "tessaly_main_dlg_test.moc"
