// Trimora's windows as the platform's font draws them, on the offscreen platform: every text of
// every control fits its control (the main window standalone and hosted, Options, About, the Tip
// of the Day, Preview), the status words fit the status box, and the percent boxes beside the
// adjustment sliders are aligned as their template styles say. Run at scale 1 and scale 2.
#include "core/pipeline/preview.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "platform/settings_store.h"
#include "support/text_fit.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/options_dlg.h"
#include "trimora/preview_dlg.h"
#include "trimora/tip_dlg.h"
#include "trimora/trimora_about.h"
#include "trimora/trimora_resources.h"
#include "ui/about_dlg.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using test_support::TextsThatDoNotFit;
using trimora::CMainDlg;

namespace {

enum class Window { Standalone, Hosted, Options, About, Tip, Preview };

QString WritePicture(const QTemporaryDir& dir, unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(40 + (i / 3) % 150);
    QString path = dir.filePath(QStringLiteral("picture-%1x%2.bmp").arg(width).arg(height));
    if (!ImgWriteBmp24(QFile::encodeName(path).constData(), rgb.data(), width, height)) return {};
    return path;
}

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Remembers every text `label` shows while it is painted, with the misfits among them.
class ShownTexts final : public QObject {
public:
    explicit ShownTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList shown, misfits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint && !m_label->text().isEmpty()) {
            if (!shown.contains(m_label->text())) shown << m_label->text();
            const QString misfit = test_support::LabelMisfit(*m_label);
            if (!misfit.isEmpty() && !misfits.contains(misfit)) misfits << misfit;
        }
        return false;
    }

private:
    QLabel* m_label;
};

}  // namespace

Q_DECLARE_METATYPE(Window)

class DialogLayoutTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_picture;
    platform::MemorySettingsStore m_store;
    core::ImageSession m_session;
    std::unique_ptr<CMainDlg> m_window;

    // The window of `kind`, on the 4000 x 3000 picture, as the program opens it.
    std::unique_ptr<QWidget> Open(Window kind) {
        m_session = core::ImageSession();
        m_session.files.m_strImageFile = ToPath(m_picture);
        if (kind == Window::Hosted) {
            m_session.files.m_strOutputFile = ToPath(m_dir.filePath(QStringLiteral("out.jpg")));
        }
        m_window = std::make_unique<CMainDlg>(m_session, trimora::TrimoraBitmapModule());
        if (!m_window->OnInitDialog()) return nullptr;
        switch (kind) {
            case Window::Standalone:
            case Window::Hosted: return std::move(m_window);
            case Window::Options: {
                auto options = std::make_unique<trimora::COptionsDlg>(
                    m_window->Session(), [](const core::OptionsValues&) {});
                options->OnInitDialog();
                return options;
            }
            case Window::About: return std::make_unique<ui::CAboutDlg>(trimora::TrimoraAboutBox());
            case Window::Tip: {
                const std::string shipped =
                    KELVANE_TEST_SOURCE_DIR "/../../resources/trimora/tips_VEXALD.txt";
                return std::make_unique<trimora::CTipDlg>(m_store, shipped);
            }
            case Window::Preview: {
                if (core::RenderPreviewImage(m_session)) return nullptr;
                auto preview = std::make_unique<trimora::CPreviewDlg>(m_session);
                if (!preview->OnInitDialog()) return nullptr;
                return preview;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_picture = WritePicture(m_dir, 4000, 3000);
        QVERIFY(!m_picture.isEmpty());
    }
    void cleanup() { m_window.reset(); }

    void textsFitTheirControls_data() {
        QTest::addColumn<Window>("kind");
        QTest::newRow("main window") << Window::Standalone;
        QTest::newRow("main window, hosted") << Window::Hosted;
        QTest::newRow("Options") << Window::Options;
        QTest::newRow("About") << Window::About;
        QTest::newRow("Tip of the Day") << Window::Tip;
        QTest::newRow("Preview") << Window::Preview;
    }
    void textsFitTheirControls() {
        QFETCH(Window, kind);
        const std::unique_ptr<QWidget> window = Open(kind);
        QVERIFY(window != nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList misfits = TextsThatDoNotFit(*window);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    // The status word that stands in for the output label while a large picture loads and
    // renders fits its right-aligned box.
    void statusWordsFitTheStatusBox() {
        m_session = core::ImageSession();
        CMainDlg window(m_session, trimora::TrimoraBitmapModule());
        QVERIFY(window.OnInitDialog());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShownTexts status(window.Controls().Get<QLabel>(trimora::IDC_STATUS));
        QVERIFY(window.LoadInteractive(m_picture));
        QVERIFY2(!status.shown.isEmpty(), "no status word was shown");
        QVERIFY2(status.misfits.isEmpty(), qPrintable(status.misfits.join(QLatin1Char('\n'))));
    }

    // Trimora's four percent boxes are centred, as their template makes them.
    void percentBoxesAreCentred() {
        const std::unique_ptr<QWidget> window = Open(Window::Standalone);
        QVERIFY(window != nullptr);
        for (const int id : std::initializer_list<int>{
                 trimora::IDC_SMOOTH_PERCENT, trimora::IDC_SHARPEN_PERCENT,
                 trimora::IDC_DARKEN_PERCENT, trimora::IDC_LIGHTEN_PERCENT}) {
            const auto* box = static_cast<CMainDlg&>(*window).Controls().Get<QLabel>(id);
            QVERIFY(box != nullptr);
            QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
    }
};

QTEST_MAIN(DialogLayoutTest)
#include "trimora_dialog_layout_test.moc"
