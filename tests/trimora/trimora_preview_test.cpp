// Trimora's Preview command on the offscreen platform: the Preview window's size, scroll ranges
// and keys for a small and a large output, and the preview through the desktop's viewer with
// its state line, its files' deletion and the "no viewer" message. The viewer is a recording
// stand-in, or the desktop's opener with a stand-in opener on PATH, and the temporary root a
// folder of the test.
#include "core/files/image_loading.h"
#include "core/geometry/geometry.h"
#include "core/pipeline/preview.h"
#include "core/session/image_session.h"
#include "platform/message_box.h"
#include "support/qt_window_events.h"
#include "support/stand_in_opener.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/preview_command.h"
#include "trimora/preview_dlg.h"
#include "trimora/trimora_resources.h"
#include "ui/desktop_opener.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using trimora::CMainDlg;
using trimora::CPreviewDlg;

namespace {

// A landscape: sky, a sun, two rows of hills and a lake, so that a scrolled picture shows where
// it stands.
std::vector<uint8_t> MakePicture(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    const auto channel = [](double value) {
        return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
    };
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double far = 0.45 + 0.06 * std::sin(u * 9.0) + 0.03 * std::sin(u * 23.0);
            const double near = 0.58 + 0.05 * std::cos(u * 6.0 + 1.0);
            const double sun = std::hypot((u - 0.72) * 4.0 / 3.0, v - 0.22);
            double r = 0, g = 0, b = 0;
            if (v > 0.68) {  // the lake mirrors the sky, darker
                r = 40 + 60 * (v - 0.68);
                g = 80 + 40 * std::sin(u * 40.0 + v * 90.0) * 0.3;
                b = 130 - 50 * (v - 0.68);
            } else if (v > near) {
                r = 50 + 40 * u, g = 110 - 60 * (v - near), b = 45;
            } else if (v > far) {
                r = 90, g = 120 + 30 * u, b = 110;
            } else if (sun < 0.08) {
                r = 255, g = 230, b = 150;
            } else {
                r = 250 - 160 * v - 40 * u, g = 170 + 40 * v, b = 230 - 30 * v;
            }
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = channel(r);
            p[1] = channel(g);
            p[2] = channel(b);
        }
    }
    return rgb;
}

// A session whose output is the whole width x height picture at full size.
void InstallOutput(core::ImageSession& session, unsigned width, unsigned height) {
    const std::vector<uint8_t> rgb = MakePicture(width, height);
    session.geometry.m_nOutputSize = std::max(width, height);
    QVERIFY(!core::InstallSource(session, rgb.data(), width, height));
    session.geometry = core::ComputeGeometry(core::GeometryInputOf(session), session.geometry, 100);
}

class RecordingPresenter final : public platform::MessageBoxPresenter {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        texts.push_back(QString::fromStdString(request.text));
        captions.push_back(QString::fromStdString(request.caption));
        return platform::MessageAnswer::Ok;
    }
    QStringList texts, captions;
};

// The desktop as the tests see it: a viewer that records what it was asked to open.
struct FakeDesktop {
    QStringList opened;
    bool viewerExists = true;
    int beeps = 0;
    QString root;

    trimora::PreviewServices Services() {
        trimora::PreviewServices services;
        services.openFile = [this](const QString& path, const ui::OpenDone& done) {
            opened << path;
            done(viewerExists);
        };
        services.temporaryRoot = [this] { return QFile::encodeName(root).toStdString(); };
        services.beep = [this] { ++beeps; };
        return services;
    }
};

// Runs `steps` on the Preview window once it is open, then closes it.
void WhenPreviewOpens(const std::function<void(CPreviewDlg&)>& steps) {
    test_support::WhenModalOpens<CPreviewDlg>([steps](CPreviewDlg& preview) {
        steps(preview);
        preview.reject();
    });
}

void PressPreview(CMainDlg& dialog) {
    dialog.Controls().Get<QPushButton>(trimora::IDC_PREVIEW)->click();
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_picture;
    RecordingPresenter m_presenter;

    // A hosted session (image, output file and state file named) of a 640 x 480 picture.
    core::ImageSession HostedSession() {
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture).toStdString();
        session.files.m_strOutputFile = QFile::encodeName(m_dir.filePath("out.jpg")).toStdString();
        session.files.m_strStateFile = QFile::encodeName(m_dir.filePath("state.txt")).toStdString();
        return session;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("picture-640.bmp"));
        const std::vector<uint8_t> rgb = MakePicture(640, 480);
        QVERIFY(ImgWriteBmp24(QFile::encodeName(m_picture).constData(), rgb.data(), 640, 480));
        qunsetenv("KELVANE_NONINTERACTIVE");
    }
    void init() {
        m_presenter.texts.clear();
        m_presenter.captions.clear();
        platform::SetMessageBoxPresenter(&m_presenter);
    }
    void cleanupTestCase() { platform::SetMessageBoxPresenter(nullptr); }

    void windowFitsTheOutput_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("small: 200 x 150, no scrolling") << 200 << 150;
        QTest::newRow("large: 2000 x 1500, both bars") << 2000 << 1500;
    }
    // On a 1024 x 768 screen: a small output gets its own size plus a bar and 19 pixels, centred,
    // without scrolling; a large one the screen less 21 and both bars with the ranges that
    // reach the picture's far edges.
    void windowFitsTheOutput() {
        QFETCH(int, width);
        QFETCH(int, height);
        core::ImageSession session;
        InstallOutput(session, width, height);
        QVERIFY(!core::RenderPreviewImage(session));
        CPreviewDlg preview(session);
        const int bar = preview.Screen().vScrollWidth;
        QVERIFY(bar > 0);
        preview.SetScreen({1024, 768, bar, preview.Screen().hScrollHeight});
        QVERIFY(preview.OnInitDialog());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(session.geometry.m_nOutWidth, unsigned(width));
        QCOMPARE(preview.Image().size(), QSize(width, height));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Preview"));

        const bool large = width > 1000;
        const QSize expected =
            large ? QSize(1003, 747) : QSize(width + bar + 19, height + bar + 19);
        QCOMPARE(preview.size(), expected);
        const QPoint origin = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
        QCOMPARE(preview.pos(),
                 origin + QPoint((1024 - expected.width()) / 2, (768 - expected.height()) / 2));
        QScrollBar* h = preview.HorizontalBar();
        QScrollBar* v = preview.VerticalBar();
        if (!large) {
            QCOMPARE(h->maximum(), 0);
            QCOMPARE(v->maximum(), 0);
            QVERIFY(!h->isVisible() && !v->isVisible());
            // The picture is centred: its first pixel sits at half the spare room.
            const QSize client = preview.ClientSize();
            const QImage shown =
                preview.findChild<QAbstractScrollArea*>()->viewport()->grab().toImage();
            const QPoint corner((client.width() - width) / 2, (client.height() - height) / 2);
            QCOMPARE(shown.pixelColor(corner), preview.Image().pixelColor(0, 0));
            QVERIFY(shown.pixelColor(corner - QPoint(1, 1)) != preview.Image().pixelColor(0, 0));
            return;
        }
        // The client inside the 2-pixel sunken edge, as it was before the bars came.
        const int cw = expected.width() - 4, ch = expected.height() - 4;
        QCOMPARE(v->maximum(), bar + height - ch - 1);
        QCOMPARE(h->maximum(), bar + width - cw - 1);
        QVERIFY(h->isVisible() && v->isVisible());
        QCOMPARE(preview.ClientSize(), QSize(cw - bar, ch - bar));
    }

    // Right scrolls a line when pressed and another when let go; Left scrolls one line only.
    void rightKeyScrollsTwoLines() {
        core::ImageSession session;
        InstallOutput(session, 2000, 1500);
        QVERIFY(!core::RenderPreviewImage(session));
        CPreviewDlg preview(session);
        QVERIFY(preview.OnInitDialog());
        preview.show();
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &preview;
        const QSize client = preview.ClientSize();
        const int hLine = client.width() / 4, vLine = client.height() / 4;
        QScrollBar* h = preview.HorizontalBar();
        QScrollBar* v = preview.VerticalBar();

        QTest::keyClick(target, Qt::Key_Right);
        QCOMPARE(h->value(), 2 * hLine);
        // The documentation's picture of the window: asked for by naming the file to write.
        if (qEnvironmentVariableIsSet("KELVANE_PREVIEW_SCREENSHOT")) {
            QTest::keyClick(target, Qt::Key_Down);
            preview.grab().save(qEnvironmentVariable("KELVANE_PREVIEW_SCREENSHOT"));
            QTest::keyClick(target, Qt::Key_Up);
            QTest::keyClick(target, Qt::Key_Up);
        }
        QTest::keyClick(target, Qt::Key_Left);
        QCOMPARE(h->value(), hLine);
        QTest::keyClick(target, Qt::Key_Down);
        QCOMPARE(v->value(), 2 * vLine);
        QTest::keyClick(target, Qt::Key_Up);
        QCOMPARE(v->value(), vLine);
        QTest::keyClick(target, Qt::Key_End);  // a page down, at most to the end
        const int afterPage = std::min(vLine + client.height(), v->maximum());
        QCOMPARE(v->value(), afterPage);
        QTest::keyClick(target, Qt::Key_Home);  // a page up
        QCOMPARE(v->value(), std::max(0, afterPage - client.height()));
        for (int i = 0; i < 20; ++i) QTest::keyClick(target, Qt::Key_PageDown);
        QCOMPARE(v->value(), v->maximum());
        // The picture follows the bars: its pixel at the positions is the client's first.
        QApplication::processEvents();
        const QImage shown =
            preview.findChild<QAbstractScrollArea*>()->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(0, 0), preview.Image().pixelColor(h->value(), v->value()));
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }

    // A session without a rendition opens an empty window.
    void windowWithoutRenditionStaysEmpty() {
        core::ImageSession session;
        CPreviewDlg preview(session);
        QVERIFY(!preview.OnInitDialog());
        QVERIFY(preview.Image().isNull());
    }

    // The button: the full-size output in the Preview window, freed once the window closes.
    void previewButtonShowsTheFullSizeOutput() {
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture).toStdString();
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        FakeDesktop desktop;
        trimora::InstallPreviewCommand(dialog, desktop.Services());
        QVERIFY(dialog.OnInitDialog());
        Button(dialog)->click();  // quarter turn: the window shows the turned output
        QSize shown;
        bool heldWhileOpen = false;
        WhenPreviewOpens([&](CPreviewDlg& preview) {
            shown = preview.Image().size();
            heldWhileOpen = static_cast<bool>(session.view.m_pPreviewImage);
        });
        PressPreview(dialog);
        QCOMPARE(shown,
                 QSize(int(session.geometry.m_nOutHeight), int(session.geometry.m_nOutWidth)));
        QVERIFY(heldWhileOpen);
        QVERIFY(!session.view.m_pPreviewImage);
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(m_presenter.texts.isEmpty());
    }

    // With "Preview Actual Output Image" each preview writes a file of its type in a private
    // folder and opens it, and writes the state line; the hosted output stays unwritten. The
    // files and their folder go with the window; the caller's state file stays.
    void viewerPreviewWritesTheFileAndTheStateLine() {
        FakeDesktop desktop;
        desktop.root = m_dir.filePath(QStringLiteral("viewer-root"));
        QVERIFY(QDir().mkpath(desktop.root));
        core::ImageSession session = HostedSession();
        session.options.m_bPreviewSave = true;
        QStringList files;
        {
            CMainDlg dialog(session, trimora::TrimoraBitmapModule());
            trimora::InstallPreviewCommand(dialog, desktop.Services());
            QVERIFY(dialog.OnInitDialog());
            QVERIFY(!session.mode.m_bStandalone);
            session.options.m_nSaveAs = 3;
            PressPreview(dialog);
            session.options.m_nSaveAs = 5;
            PressPreview(dialog);
            QCOMPARE(desktop.opened.size(), 2);
            files = desktop.opened;
            QVERIFY(files[0].endsWith(QStringLiteral("/VexaPreview.PNG")));
            QVERIFY(files[1].endsWith(QStringLiteral("/VexaPreview.BMP")));
            const QString folder = QFileInfo(files[0]).absolutePath();
            QCOMPARE(QFileInfo(folder).absolutePath(), desktop.root);
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
            QCOMPARE(status.st_mode & 0777, 0700u);
            for (const QString& file : files) QVERIFY2(QFile::exists(file), qPrintable(file));
            QCOMPARE(QFile(files[0]).open(QIODevice::ReadOnly), true);

            QFile state(m_dir.filePath(QStringLiteral("state.txt")));
            QVERIFY(state.open(QIODevice::ReadOnly));
            // The whole 640 x 480 picture, unturned, at the start zoom and output size.
            QCOMPARE(state.readAll(), QByteArray("-r 0 639 0 479 -f -1 -z 100 -s 256 -u 10\n"));
            QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("out.jpg"))));
            QCOMPARE(FromPath(session.files.m_strOutputFile),
                     m_dir.filePath(QStringLiteral("out.jpg")));
            QVERIFY(m_presenter.texts.isEmpty());
            dialog.reject();
        }
        for (const QString& file : files) QVERIFY2(!QFile::exists(file), qPrintable(file));
        QVERIFY(!QFileInfo::exists(QFileInfo(files[0]).absolutePath()));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("state.txt"))));
        QFile::remove(m_dir.filePath(QStringLiteral("state.txt")));
    }

    void noViewerGivesABeepAndTheMessage_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        QTest::newRow("indexed with a transparent colour") << 7 << QStringLiteral(".BMP");
        QTest::newRow("JPEG") << 1 << QStringLiteral(".JPG");
    }
    void noViewerGivesABeepAndTheMessage() {
        QFETCH(int, type);
        QFETCH(QString, extension);
        FakeDesktop desktop;
        desktop.viewerExists = false;
        desktop.root = m_dir.path();
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture).toStdString();
        session.options.m_bPreviewSave = true;
        session.options.m_nSaveAs = type;
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        trimora::InstallPreviewCommand(dialog, desktop.Services());
        QVERIFY(dialog.OnInitDialog());
        PressPreview(dialog);
        QCOMPARE(desktop.beeps, 1);
        QCOMPARE(m_presenter.texts,
                 QStringList{QStringLiteral("Sorry - No viewer available for this type of file: ") +
                             extension});
        QCOMPARE(m_presenter.captions, QStringList{QStringLiteral("Trimora")});
        QCOMPARE(desktop.opened.size(), 1);
        QVERIFY(QFile::exists(desktop.opened.front()));  // the file stays until the window goes
    }

    // The desktop's own opener, here a stand-in on PATH, gets the preview file; only its failure
    // gives the beep and the message.
    void desktopOpenerDecidesTheMessage_data() {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("opener fails")
            << QByteArray("exit 3")
            << QStringList{
                   QStringLiteral("Sorry - No viewer available for this type of file: .JPG")};
        QTest::newRow("opener succeeds") << QByteArray("exit 0") << QStringList();
    }
    void desktopOpenerDecidesTheMessage() {
        QFETCH(QByteArray, opener);
        QFETCH(QStringList, messages);
        test_support::StandInOpener standIn;
        QVERIFY(standIn.IsValid());
        QVERIFY(standIn.Write(QStringLiteral("xdg-open"), opener));
        int beeps = 0;
        trimora::PreviewServices services = trimora::DesktopPreviewServices();
        services.temporaryRoot = [this] { return QFile::encodeName(m_dir.path()).toStdString(); };
        services.beep = [&beeps] { ++beeps; };
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture).toStdString();
        session.options.m_bPreviewSave = true;
        session.options.m_nSaveAs = 1;
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        trimora::InstallPreviewCommand(dialog, services);
        QVERIFY(dialog.OnInitDialog());
        PressPreview(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(standIn.Arguments(QStringLiteral("xdg-open")).size(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(ui::RunningDesktopOpeners(), 0, 15000);
        QCOMPARE(m_presenter.texts, messages);
        QCOMPARE(beeps, int(messages.size()));
        const QString opened = standIn.Arguments(QStringLiteral("xdg-open")).front();
        QVERIFY(opened.endsWith(QStringLiteral("/VexaPreview.JPG")));
        QVERIFY(QFile::exists(opened));
    }

    // A preview whose file cannot be written reports the failure and opens no viewer: the
    // earlier preview of the same type would pass for the current output.
    void failedPreviewOpensNoViewer() {
        FakeDesktop desktop;
        desktop.root = m_dir.path();
        core::ImageSession session;
        session.files.m_strImageFile = QFile::encodeName(m_picture).toStdString();
        session.options.m_bPreviewSave = true;
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        trimora::InstallPreviewCommand(dialog, desktop.Services());
        QVERIFY(dialog.OnInitDialog());
        PressPreview(dialog);
        QCOMPARE(desktop.opened.size(), 1);
        const QString file = desktop.opened.front();
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));  // the next write cannot replace it
        PressPreview(dialog);
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(m_presenter.texts.size(), 1);
        QVERIFY(QDir().rmdir(file));
    }

private:
    static QPushButton* Button(const CMainDlg& dialog) {
        return dialog.Controls().Get<QPushButton>(trimora::IDC_ROTATE_RIGHT);
    }
};

QTEST_MAIN(PreviewTest)
#include "trimora_preview_test.moc"
