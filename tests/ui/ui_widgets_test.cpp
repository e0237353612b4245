// The shared window pieces: dialog units, the trackbar's scroll codes and selection, the inverted
// crop frame and the progress display.
#include "ui/dialog_template.h"
#include "ui/image_view.h"
#include "ui/progress_display.h"
#include "ui/trackbar.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <vector>

using ui::ScrollCode;

namespace {

// Positions and sizes are in dialog units, not pixels. The texts share the id -1, which marks
// controls that are not looked up, so only four of the six rows can be found by id.
const ui::ControlTemplate kControls[] = {
    {1, ui::ControlKind::PushButton, "OK", 316, 240, 42, 14, ui::style::kHidden},
    {1001, ui::ControlKind::PushButton, "&Open...", 93, 240, 42, 14, ui::style::kDisabled},
    {1063, ui::ControlKind::PushButton, "&+Button1", 1, 6, 16, 16, ui::style::kIcon},
    {-1, ui::ControlKind::Text, "Size:", 221, 9, 16, 8, 0},
    {-1, ui::ControlKind::Text, "Full Size", 169, 22, 30, 9, 0},
    {1056, ui::ControlKind::Trackbar, "Slider1", 19, 6, 172, 16,
     ui::style::kNoTicks | ui::style::kSelRange | ui::style::kSunkenEdge},
};

// Logs each code together with the bar's position at the moment of the signal, which shows that
// Position() is already up to date when a handler runs. The connection captures this object and
// the bar by address, so the recorder must stay in place for as long as the bar can emit.
struct Recorder {
    std::vector<ScrollCode> codes;
    std::vector<int> positions;
    void Attach(ui::Trackbar& bar) {
        QObject::connect(&bar, &ui::Trackbar::Scrolled, [this, &bar](ScrollCode code) {
            codes.push_back(code);
            positions.push_back(bar.Position());
        });
    }
};

}  // namespace

class UiWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this slot first and then calls the slot of the same name without "_data" once
    // for each row.
    void dialogUnitsFollowTheBaseUnits_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QRect>("dialogUnits");
        QTest::addColumn<QRect>("pixels");
        // At 96 dpi the base units are 6 by 13 pixels, where 4 horizontal or 8 vertical dialog
        // units make one base unit: 408 * 6 / 4 = 612, and 258 * 13 / 8 = 419.25, which becomes
        // 419.
        QTest::newRow("template 102 at 96 dpi")
            << 96.0 << QRect(0, 0, 408, 258) << QRect(0, 0, 612, 419);
        QTest::newRow("original view") << 96.0 << QRect(2, 34, 202, 186) << QRect(3, 55, 303, 302);
        QTest::newRow("output view")
            << 96.0 << QRect(232, 34, 174, 160) << QRect(348, 55, 261, 260);
        // Both base units grow with the resolution: 6 * 1.5 = 9, and 13 * 1.5 = 19.5, which comes
        // out as 20.
        QTest::newRow("144 dpi doubles the base units by 1.5")
            << 144.0 << QRect(4, 8, 4, 8) << QRect(9, 20, 9, 20);
    }
    void dialogUnitsFollowTheBaseUnits() {
        QFETCH(double, dpi);
        QFETCH(QRect, dialogUnits);
        QFETCH(QRect, pixels);
        const ui::DialogUnits units(dpi);
        QCOMPARE(units.ToPixels(dialogUnits.x(), dialogUnits.y(), dialogUnits.width(),
                                dialogUnits.height()),
                 pixels);
    }

    void controlsAreBuiltAndFoundById() {
        QWidget dialog;
        const ui::DialogTemplate t{102, 408, 258, kControls};
        const ui::DialogControls controls =
            ui::BuildDialogControls(&dialog, t, ui::DialogUnits(96));
        QCOMPARE(dialog.size(), QSize(612, 419));
        auto* ok = controls.Get<QPushButton>(1);
        QVERIFY(ok != nullptr);
        // The dialog is never shown, so isVisible() would be false for every control; isHidden()
        // tells whether this one was hidden explicitly.
        QVERIFY(ok->isHidden());
        auto* open = controls.Get<QPushButton>(1001);
        QVERIFY(!open->isEnabled());
        QCOMPARE(open->text(), QStringLiteral("&Open..."));
        // Results are rounded to the nearest pixel, not cut off: 93 * 6 / 4 = 139.5 gives 140, and
        // 14 * 13 / 8 = 22.75 gives 23.
        QCOMPARE(open->geometry(), QRect(140, 390, 63, 23));
        auto* zoomIn = controls.Get<QPushButton>(1063);
        // An icon button shows no text; its caption, without the mnemonic ampersand, becomes the
        // accessible name so that the button can still be identified.
        QVERIFY(zoomIn->text().isEmpty());
        QCOMPARE(zoomIn->accessibleName(), QStringLiteral("+Button1"));
        QVERIFY(controls.Get<ui::Trackbar>(1056) != nullptr);
        QVERIFY(controls.Find(-1) == nullptr);
        QCOMPARE(controls.All().size(), size_t{4});
        // The two texts were built as labels even though the id lookup leaves them out.
        QCOMPARE(dialog.findChildren<QLabel*>().size(), 2);
    }

    // A number edit takes digits alone: no sign, no group separator, whatever is typed.
    void numberEditTakesDigitsOnly() {
        const ui::ControlTemplate edits[] = {
            {1040, ui::ControlKind::Edit, "", 10, 10, 40, 12, ui::style::kNumber},
        };
        QWidget dialog;
        const ui::DialogControls controls = ui::BuildDialogControls(
            &dialog, ui::DialogTemplate{150, 100, 40, edits}, ui::DialogUnits(96));
        auto* edit = controls.Get<QLineEdit>(1040);
        QVERIFY(edit != nullptr);
        // Each refused key is dropped by itself and typing goes on: the sign, plus, comma, blank
        // and point vanish, while 5, 1, 0, 0, 0, 2 and 5 remain.
        QTest::keyClicks(edit, QStringLiteral("-5+1,000 2.5"));
        QCOMPARE(edit->text(), QStringLiteral("5100025"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("640"));
        QCOMPARE(edit->text(), QStringLiteral("640"));
    }

    // Keys step like a trackbar (Left and PageUp towards the minimum) and each key's release
    // ends the gesture.
    void keysGiveLineAndPageCodesThenEndScroll() {
        ui::Trackbar bar;
        bar.SetRange(0, 100);
        bar.SetPageSize(10);
        bar.SetPosition(50);
        Recorder recorder;
        recorder.Attach(bar);
        QTest::keyClick(&bar, Qt::Key_Right);
        QTest::keyClick(&bar, Qt::Key_PageUp);
        QTest::keyClick(&bar, Qt::Key_Home);
        const std::vector<ScrollCode> expected = {ScrollCode::LineDown, ScrollCode::EndScroll,
                                                  ScrollCode::PageUp,   ScrollCode::EndScroll,
                                                  ScrollCode::Top,      ScrollCode::EndScroll};
        QVERIFY(recorder.codes == expected);
        // Every key click gives a pair, the step on the press and EndScroll on the release at the
        // same position: 50 + 1 = 51, 51 - 10 = 41, then 0 for Home.
        QVERIFY((recorder.positions == std::vector<int>{51, 51, 41, 41, 0, 0}));
    }

    void dragGivesThumbTrackThenThumbPositionAndEndScroll() {
        ui::Trackbar bar;
        bar.SetRange(0, 100);
        bar.resize(200, 24);
        bar.SetPosition(100);
        bar.show();
        // The mouse events below rely on the bar's real geometry, so the test waits until the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        Recorder recorder;
        recorder.Attach(bar);
        // Press on the thumb at the right end, drag it left, release.
        const QPoint thumb(bar.width() - 6, bar.height() / 2);
        QTest::mousePress(&bar, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(&bar, thumb - QPoint(60, 0));
        QTest::mouseMove(&bar, thumb - QPoint(100, 0));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, thumb - QPoint(100, 0));
        // The number of ThumbTrack codes is left open; only the first code and the last two are
        // fixed.
        QVERIFY(recorder.codes.size() >= 4);
        QCOMPARE(recorder.codes.front(), ScrollCode::ThumbTrack);
        QCOMPARE(recorder.codes[recorder.codes.size() - 2], ScrollCode::ThumbPosition);
        QCOMPARE(recorder.codes.back(), ScrollCode::EndScroll);
        // Dragging 100 pixels left on a bar 200 pixels wide covers about half the range, so the
        // position ends near 50. The bound of 60 leaves room for the thumb's width and the
        // margins.
        QVERIFY(recorder.positions.back() < 60);
        QCOMPARE(recorder.positions.back(), bar.Position());
    }

    // Scrolled reports user gestures only, so code may set the position from a Scrolled handler
    // without calling itself again.
    void setPositionSendsNothing() {
        ui::Trackbar bar;
        bar.SetRange(0, 20);
        Recorder recorder;
        recorder.Attach(bar);
        bar.SetPosition(7);
        QCOMPARE(bar.Position(), 7);
        QVERIFY(recorder.codes.empty());
    }

    void selectionRangeIsDrawn() {
        ui::Trackbar bar;
        bar.SetRange(0, 100);
        bar.resize(200, 24);
        // grab() renders the widget without showing it. All three pictures are taken at the same
        // size and position, so a difference can come only from the selection.
        const QImage plain = bar.grab().toImage();
        bar.SetSelection(0, 44);
        QVERIFY(bar.HasSelection());
        const QImage marked = bar.grab().toImage();
        QVERIFY(plain != marked);
        bar.SetSelection(0, -1);  // a negative mark shows nothing
        QVERIFY(!bar.HasSelection());
        QCOMPARE(bar.grab().toImage(), plain);
    }

    // The crop frame inverts each outline pixel once, so drawing it twice restores the picture.
    void invertedFrameDrawnTwiceErases() {
        QImage image(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, 77));
        // QImage shares its data until one copy is written to; painting on image detaches it, and
        // original keeps the untouched pixels.
        const QImage original = image;
        const ui::FrameRect frame{5, 4, 25, 20};
        {
            // The painter must be gone before the image is read or painted again, hence the inner
            // scope.
            QPainter painter(&image);
            ui::DrawInvertedFrame(painter, frame);
        }
        // The complement also flips the alpha byte, so the mask limits the comparison to the three
        // colour bytes.
        QCOMPARE(image.pixel(5, 4) & 0xFFFFFF, ~original.pixel(5, 4) & 0xFFFFFF);
        QCOMPARE(image.pixel(24, 19) & 0xFFFFFF, ~original.pixel(24, 19) & 0xFFFFFF);
        QCOMPARE(image.pixel(25, 20), original.pixel(25, 20));  // right and bottom exclusive
        QCOMPARE(image.pixel(10, 10), original.pixel(10, 10));  // inside untouched
        {
            QPainter painter(&image);
            ui::DrawInvertedFrame(painter, frame);
        }
        QCOMPARE(image, original);
        QCOMPARE(ui::FrameOutline(frame).boundingRect(), QRect(5, 4, 20, 16));
        // One rectangle for each side of the outline. Rectangles of a QRegion do not overlap, so
        // no corner is inverted twice and thereby restored.
        QCOMPARE(ui::FrameOutline(frame).rectCount(), 4);
    }

    void rgbBlockIsDrawnUnscaledAtItsCorner() {
        // Three bytes for each pixel, row by row from the top, with no padding: a row takes 6
        // bytes, although QImage by itself aligns rows to 4 bytes.
        const uint8_t rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            ui::DrawRgb(painter, rgb, 2, 2, QPoint(3, 2));
            // The size is not zero here, so the null pointer alone must keep the call from reading
            // pixels.
            ui::DrawRgb(painter, nullptr, 2, 2, QPoint(0, 0));
        }
        QCOMPARE(QColor(image.pixel(3, 2)), QColor(255, 0, 0));
        QCOMPARE(QColor(image.pixel(4, 2)), QColor(0, 255, 0));
        QCOMPARE(QColor(image.pixel(3, 3)), QColor(0, 0, 255));
        QCOMPARE(QColor(image.pixel(4, 3)), QColor(10, 20, 30));
        // The block covers x 3 to 4 and y 2 to 3; this pixel and the next one lie just outside it
        // on opposite sides.
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(5, 4)), QColor(Qt::white));
    }

    void progressDisplayThresholds() {
        QWidget window;
        auto* status = new QLabel(&window);
        auto* size = new QLabel(QStringLiteral("Output Image: 1 x 1"), &window);
        auto* bar = new QProgressBar(&window);
        bar->setRange(0, 100);
        // isVisible() is true only when the parent window is shown too, so the checks below need
        // this.
        window.show();
        ui::ProgressDisplay display(status, size, bar);
        display.Show(0, 98, QStringLiteral("Loading"));
        QVERIFY(status->isVisible() && bar->isVisible() && !size->isVisible());
        QCOMPARE(status->text(), QStringLiteral("Loading"));
        display.Show(50, 98, QStringLiteral("Resizing"));  // in between: only the bar moves
        // The bar takes the first argument as it is: 50 of 98 would be 51 percent, but the value
        // is 50.
        QCOMPARE(bar->value(), 50);
        QCOMPARE(status->text(), QStringLiteral("Loading"));
        display.Show(97, 98, QString());
        QVERIFY(bar->isVisible());
        // Reaching the second argument ends the run: status and bar disappear, the text is cleared
        // and the size label returns. One step earlier, at 97, the bar was still there.
        display.Show(98, 98, QString());
        QVERIFY(!status->isVisible() && !bar->isVisible() && size->isVisible());
        QVERIFY(status->text().isEmpty());
        display.Show(1, 90, QStringLiteral("Rendering"));
        // The end is relative to the total passed in: 90 finishes this run, though it would be in
        // between for a total of 98.
        display.Show(90, 90, QString());
        QVERIFY(!bar->isVisible());
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(UiWidgetsTest)
#include "ui_widgets_test.moc"
