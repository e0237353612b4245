// The About box and the Tip of the Day driven as a user drives them, on the offscreen platform:
// the links' colours, opening (also through stand-in desktop openers) and cursor; the tips' order
// across showings, Close and Escape, Next Tip, and the start-up check of the main window.
#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "platform/settings_store.h"
#include "support/stand_in_opener.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/main_window_runner.h"
#include "trimora/tip_dlg.h"
#include "trimora/tip_of_the_day.h"
#include "trimora/trimora_about.h"
#include "trimora/trimora_app.h"
#include "trimora/trimora_dialogs.h"
#include "trimora/trimora_resources.h"
#include "ui/about_dlg.h"
#include "ui/desktop_opener.h"
#include "ui/static_link.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using trimora::CTipDlg;
using ui::CAboutDlg;

namespace {

// The two colours a link's text can have in these tests: blue until an open succeeds, purple
// afterwards. QCOMPARE needs an exact match, so a nearly equal shade fails.
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);

// Three tips mixed with the lines a reader has to skip: one starting with a semicolon, an empty
// one and an indented one. Tests below count on exactly three tips, for instance when three steps
// forward from the first lead back to it.
constexpr const char* kTips =
    "; Tips for the test\n"
    "\n"
    "First tip.\n"
    "  an indented comment\n"
    "Second tip.\n"
    "Third tip.\n";

// Forwards to a store that outlives every showing, as the program's store outlives its dialogs.
class SharedStore final : public platform::SettingsStore {
public:
    // Keeps a reference and owns nothing, so the store passed in must outlive this object. Several
    // wrappers over one store see each other's writes, which is how a tip position carries from
    // one showing to the next.
    explicit SharedStore(platform::MemorySettingsStore& store) : m_store(store) {}
    using SettingsStore::ReadInt;
    using SettingsStore::ReadString;
    // Overriding one overload hides the base class's others of the same name; the
    // using-declarations above bring them back for callers that hold a SharedStore.
    std::optional<int> ReadInt(const std::string& name) override { return m_store.ReadInt(name); }
    std::optional<std::string> ReadString(const std::string& name) override {
        return m_store.ReadString(name);
    }
    void WriteInt(const std::string& name, int value) override { m_store.WriteInt(name, value); }
    void WriteString(const std::string& name, const std::string& value) override {
        m_store.WriteString(name, value);
    }
    // Nothing is buffered here, since each write has already gone to m_store, so success can be
    // reported at once.
    bool Flush() override { return true; }

private:
    platform::MemorySettingsStore& m_store;
};

// Runs `steps` on the first modal dialog of type T that comes up while `action` runs; true when
// one came up.
template <typename T>
bool WhileModal(const std::function<void()>& action, const std::function<void(T&)>& steps) {
    // Makes `steps` run at most once, even if the timer fires again while the dialog is still
    // open.
    bool seen = false;
    // A modal dialog blocks `action` inside its own event loop. The timer is served by that loop,
    // which is how the steps get to run while `action` has not yet returned.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null both when no modal widget is up and when it is of another type, so a
        // different dialog is left alone and polling goes on.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && !seen) {
            // Set before the steps run: they may process events themselves, and a timer tick in
            // there must not start them a second time.
            seen = true;
            steps(*dialog);
            // Steps that only look at the dialog leave it open. Without this reject its event loop
            // would go on and `action` would never return.
            if (dialog->isVisible()) dialog->reject();
        }
    });
    poll.start();
    // If no dialog comes up and `action` never enters an event loop, the timer does not fire and
    // the result stays false.
    action();
    poll.stop();
    return seen;
}

// The cursor Qt shows at `pos`: that of the innermost widget there that has one set.
QCursor CursorAt(QWidget& top, QPoint pos) {
    // childAt gives null where no child lies, and the search then starts from the window itself.
    QWidget* widget = top.childAt(pos);
    if (widget == nullptr) widget = &top;
    // Qt sets WA_SetCursor on a widget that was given its own cursor; one without it shows its
    // parent's. Climbing the parents follows that inheritance, so a plain label on the box yields
    // whatever the box has.
    while (widget != nullptr && !widget->testAttribute(Qt::WA_SetCursor))
        widget = widget->parentWidget();
    return widget != nullptr ? widget->cursor() : QCursor(Qt::ArrowCursor);
}

// QLabel draws its text with the WindowText role, so the palette tells the colour without the
// label having to be painted.
QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Records what the links open and their beeps. The answer comes at once, or, with `defer`, when
// the test gives it through `pending`.
struct RecordingLinks {
    // Read at the moment of a click, not when Services() is called, so a test can change the
    // answer between two clicks on the same box.
    bool succeed = true;
    bool defer = false;
    QStringList opened;
    // Kept in click order and not removed once called: after two deferred clicks the front is the
    // first link's answer and the back the second's.
    std::vector<ui::OpenDone> pending;
    int beeps = 0;
    // Both functions capture `this`, so the recorder must stay at its address and outlive the
    // links that use it. The tests declare it before the box, so it is destroyed after it.
    ui::LinkServices Services() {
        return {[this](const QString& target, ui::OpenDone done) {
                    // Recorded before any answer is given, so refused and still unanswered
                    // attempts count as well.
                    opened << target;
                    if (defer)
                        pending.push_back(std::move(done));
                    else
                        done(succeed);
                },
                [this] { ++beeps; }};
    }
};

void SaveScreenshot(QWidget& widget, const char* name) {
    // Pictures are saved only when this variable names a folder; an ordinary run writes none.
    const QString folder = qEnvironmentVariable("KELVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace

// Each slot builds its dialogs directly or through the main window, clicks their real controls and
// reads the result back from labels and the settings store. The slots share only the temporary
// folder and its tips file. Stores and link recorders are locals, so neither a tip position nor a
// visited link carries over from one test or data row to the next. Slots ending in _data supply
// the rows for the slot of the same name.
class AboutTipsTest : public QObject {
    Q_OBJECT
private:
    // Removes the folder and what the tests put in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_tipsPath;

    // The dialog takes a byte path, so the name is converted with the encoding Qt itself uses for
    // file names.
    std::string TipsPath() const { return QFile::encodeName(m_tipsPath).toStdString(); }
    void WriteTips(const QByteArray& contents) {
        // Truncating drops longer earlier contents, and the destructor closes the file, so the new
        // bytes are written out before a dialog opens it.
        QFile file(m_tipsPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    // Reads what the label displays. The dialog's m_strTipText is not the same: it still has the
    // line end from the file.
    static QString TipShown(const CTipDlg& dialog) {
        return dialog.Controls().Get<QLabel>(trimora::IDC_TIP_TEXT)->text();
    }
    static QCheckBox* StartupBox(const CTipDlg& dialog) {
        return dialog.Controls().Get<QCheckBox>(trimora::IDC_TIP_STARTUP);
    }
    // Takes the control set rather than a dialog, so the About box, the tip dialog and the main
    // window can all use it.
    static QPushButton* Button(const ui::DialogControls& controls, int id) {
        return controls.Get<QPushButton>(id);
    }

private slots:
    // Runs once, before the first init(), which needs m_tipsPath to be set.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_tipsPath = m_dir.filePath(QString::fromUtf8(trimora::kTipsFileName));
    }
    // Qt Test calls this before every test function and again for every data row, so a row that
    // replaced or removed the tips file does not affect the next one.
    void init() { WriteTips(kTips); }

    // ---- About box ---------------------------------------------------------------------------

    void linksStartBlueAndUnderlined() {
        RecordingLinks links;
        CAboutDlg box(trimora::TrimoraAboutBox(), nullptr, links.Services());
        QCOMPARE(box.windowTitle(), QStringLiteral("About Trimora"));
        for (int id : {ui::IDC_LINK_HOME, ui::IDC_LINK_LIBRARY}) {
            auto* label = box.Controls().Get<QLabel>(id);
            QCOMPARE(TextColour(label), kBlue);
            QVERIFY(label->font().underline());
        }
        // Id 1 is the button that closes the box; being the default, it also answers the Enter
        // key.
        QVERIFY(box.Controls().Get<QPushButton>(1)->isDefault());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        SaveScreenshot(box, "about-box.png");
    }

    // The third row is the refusal: the target is still asked for, but the link stays blue and one
    // beep sounds.
    void clickOpensTheLink_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("succeed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QColor>("colourAfter");
        QTest::addColumn<int>("beeps");
        QTest::newRow("home opened") << int(ui::IDC_LINK_HOME) << true
                                     << QStringLiteral("https://www.kelvane.com/") << kPurple << 0;
        QTest::newRow("libraries opened")
            << int(ui::IDC_LINK_LIBRARY) << true << QStringLiteral("https://libjpeg-turbo.org/")
            << kPurple << 0;
        QTest::newRow("home refused") << int(ui::IDC_LINK_HOME) << false
                                      << QStringLiteral("https://www.kelvane.com/") << kBlue << 1;
    }
    void clickOpensTheLink() {
        QFETCH(int, id);
        QFETCH(bool, succeed);
        QFETCH(QString, target);
        QFETCH(QColor, colourAfter);
        QFETCH(int, beeps);
        RecordingLinks links;
        links.succeed = succeed;
        CAboutDlg box(trimora::TrimoraAboutBox(), nullptr, links.Services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* label = box.Controls().Get<QLabel>(id);
        QTest::mouseClick(label, Qt::LeftButton);
        // Comparing the whole list proves that one click asked for one target, not merely that the
        // target is among them.
        QCOMPARE(links.opened, QStringList{target});
        // Checked before the second click below, whose refusal could add to the count.
        QCOMPARE(links.beeps, beeps);
        QCOMPARE(TextColour(label), colourAfter);
        // The other link is untouched.
        const int other = id == ui::IDC_LINK_HOME ? ui::IDC_LINK_LIBRARY : ui::IDC_LINK_HOME;
        QCOMPARE(TextColour(box.Controls().Get<QLabel>(other)), kBlue);
        // A refused second try after a success keeps the visited colour.
        links.succeed = false;
        QTest::mouseClick(label, Qt::LeftButton);
        // In the rows that opened, the link went purple on the first click and must stay so. In
        // the refused row both attempts fail and it is still blue.
        QCOMPARE(TextColour(label), colourAfter);
    }

    // The opener answers later: the link changes only then, ignores clicks meanwhile, and an
    // answer that comes after its box has gone changes nothing.
    void linkWaitsForTheOpenersAnswer() {
        // Declared outside the inner block so that the recorder and the answers it holds are still
        // there once the box is gone.
        RecordingLinks links;
        links.defer = true;
        {
            CAboutDlg box(trimora::TrimoraAboutBox(), nullptr, links.Services());
            auto* label = box.Controls().Get<QLabel>(ui::IDC_LINK_HOME);
            QTest::mouseClick(label, Qt::LeftButton);
            QTest::mouseClick(label, Qt::LeftButton);
            // The first click is still unanswered, so the second one must not reach the opener:
            // one entry, not two.
            QCOMPARE(links.opened.size(), 1);
            QCOMPARE(TextColour(label), kBlue);
            // Answers the home link's request, the oldest one. The colour changes during this
            // call, with no event loop needed.
            links.pending.front()(true);
            QCOMPARE(TextColour(label), kPurple);
            QTest::mouseClick(box.Controls().Get<QLabel>(ui::IDC_LINK_LIBRARY), Qt::LeftButton);
            // The home link's used answer is still in the list, so the library link's makes two.
            // That one is left open on purpose while the block ends and destroys the box.
            QCOMPARE(links.pending.size(), 2u);
        }
        // A refusal would make a living link beep. The zero below shows that the late answer no
        // longer reaches the destroyed link.
        links.pending.back()(false);
        QCOMPARE(links.beeps, 0);
    }

    // The desktop's own opener, here a stand-in on PATH: its exit status decides whether the
    // link turns purple or beeps.
    void desktopOpenerDecidesTheLinksColour_data() {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<QColor>("colourAfter");
        QTest::addColumn<int>("beeps");
        QTest::newRow("opener fails: a beep, still blue") << QByteArray("exit 3") << kBlue << 1;
        QTest::newRow("opener succeeds: purple") << QByteArray("exit 0") << kPurple << 0;
    }
    void desktopOpenerDecidesTheLinksColour() {
        QFETCH(QByteArray, opener);
        QFETCH(QColor, colourAfter);
        QFETCH(int, beeps);
        test_support::StandInOpener standIn;
        QVERIFY(standIn.IsValid());
        QVERIFY(standIn.Write(QStringLiteral("xdg-open"), opener));
        int beeped = 0;
        CAboutDlg box(trimora::TrimoraAboutBox(), nullptr, {{}, [&] { ++beeped; }});
        auto* label = box.Controls().Get<QLabel>(ui::IDC_LINK_HOME);
        QTest::mouseClick(label, Qt::LeftButton);
        // The opener is a separate process, so its recorded arguments are polled for up to 15
        // seconds instead of being read once.
        QTRY_COMPARE_WITH_TIMEOUT(standIn.Arguments(QStringLiteral("xdg-open")),
                                  QStringList{QStringLiteral("https://www.kelvane.com/")}, 15000);
        // The arguments can be there before the process has ended, but beep and colour depend on
        // its exit status. Checking them earlier could see the link still undecided.
        QTRY_COMPARE_WITH_TIMEOUT(ui::RunningDesktopOpeners(), 0, 15000);
        QCOMPARE(beeped, beeps);
        QCOMPARE(TextColour(label), colourAfter);
    }

    void pressOutsideTheLinkIsNoClick() {
        RecordingLinks links;
        CAboutDlg box(trimora::TrimoraAboutBox(), nullptr, links.Services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* label = box.Controls().Get<QLabel>(ui::IDC_LINK_HOME);
        // The press lands inside the label and the release 20 pixels left of its edge. Both events
        // go to the label, as they would with a real mouse, since Qt sends the release to the
        // widget that was pressed.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-20, 2));
        QVERIFY(links.opened.isEmpty());
        QCOMPARE(TextColour(label), kBlue);
    }

    void pointingHandOnlyOverTheLinks() {
        CAboutDlg box(trimora::TrimoraAboutBox());
        // Turns the dialog units of the template into pixels, so the probe points below can be
        // written in the template's own coordinates.
        const ui::DialogUnits units = ui::DialogUnits::ForScreen();
        struct Probe {
            QPoint at;
            bool hand;
        };
        // Three points on the links and three off them. The misses beside, between and above show
        // that the hand belongs to the links and not to the whole box.
        const Probe probes[] = {
            {units.ToPixels(83, 41, 1, 1).topLeft() + QPoint(1, 1), true},  // home, its left end
            {units.ToPixels(170, 47, 1, 1).topLeft(), true},                // home, right end
            {units.ToPixels(130, 83, 1, 1).topLeft(), true},                // libraries
            {units.ToPixels(60, 45, 1, 1).topLeft(), false},   // beside home, same line
            {units.ToPixels(130, 55, 1, 1).topLeft(), false},  // between the two
            {units.ToPixels(130, 11, 1, 1).topLeft(), false},  // over the program name
        };
        for (const Probe& probe : probes) {
            const QCursor cursor = CursorAt(box, probe.at);
            // A cursor made from a picture reports BitmapCursor as its shape, while the standard
            // arrow has a shape of its own. That tells the link's hand apart without comparing
            // pixels.
            QCOMPARE(cursor.shape() == Qt::BitmapCursor, probe.hand);
            if (probe.hand) QCOMPARE(cursor.hotSpot(), QPoint(6, 0));
        }
    }

    // Each showing builds new links: a visited link is blue again when the box opens again.
    void linksAreBlueEachTimeTheBoxOpens() {
        core::ImageSession session;
        trimora::CMainDlg window(session, trimora::TrimoraBitmapModule());
        RecordingLinks links;
        // The tip source is left at its defaults, as only the About button is pressed here.
        trimora::ConnectAboutAndTips(window, {}, links.Services());
        auto* about = Button(window.Controls(), trimora::IDC_ABOUT);
        for (int showing = 0; showing < 2; ++showing) {
            QColor before, after;
            // The click returns only when the box has closed, so `before` and `after` are filled
            // in by the time they are compared.
            QVERIFY(WhileModal<CAboutDlg>([&] { about->click(); },
                                          [&](CAboutDlg& box) {
                                              auto* label =
                                                  box.Controls().Get<QLabel>(ui::IDC_LINK_HOME);
                                              before = TextColour(label);
                                              QTest::mouseClick(label, Qt::LeftButton);
                                              after = TextColour(label);
                                              // Closes the box with its own button, which leaves
                                              // WhileModal nothing to reject.
                                              Button(box.Controls(), 1)->click();
                                          }));
            // The second pass is the one that matters: the first ended with a purple link, and
            // this one must start blue again.
            QCOMPARE(before, kBlue);
            QCOMPARE(after, kPurple);
        }
        QCOMPARE(links.opened.size(), 2);
    }

    // Another program's box: its own template, caption, paragraph and link targets.
    void secondProgramBuildsItsOwnBox() {
        using ui::ControlKind;
        namespace st = ui::style;
        // Each row gives id, kind, text, then x, y, width and height in dialog units, then style.
        // Controls that nothing looks up later have the id -1.
        const ui::ControlTemplate controls[] = {
            {-1, ControlKind::Text, "Tessaly 1.0", 44, 7, 166, 8, st::kAlignCenter},
            {1, ControlKind::DefaultPushButton, "OK", 228, 7, 36, 14, 0},
            {-1, ControlKind::Picture, "128", 11, 8, 18, 20, 0},
            {ui::IDC_LINK_HOME, ControlKind::Text, "www.kelvane.com", 83, 53, 89, 8,
             st::kAlignCenter},
            {1072, ControlKind::MultiLineEdit, nullptr, 12, 64, 251, 54,
             st::kDisabled | st::kBorder},
            {-1, ControlKind::BlackFrame, nullptr, 14, 125, 251, 1, st::kSunkenEdge},
            {ui::IDC_LINK_LIBRARY, ControlKind::Text, "libraries", 77, 142, 105, 8,
             st::kAlignCenter},
        };
        const ui::DialogTemplate dialogTemplate{100, 271, 173, controls};
        const ui::PictureResource pictures[] = {{ui::IDC_LINK_CURSOR, ":/trimora/cursor105.xpm"}};
        const QString paragraph = QStringLiteral("Freeware for square textures.");
        // Holds the address of dialogTemplate, so that local must live as long as the box
        // description is used. The home target is left out with {}, while the library target is
        // given.
        const ui::AboutBox box{&dialogTemplate,
                               QStringLiteral("About Tessaly"),
                               pictures,
                               {{1072, paragraph}},
                               {},
                               QStringLiteral("https://example.org/libraries")};
        RecordingLinks links;
        CAboutDlg dialog(box, nullptr, links.Services());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Tessaly"));
        const ui::DialogUnits units = ui::DialogUnits::ForScreen();
        // The template's 271 by 173 dialog units have to come out as the pixel size of the window.
        QCOMPARE(dialog.size(), QSize(units.ToPixelsX(271), units.ToPixelsY(173)));
        auto* edit = dialog.Controls().Get<QPlainTextEdit>(1072);
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->toPlainText(), paragraph);
        // The paragraph is disabled by the kDisabled style in its template row.
        QVERIFY(!edit->isEnabled());
        for (int id : {ui::IDC_LINK_HOME, ui::IDC_LINK_LIBRARY}) {
            QTest::mouseClick(dialog.Controls().Get<QLabel>(id), Qt::LeftButton);
            QCOMPARE(TextColour(dialog.Controls().Get<QLabel>(id)), kPurple);
        }
        QCOMPARE(links.opened, (QStringList{QStringLiteral("www.kelvane.com"),
                                            QStringLiteral("https://example.org/libraries")}));
    }

    // A link on a picture keeps the picture's look but still opens its target.
    void pictureLinkOpensWithoutTheLinkLook() {
        QWidget parent;
        auto* picture = new QLabel(&parent);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        picture->setPixmap(pixmap);
        // There is no layout to give the label a size, so it is set by hand to match the picture
        // and give the click an area to land in.
        picture->resize(16, 16);
        // Taken before the link is attached, as the reference for both comparisons below.
        const QPalette palette = picture->palette();
        RecordingLinks links;
        ui::CStaticLink link;
        link.SetServices(links.Services());
        link.SetTarget(QStringLiteral("https://example.org/"));
        QVERIFY(link.SubclassControl(picture));
        // A link that already has its control refuses to attach again and says so with false.
        QVERIFY(!link.SubclassControl(picture));
        QCOMPARE(picture->palette(), palette);
        QVERIFY(!picture->font().underline());
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(links.opened, QStringList{QStringLiteral("https://example.org/")});
        // The successful open is remembered even though a picture shows no visited colour.
        QVERIFY(link.WasOpened());
        QCOMPARE(picture->palette(), palette);
    }

    // ---- Tip of the Day ----------------------------------------------------------------------

    void firstShowingTicksTheBoxAndShowsTheFirstTip() {
        platform::MemorySettingsStore store;
        CTipDlg dialog(store, TipsPath());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tip of the Day"));
        // An empty store has no StartUp value, and that counts as tips being on.
        QVERIFY(StartupBox(dialog)->isChecked());
        QCOMPARE(TipShown(dialog), QStringLiteral("First tip."));
        // The stored text keeps the newline read from the file, whereas the label shows the tip
        // without it.
        QCOMPARE(dialog.m_strTipText, QStringLiteral("First tip.\n"));
        QVERIFY(Button(dialog.Controls(), trimora::IDC_TIP_NEXT)->isEnabled());
    }

    // Every tip of the file the program ships fits its box without being cut off.
    void shippedTipsFitTheirBox() {
        const std::string shipped =
            KELVANE_TEST_SOURCE_DIR "/../../resources/trimora/tips_VEXALD.txt";
        platform::MemorySettingsStore store;
        CTipDlg dialog(store, shipped);
        const QLabel* text = dialog.Controls().Get<QLabel>(trimora::IDC_TIP_TEXT);
        QStringList seen;
        // Next wraps round at the end of the file, so the first repeated tip means that all have
        // been seen.
        while (!seen.contains(TipShown(dialog))) {
            const QString tip = TipShown(dialog);
            seen << tip;
            // Lays the tip out with word wrap in the label's width; the height of the result is
            // what the wrapped lines need, and it may exceed the label's.
            const QRect needed = text->fontMetrics().boundingRect(
                text->contentsRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, tip);
            QVERIFY2(needed.height() <= text->contentsRect().height(), qPrintable(tip));
            Button(dialog.Controls(), trimora::IDC_TIP_NEXT)->click();
        }
        // With a missing or empty file the dialog shows one message and disables Next, so the loop
        // would end after a single text. This check rules that out, and also guarantees that index
        // 18 used below exists.
        QVERIFY(seen.size() >= 20);
        // The longest tip, for the documentation's picture.
        while (TipShown(dialog) != seen[18])
            Button(dialog.Controls(), trimora::IDC_TIP_NEXT)->click();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveScreenshot(dialog, "tip-of-the-day.png");
    }

    // The shipped tips describe what the programs do: a quarter turn leaves the crop frame where
    // it is (quarterTurnsSwapTheLabel), and the reader is chosen by the file's content, not its
    // name (the loading tests). Claims that once said otherwise stay out.
    void shippedTipsMakeNoFalseClaims() {
        QFile file(
            QStringLiteral(KELVANE_TEST_SOURCE_DIR "/../../resources/trimora/tips_VEXALD.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString tips = QString::fromUtf8(file.readAll());
        // Searches the whole file, so a phrase left in one of its comment lines would count too.
        for (const char* claim : {"follow the rotation", "extension tells it", "exactly as Save"})
            QVERIFY2(!tips.contains(QLatin1String(claim)), claim);
        QVERIFY(tips.contains(QLatin1String("the crop frame stays on the original picture")));
        QVERIFY(tips.contains(QLatin1String("from its content, not from its name")));
    }

    // StartUp is stored the other way round from the box: 0 when it is ticked, 1 when it is
    // cleared. Escape stores nothing, even after the box was changed.
    void closeAndEscape_data() {
        QTest::addColumn<bool>("viaClose");
        QTest::addColumn<bool>("clearBox");
        QTest::addColumn<int>("startUp");  // -1: not written
        QTest::newRow("Close, box cleared") << true << true << 1;
        QTest::newRow("Close, box ticked") << true << false << 0;
        QTest::newRow("Escape, box cleared") << false << true << -1;
    }
    void closeAndEscape() {
        QFETCH(bool, viaClose);
        QFETCH(bool, clearBox);
        QFETCH(int, startUp);
        platform::MemorySettingsStore store;
        {
            CTipDlg dialog(store, TipsPath());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            if (clearBox) StartupBox(dialog)->click();
            if (viaClose) {
                // Button 1 is Close here and ends the dialog as accepted, the path on which the
                // box's state is saved.
                Button(dialog.Controls(), 1)->click();
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                QCOMPARE(dialog.result(), int(QDialog::Rejected));
            }
            QVERIFY(!dialog.isVisible());
        }
        // The default of -1 comes back when the value was never written, which is what the Escape
        // row expects.
        QCOMPARE(store.ReadInt("StartUp", -1), startUp);
        // However it closed, the next showing goes on from the stored position.
        CTipDlg next(store, TipsPath());
        QCOMPARE(TipShown(next), QStringLiteral("Second tip."));
        // Only a stored 1 clears the box. In the Escape row the user cleared it, but nothing was
        // stored, so the next showing has it ticked again.
        QCOMPARE(StartupBox(next)->isChecked(), startUp != 1);
    }

    void nextTipReticksTheBoxAndWraps() {
        platform::MemorySettingsStore store;
        CTipDlg dialog(store, TipsPath());
        // Cleared first, so that the tick found after Next can only come from Next.
        StartupBox(dialog)->click();
        QVERIFY(!StartupBox(dialog)->isChecked());
        auto* next = Button(dialog.Controls(), trimora::IDC_TIP_NEXT);
        next->click();
        QVERIFY(StartupBox(dialog)->isChecked());
        QCOMPARE(TipShown(dialog), QStringLiteral("Second tip."));
        next->click();
        next->click();
        // Three steps in all: first to second, second to third, and from the third, the last in
        // the file, back to the first.
        QCOMPARE(TipShown(dialog), QStringLiteral("First tip."));
    }

    void replacedFileStartsAtTheTop() {
        platform::MemorySettingsStore store;
        { CTipDlg dialog(store, TipsPath()); }
        { CTipDlg dialog(store, TipsPath()); }
        // A file created at another time than the stored one.
        store.strings["TimeStamp"] = "Thu Jan  1 00:00:00 1998";
        // The stored time no longer matches the file's, so the stored position is dropped. With a
        // matching time this showing would go on from that position instead.
        CTipDlg dialog(store, TipsPath());
        QCOMPARE(TipShown(dialog), QStringLiteral("First tip."));
    }

    void filesWithoutTips_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("shown");
        // A missing file and a file without tips are told apart by their messages. The
        // comments-only row also has an empty line and one holding a single space, and neither
        // counts as a tip.
        QTest::newRow("missing") << false << QByteArray()
                                 << QString::fromUtf8(trimora::kTipsMissingText);
        QTest::newRow("comments only")
            << true << QByteArray("; nothing\n\n \n") << QString::fromUtf8(trimora::kNoTipsText);
        QTest::newRow("empty") << true << QByteArray() << QString::fromUtf8(trimora::kNoTipsText);
    }
    void filesWithoutTips() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, contents);
        QFETCH(QString, shown);
        if (exists) {
            WriteTips(contents);
        } else {
            // init() has just written the standard tips, so the missing-file row has to take them
            // away again.
            QFile::remove(m_tipsPath);
        }
        platform::MemorySettingsStore store;
        CTipDlg dialog(store, TipsPath());
        QCOMPARE(TipShown(dialog), shown);
        // There is nothing to step to, so Next is off, but the user must still be able to close
        // the dialog.
        QVERIFY(!Button(dialog.Controls(), trimora::IDC_TIP_NEXT)->isEnabled());
        QVERIFY(Button(dialog.Controls(), 1)->isEnabled());
    }

    // The first start-up check shows the tip only when StartUp says so, but reads one either
    // way; a later command 110 shows it whatever StartUp says.
    void startupCheckThenCommand110() {
        QFETCH(int, startUp);
        QFETCH(bool, shownAtStartup);
        platform::MemorySettingsStore store;
        // A value of -1 leaves the entry out altogether, as in a store from before the first
        // start.
        if (startUp >= 0) store.ints["StartUp"] = startUp;
        core::ImageSession session;
        trimora::CMainDlg window(session, trimora::TrimoraBitmapModule());
        // Each request for settings gets a new wrapper, but all refer to the one local store, so
        // the tip position moves on across the showings below.
        trimora::ConnectAboutAndTips(
            window, {[&store] { return std::make_unique<SharedStore>(store); }, TipsPath()});
        QString first;
        // In the "tips off" row no dialog comes up, WhileModal returns false and `first` stays
        // empty, which is why its text is compared only in the other row.
        QCOMPARE(WhileModal<CTipDlg>([&] { window.onStartupTip(window); },
                                     [&](CTipDlg& tip) { first = TipShown(tip); }),
                 shownAtStartup);
        if (shownAtStartup) QCOMPARE(first, QStringLiteral("First tip."));
        QString second;
        QVERIFY(WhileModal<CTipDlg>([&] { window.onStartupTip(window); },
                                    [&](CTipDlg& tip) { second = TipShown(tip); }));
        // The same in both rows. With tips off, the silent first check had already used up the
        // first tip, so the first one the user sees is the second.
        QCOMPARE(second, QStringLiteral("Second tip."));
        // The button on the main window continues the same sequence, so the third tip follows.
        QVERIFY(WhileModal<CTipDlg>([&] { Button(window.Controls(), trimora::IDC_TIPS)->click(); },
                                    [&](CTipDlg& tip) { second = TipShown(tip); }));
        QCOMPARE(second, QStringLiteral("Third tip."));
    }
    void startupCheckThenCommand110_data() {
        QTest::addColumn<int>("startUp");  // -1: absent
        QTest::addColumn<bool>("shownAtStartup");
        QTest::newRow("first start") << -1 << true;
        QTest::newRow("tips off") << 1 << false;
    }

    // The program's window: standalone, the tip comes up in front of it; hosted, none does.
    void mainWindowStartsWithTheTipInFront() {
        QFETCH(bool, hosted);
        platform::MemorySettingsStore store;
        core::ImageSession session;
        if (hosted) {
            // Hosted: an image and an output file on the command line.
            const QString image = m_dir.filePath(QStringLiteral("gray.bmp"));
            // 64 by 48 pixels of 3 bytes make 9216 bytes, all 128, which is a plain mid-grey
            // picture.
            const std::vector<uint8_t> rgb(64 * 48 * 3, 128);
            QVERIFY(ImgWriteBmp24(QFile::encodeName(image).constData(), rgb.data(), 64, 48));
            session.files.m_strImageFile = QFile::encodeName(image).toStdString();
            session.files.m_strOutputFile =
                QFile::encodeName(m_dir.filePath("out.jpg")).toStdString();
        }
        core::StartOptions options;
        trimora::MainWindowRequest request{session, options, core::kStartInteractive, 0, nullptr};
        // Puts the memory store in place of the user's own settings, so the run neither depends on
        // them nor changes them.
        request.openSettings = [&store] { return std::make_unique<SharedStore>(store); };
        bool tipOverWindow = false;
        const bool tipShown = WhileModal<CTipDlg>(
            [&] {
                // RunMainWindow creates the window itself and returns only after it closes, so a
                // timer set beforehand finds it among the top-level widgets and rejects it. The
                // half second leaves time for the tip to appear and be closed first, as WhileModal
                // polls every 5 ms.
                QTimer::singleShot(500, [] {
                    for (QWidget* widget : QApplication::topLevelWidgets())
                        if (auto* window = qobject_cast<trimora::CMainDlg*>(widget))
                            window->reject();
                });
                trimora::RunMainWindow(request);
            },
            [&](CTipDlg& tip) {
                // Being a child of the main window is what keeps the tip in front of it.
                tipOverWindow = qobject_cast<trimora::CMainDlg*>(tip.parentWidget()) != nullptr;
            });
        // Standalone, both values are true. Hosted, no tip comes up, the steps never run and both
        // stay false.
        QCOMPARE(tipShown, !hosted);
        QCOMPARE(tipOverWindow, !hosted);
    }
    void mainWindowStartsWithTheTipInFront_data() {
        QTest::addColumn<bool>("hosted");
        QTest::newRow("standalone") << false;
        QTest::newRow("hosted") << true;
    }
};

// Creates the QApplication and runs the slots. The moc output has to be included here because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AboutTipsTest)
#include "trimora_about_tips_test.moc"
