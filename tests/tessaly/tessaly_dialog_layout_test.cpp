// Tessaly's windows as the platform's font draws them, on the offscreen platform: every text of
// every control fits its control (the main window standalone and hosted, About), and the percent
// boxes beside the smooth/sharpen slider are plain left-aligned text in a sunken box, as their
// template makes them. Run at scale 1 and scale 2.
#include "core/runs/start_options.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "support/text_fit.h"
#include "tessaly/main_dlg.h"
#include "tessaly/main_dlg_template.h"
#include "tessaly/tessaly_about.h"
#include "tessaly/tessaly_resources.h"
#include "ui/about_dlg.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using tessaly::CMainDlg;
using test_support::TextsThatDoNotFit;

namespace {

enum class Window { Standalone, Hosted, About };

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

Q_DECLARE_METATYPE(Window)

class DialogLayoutTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_picture;
    core::ImageSession m_session;

    // Tessaly's main window on the 4000 x 3000 picture, as its command line opens it.
    std::unique_ptr<CMainDlg> OpenMainWindow(bool hosted) {
        m_session = core::ImageSession();
        m_session.program = &core::kTessaly;
        std::string line = "\"" + ToPath(m_picture) + "\"";
        if (hosted) line += " /O \"" + ToPath(m_dir.filePath(QStringLiteral("out.jpg"))) + "\"";
        core::ApplyStartOptions(m_session,
                                core::ParseStartOptions(line, core::kTessalyCommandLine).options);
        auto window = std::make_unique<CMainDlg>(m_session, tessaly::TessalyBitmapModule());
        if (!window->OnInitDialog()) return nullptr;
        return window;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const unsigned width = 4000, height = 3000;
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 128);
        m_picture = m_dir.filePath(QStringLiteral("picture.bmp"));
        QVERIFY(ImgWriteBmp24(QFile::encodeName(m_picture).constData(), rgb.data(), width, height));
    }

    void textsFitTheirControls_data() {
        QTest::addColumn<Window>("kind");
        QTest::newRow("main window") << Window::Standalone;
        QTest::newRow("main window, hosted") << Window::Hosted;
        QTest::newRow("About") << Window::About;
    }
    void textsFitTheirControls() {
        QFETCH(Window, kind);
        std::unique_ptr<QWidget> window;
        if (kind == Window::About) {
            window = std::make_unique<ui::CAboutDlg>(tessaly::TessalyAboutBox());
        } else {
            window = OpenMainWindow(kind == Window::Hosted);
        }
        QVERIFY(window != nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList misfits = TextsThatDoNotFit(*window);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void percentBoxesAreLeftAligned() {
        const std::unique_ptr<CMainDlg> window = OpenMainWindow(false);
        QVERIFY(window != nullptr);
        for (const int id : {int{tessaly::IDC_SMOOTH_PERCENT}, int{tessaly::IDC_SHARPEN_PERCENT}}) {
            const auto* box = window->Controls().Get<QLabel>(id);
            QVERIFY(box != nullptr);
            QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
            QCOMPARE(box->frameShadow(), QFrame::Sunken);
        }
    }
};

QTEST_MAIN(DialogLayoutTest)
#include "tessaly_dialog_layout_test.moc"
