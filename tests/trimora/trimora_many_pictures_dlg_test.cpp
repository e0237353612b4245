// The main window's many-picture dialog: files dropped or opened together are offered for
// writing with the window's settings, the first is opened as one file is, and Cancel stops after
// the pictures in progress without leaving anything half written.
// With KELVANE_MANY_PICTURES_SCREENSHOT set to a file name, the dialog is saved there once the
// cancelled run has ended.
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "platform/message_box.h"
#include "support/qt_window_events.h"
#include "support/recorded_messages.h"
#include "support/written_pictures.h"
#include "trimora/main_dlg.h"
#include "trimora/trimora_resources.h"
#include "ui/many_pictures_dlg.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <vector>

using trimora::CMainDlg;

namespace {

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// `count` pictures "p0.bmp", ... of width x height in `dir`.
QStringList WritePictures(const QTemporaryDir& dir, int count, unsigned width, unsigned height) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(test_support::WriteBmpPicture(dir, QStringLiteral("p%1.bmp").arg(i), width,
                                                      height,
                                                      [i](unsigned x, unsigned y, uint8_t* p) {
                                                          p[0] = static_cast<uint8_t>(x + 40 * i);
                                                          p[1] = static_cast<uint8_t>(y);
                                                          p[2] = static_cast<uint8_t>(x ^ y);
                                                      }));
    }
    return paths;
}

void Drop(CMainDlg& window, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
    test_support::DropFiles(window, urls);
}

// The size of the JPEG at `path`; 0 x 0 when it cannot be read.
QSize JpegSize(const QString& path) {
    unsigned width = 0;
    unsigned height = 0;
    ImgHandle pixels = ImgReadJpeg(QFile::encodeName(path).constData(), &width, &height);
    if (pixels == nullptr) return {};
    ImgHandleFree(pixels);
    return QSize(int(width), int(height));
}

}  // namespace

class ManyPicturesDlgTest : public QObject {
    Q_OBJECT
private:
    test_support::RecordedMessages m_presenter;

private slots:
    void initTestCase() {
        qunsetenv("KELVANE_NONINTERACTIVE");
        platform::SetMessageBoxPresenter(&m_presenter);
    }
    void cleanupTestCase() { platform::SetMessageBoxPresenter(nullptr); }

    void threePicturesAreWrittenWithTheWindowsSettings_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("dropped") << true;
        QTest::newRow("opened") << false;
    }
    void threePicturesAreWrittenWithTheWindowsSettings() {
        QFETCH(bool, dropped);
        QTemporaryDir in;
        QTemporaryDir out;
        const QStringList pictures = WritePictures(in, 3, 400, 300);
        core::ImageSession session;
        CMainDlg window(session, trimora::TrimoraBitmapModule());
        QVERIFY(window.OnInitDialog());
        window.show();
        // The pictures take the settings as they were before the first was opened (opening a
        // picture resets the adjustments): the output size and a quarter turn.
        window.Controls().Get<QPushButton>(ui::session_ids::IDC_ROTATE_RIGHT)->click();
        const int size = int(window.Session().geometry.m_nOutputSize);
        if (dropped) {
            Drop(window, pictures);
        } else {
            window.chooseOpenFiles = [&pictures] { return QStringList(pictures); };
            window.Controls().Get<QPushButton>(ui::session_ids::IDC_OPEN)->click();
        }
        // The first is opened as one file is; the dialog offers all three.
        QCOMPARE(window.Session().files.m_strImageFile, ToPath(pictures.front()));
        ui::ManyPicturesDlg* dialog = window.ManyPicturesDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->PictureCount(), size_t{3});

        QSignalSpy ended(dialog, &ui::ManyPicturesDlg::writingEnded);
        dialog->SetFolder(out.filePath(QStringLiteral("small")));
        dialog->Write();
        QVERIFY(dialog->IsWriting());
        QVERIFY(ended.wait(20000));
        QCOMPARE(dialog->Summary().written, size_t{3});
        QCOMPARE(dialog->Summary().failed, size_t{0});
        const QDir written(out.filePath(QStringLiteral("small")));
        QCOMPARE(written.entryList(QDir::Files), (QStringList{"p0.jpg", "p1.jpg", "p2.jpg"}));
        for (const QString& name : written.entryList(QDir::Files))
            QCOMPARE(JpegSize(written.filePath(name)), QSize(size * 3 / 4, size));
        QVERIFY(m_presenter.texts.empty());
    }

    // Cancel once the first picture is written: the pictures in progress are finished, no other
    // starts, and every file in the folder is a whole picture.
    void cancelStopsAfterThePicturesInProgress() {
        QTemporaryDir in;
        QTemporaryDir out;
        const QStringList pictures = WritePictures(in, 32, 1600, 1200);
        core::ImageSession session;
        CMainDlg window(session, trimora::TrimoraBitmapModule());
        QVERIFY(window.OnInitDialog());
        window.show();
        const int size = int(window.Session().geometry.m_nOutputSize);
        Drop(window, {in.path()});
        ui::ManyPicturesDlg* dialog = window.ManyPicturesDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->PictureCount(), size_t{32});
        QSignalSpy ended(dialog, &ui::ManyPicturesDlg::writingEnded);
        dialog->SetFolder(out.path());
        // The user presses Escape as soon as the first picture is counted.
        auto* progress = dialog->findChild<QProgressBar*>();
        bool cancelled = false;
        connect(progress, &QProgressBar::valueChanged, dialog, [&](int value) {
            if (value < 1 || cancelled) return;
            cancelled = true;
            QVERIFY(dialog->IsWriting());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        dialog->Write();
        QVERIFY(ended.wait(20000));
        QVERIFY(cancelled);
        const core::ManyPicturesSummary& summary = dialog->Summary();
        QVERIFY(summary.interrupted);
        QVERIFY(summary.written >= 1);
        QVERIFY(summary.notStarted > 0);
        QCOMPARE(summary.written + summary.failed + summary.notStarted, size_t{32});
        const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(size_t(files.size()), summary.written);
        for (const QString& name : files)
            QCOMPARE(JpegSize(out.filePath(name)), QSize(size, size * 3 / 4));
        if (const QString shot = qEnvironmentVariable("KELVANE_MANY_PICTURES_SCREENSHOT");
            !shot.isEmpty())
            QVERIFY(dialog->grab().save(shot));
        // Closed once it has ended.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(window.ManyPicturesDialog() == nullptr);
    }
};

QTEST_MAIN(ManyPicturesDlgTest)
#include "trimora_many_pictures_dlg_test.moc"
