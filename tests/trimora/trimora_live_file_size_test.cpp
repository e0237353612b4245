// The main window's live file size and its long work: the figure shown is the size of the file
// the next Save writes, a change never leaves an old figure on show, and a save cancelled while
// it runs leaves the file it would have replaced as it was.
#include "core/files/file_types.h"
#include "core/files/saving.h"
#include "core/session/image_session.h"
#include "core/session/worker_copy.h"
#include "imaging_library.h"
#include "platform/message_box.h"
#include "support/qt_window_events.h"
#include "support/recorded_messages.h"
#include "support/written_pictures.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/trimora_resources.h"
#include "ui/trackbar.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <vector>

using trimora::CMainDlg;

namespace {

// Shading with a fine texture: every setting changes the encoded size.
QString WritePicture(const QTemporaryDir& dir, const QString& name, unsigned width,
                     unsigned height) {
    return test_support::WriteBmpPicture(
        dir, name, width, height, [](unsigned x, unsigned y, uint8_t* p) {
            p[0] = static_cast<uint8_t>(90 + 60 * std::sin(x * 0.01) + (x * 7 + y * 13) % 29);
            p[1] = static_cast<uint8_t>(80 + 50 * std::cos(y * 0.013) + (x * 3 + y * 5) % 19);
            p[2] = static_cast<uint8_t>((x + 2 * y) / 7 % 256);
        });
}

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Saves with the Save button, answering the Save dialog with `file` in the entry it opens on.
void SaveWithTheButton(CMainDlg& dialog, const QString& file) {
    test_support::WhenFileDialogOpens([file](QFileDialog& files) {
        files.selectFile(file);
        static_cast<QDialog&>(files).accept();
    });
    dialog.Controls().Get<QPushButton>(trimora::IDC_SAVE)->click();
}

// What the next save of the window's session writes, worked out here on a copy.
uint64_t ExpectedSize(const CMainDlg& dialog) {
    core::ImageSession copy = core::CopyForWorker(dialog.Session());
    return core::MeasureNextSave(copy).bytes.value_or(0);
}

}  // namespace

class LiveFileSizeTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_picture;
    test_support::RecordedMessages m_presenter;

    core::ImageSession Session(const QString& picture, int type) {
        core::ImageSession session;
        session.files.m_strImageFile = ToPath(picture);
        session.options.m_nSaveAs = type;
        return session;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_picture = WritePicture(m_dir, QStringLiteral("picture.bmp"), 1200, 900);
        QVERIFY(!m_picture.isEmpty());
        qunsetenv("KELVANE_NONINTERACTIVE");
        platform::SetMessageBoxPresenter(&m_presenter);
    }
    void cleanupTestCase() { platform::SetMessageBoxPresenter(nullptr); }
    void init() { m_presenter.texts.clear(); }

    void figureIsTheSizeOfTheFileTheNextSaveWrites_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("JPEG") << int(core::kOutputJpeg);
        QTest::newRow("24-bit PNG") << int(core::kOutputPng24);
        QTest::newRow("8-bit PNG") << int(core::kOutputPng8);
        QTest::newRow("24-bit BMP") << int(core::kOutputBmp24);
    }
    void figureIsTheSizeOfTheFileTheNextSaveWrites() {
        QFETCH(int, type);
        core::ImageSession session = Session(m_picture, type);
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        QVERIFY(dialog.OnInitDialog());
        dialog.show();
        QTRY_VERIFY(dialog.LiveFileSizeBytes().has_value());
        // A change takes the figure away until the new one is there.
        auto* blur = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_BLUR_SLIDER);
        blur->setFocus();
        QTest::keyClick(blur, Qt::Key_Right);  // one step sharper
        QVERIFY(!dialog.LiveFileSizeBytes().has_value());
        QVERIFY(dialog.LiveFileSizeText().isEmpty());
        QTRY_VERIFY(dialog.LiveFileSizeBytes().has_value());
        const uint64_t shown = *dialog.LiveFileSizeBytes();
        QVERIFY(dialog.LiveFileSizeText().startsWith(QChar(0x2248)));

        const QString saved = m_dir.filePath(QStringLiteral("saved-%1").arg(type));
        SaveWithTheButton(dialog, saved);
        QVERIFY2(m_presenter.texts.empty(),
                 m_presenter.texts.empty() ? "" : m_presenter.texts.front().c_str());
        QCOMPARE(uint64_t(QFileInfo(saved).size()), shown);
        QCOMPARE(core::NextSaveType(session), type);
        // The save changed nothing the figure depends on: it stays.
        QCOMPARE(dialog.LiveFileSizeBytes(), std::optional<uint64_t>(shown));
    }

    // A change comes while the figure of the state before is being encoded, or just after it
    // was worked out but before the window took it; whenever a figure is on show it is the one
    // of the session as it stands.
    void aChangeDuringAnEncodeNeverShowsAnOldFigure() {
        core::ImageSession session = Session(m_picture, core::kOutputPng8);
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        QVERIFY(dialog.OnInitDialog());
        dialog.show();
        auto* blur = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_BLUR_SLIDER);
        blur->setFocus();
        const auto checkShown = [&] {
            if (dialog.LiveFileSizeBytes())
                QCOMPARE(*dialog.LiveFileSizeBytes(), ExpectedSize(dialog));
        };
        // Each wait lets the encode of the figure start; the pause without events lets it end
        // while the window does not yet take its result.
        const int waits[] = {0, 50, 70, 120};
        for (const int wait : waits) {
            QTest::keyClick(blur, Qt::Key_Right);
            QTest::qWait(wait);
            checkShown();
            QThread::msleep(1500);
            QTest::keyClick(blur, Qt::Key_Left);
            QVERIFY(!dialog.LiveFileSizeBytes().has_value());
            QTest::qWait(10);
            checkShown();
        }
        QTRY_VERIFY(dialog.LiveFileSizeBytes().has_value());
        checkShown();
    }

    void cancelDuringALongSaveKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString picture = WritePicture(dir, QStringLiteral("large.bmp"), 4000, 3000);
        QVERIFY(!picture.isEmpty());
        const QString target = dir.filePath(QStringLiteral("kept.png"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        core::ImageSession session = Session(picture, core::kOutputPng24);
        session.options.m_bScaleMode = true;
        CMainDlg dialog(session, trimora::TrimoraBitmapModule());
        QVERIFY(dialog.OnInitDialog());
        dialog.show();
        auto* stop = dialog.Controls().Get<QPushButton>(trimora::IDC_STOP_WORK);
        bool sawProgress = false;
        bool stopped = false;
        // The Cancel shows once the save has run a while; a user presses it then.
        auto* poll = new QTimer(&dialog);
        connect(poll, &QTimer::timeout, [&] {
            if (!dialog.IsWorking()) return;
            sawProgress |= !dialog.Controls().Get<QProgressBar>(trimora::IDC_PROGRESS)->isHidden();
            if (stop->isVisible() && !stopped) {
                stopped = true;
                QTest::mouseClick(stop, Qt::LeftButton);
            }
        });
        poll->start(5);
        // The Save dialog asks before it replaces the file: the user says yes.
        test_support::WhenModalOpens<QMessageBox>(
            [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        SaveWithTheButton(dialog, target);
        poll->stop();
        QVERIFY(stopped);
        QVERIFY(sawProgress);
        QVERIFY(!dialog.IsWorking());
        QVERIFY(stop->isHidden());
        QVERIFY2(m_presenter.texts.empty(),
                 m_presenter.texts.empty() ? "" : m_presenter.texts.front().c_str());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the old file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // The window goes on: the next step works and a figure comes.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.LiveFileSizeBytes().has_value(), 20000);
    }
};

QTEST_MAIN(LiveFileSizeTest)
#include "trimora_live_file_size_test.moc"
