/*
 * Plans and writes a batch of pictures into one folder while the dialog stays responsive. The
 * constructor and the sub-folder box only count what the inputs hold; Write plans again and hands
 * the list to a background job in m_work. The job's threads never touch the widgets: each finished
 * picture is queued to PictureDone on the dialog's thread, and the job ends by returning a closure
 * that calls WritingEnded. m_bWriting is set from Write to WritingEnded, and in that time closing
 * the dialog means stopping the run.
 */
#include "ui/many_pictures_dlg.h"

#include "core/files/file_types.h"
#include "core/runs/unattended_runs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace ui {
namespace {

// Paths go to the core as bytes in the encoding Qt uses for file names, not as the UTF-8 of
// toStdString alone.
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString PicturesText(size_t count) {
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

}  // namespace

ManyPicturesDlg::ManyPicturesDlg(const core::PictureSettings& settings, int outputType,
                                 const QStringList& inputs, const QString& folder, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_outputType(outputType) {
    setWindowTitle(QStringLiteral("Write Pictures"));
    bool hasFolder = false;
    for (const QString& input : inputs) {
        m_inputs.push_back(ToPath(input));
        // One folder among the inputs is enough to offer the sub-folder box; with plain files only
        // it stays hidden and unchecked.
        hasFolder = hasFolder || QFileInfo(input).isDir();
    }

    m_what = new QLabel(this);
    auto* settingsLine = new QLabel(
        QStringLiteral("Each as the window's settings make it: longer side %1 pixels, %2 files.")
            .arg(m_settings.outputSize)
            .arg(QString::fromStdString(core::OutputExtension(m_outputType))),
        this);
    m_folder = new QLineEdit(folder, this);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("&Into the folder:"), this);
    folderLabel->setBuddy(m_folder);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    m_subFolders = new QCheckBox(QStringLiteral("Include &sub-folders"), this);
    m_subFolders->setVisible(hasFolder);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_count = new QLabel(this);
    m_failures = new QPlainTextEdit(this);
    m_failures->setReadOnly(true);
    m_failures->setVisible(false);
    auto* buttons = new QDialogButtonBox(this);
    m_write = buttons->addButton(QStringLiteral("&Write"), QDialogButtonBox::AcceptRole);
    m_close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    m_write->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_what);
    layout->addWidget(settingsLine);
    layout->addLayout(folderRow);
    layout->addWidget(m_subFolders);
    layout->addWidget(m_progress);
    layout->addWidget(m_count);
    layout->addWidget(m_failures, 1);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &ManyPicturesDlg::Browse);
    connect(m_subFolders, &QCheckBox::toggled, this, &ManyPicturesDlg::CountPictures);
    // Connected to the button rather than to the box's accepted signal, so that Write leaves the
    // dialog open to show the run.
    connect(m_write, &QPushButton::clicked, this, &ManyPicturesDlg::Write);
    connect(m_close, &QPushButton::clicked, this, &ManyPicturesDlg::reject);
    // Comes last because it reads the folder field and the sub-folder box and fills the labels,
    // the bar and the Write button.
    CountPictures();
}

// The job holds this and reads m_settings, so the members may not go before it has ended.
ManyPicturesDlg::~ManyPicturesDlg() {
    m_work.Stop();
    m_work.Wait();
}

core::PictureListRequest ManyPicturesDlg::Request(const QString& folder) const {
    return {m_inputs, m_subFolders->isChecked(), ToPath(folder),
            core::OutputExtension(m_outputType)};
}

void ManyPicturesDlg::SetFolder(const QString& folder) { m_folder->setText(folder); }

void ManyPicturesDlg::Browse() {
    // A chooseFolder function, when set, takes the place of the system dialog. An empty answer
    // means cancelled and keeps the folder as it was.
    const QString chosen =
        chooseFolder ? chooseFolder()
                     : QFileDialog::getExistingDirectory(
                           this, QStringLiteral("Folder to write into"), m_folder->text());
    if (!chosen.isEmpty()) m_folder->setText(chosen);
}

// The count before writing: the pictures the inputs hold, as the run takes them.
void ManyPicturesDlg::CountPictures() {
    const core::PictureList list = core::PlanPictures(Request(m_folder->text()));
    m_total = list.pictures.size();
    m_what->setText(
        QStringLiteral("Write %1 with the current settings.").arg(PicturesText(m_total)));
    m_write->setEnabled(m_total != 0);
    // A range of 0 to 0 would turn the bar into Qt's endless busy display, so an empty plan gets 0
    // to 1 and stays at 0.
    m_progress->setRange(0, static_cast<int>(std::max<size_t>(m_total, 1)));
    m_progress->setValue(0);
    m_count->setText(list.skipped == 0 ? QString()
                                       : QStringLiteral("%1 other files are not pictures and are "
                                                        "left out.")
                                             .arg(list.skipped));
}

void ManyPicturesDlg::Write() {
    if (m_bWriting) return;
    const QString folder = m_folder->text().trimmed();
    if (folder.isEmpty()) {
        m_count->setText(QStringLiteral("Choose the folder to write into."));
        return;
    }
    // With an error_code the failure comes back as a value instead of an exception. A folder that
    // already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(ToPath(folder), error);
    if (error) {
        m_count->setText(QStringLiteral("The folder cannot be made: %1.")
                             .arg(QString::fromStdString(error.message())));
        return;
    }
    // Planned afresh, since the folder field or the files on disk may have changed since the
    // count.
    core::PictureList list = core::PlanPictures(Request(folder));
    m_failures->clear();
    m_failures->setVisible(false);
    // What the plan could not take is listed first; these lines do not count in m_failed, which is
    // for pictures the run tried.
    for (const core::PlanProblem& problem : list.problems)
        AddFailure(QString::fromStdString(problem.subject + ": " + problem.what));
    m_total = list.pictures.size();
    m_done = 0;
    m_failed = 0;
    m_progress->setRange(0, static_cast<int>(std::max<size_t>(m_total, 1)));
    m_progress->setValue(0);
    // Set before the job starts, so that a second Write returns at once and reject stops the run
    // instead of closing.
    m_bWriting = true;
    m_started = std::chrono::steady_clock::now();
    m_write->setEnabled(false);
    m_folder->setEnabled(false);
    m_subFolders->setEnabled(false);
    m_close->setText(QStringLiteral("Cancel"));
    ShowCount();

    core::PictureWork work;
    // Holds its own copy of the settings, so sessions can be made from it on the run's threads.
    work.makeSession = [settings = m_settings] { return core::SessionWithSettings(settings); };
    work.mode = core::kStartBatch;
    work.outputType = m_outputType;
    m_work.Start([this, list = std::move(list),
                  work = std::move(work)](const std::stop_token& stop) {
        const core::Program& program = *m_settings.program;
        const auto report = [this, &program](const core::PlannedPicture& picture,
                                             const core::PictureReport& done) {
            const bool written = done.result == core::PictureReport::Result::Written;
            // The line is put together on the run's thread, so only a flag and a finished string
            // cross to the dialog.
            const QString failure =
                written ? QString()
                        : QString::fromStdString(core::PictureReportLine(program, picture, done));
            // Called on the run's threads: the count belongs to the dialog's thread.
            QMetaObject::invokeMethod(
                this, [this, written, failure] { PictureDone(written, failure); },
                Qt::QueuedConnection);
        };
        const core::ConversionCounts counts = core::ConvertPictures(list, work, 0, stop, report);
        // Pictures left unstarted are how the summary learns that the run was cut short.
        const core::ManyPicturesSummary summary = core::SummaryOf(
            list, counts, counts.notStarted != 0,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count());
        return [this, summary] { WritingEnded(summary); };
    });
}

// Only asks the run to stop. Close stays disabled until WritingEnded, and PictureDone takes that
// as the sign to leave the "Stopping" text alone.
void ManyPicturesDlg::StopWriting() {
    if (!m_bWriting) return;
    m_work.Stop();
    m_close->setEnabled(false);
    m_count->setText(QStringLiteral("Stopping after the pictures in progress..."));
}

// Escape and the window's close button arrive here as well as the Close button, so during a run
// all of them stop it first.
void ManyPicturesDlg::reject() {
    if (m_bWriting) {
        StopWriting();
        return;
    }
    QDialog::reject();
}

void ManyPicturesDlg::PictureDone(bool written, const QString& failure) {
    // Counts failed pictures too, so the bar reaches its end even when some could not be written.
    ++m_done;
    if (!written) {
        ++m_failed;
        AddFailure(failure);
    }
    m_progress->setValue(static_cast<int>(m_done));
    if (m_close->isEnabled()) ShowCount();
}

void ManyPicturesDlg::WritingEnded(const core::ManyPicturesSummary& summary) {
    // The job must be fully over before m_bWriting is cleared, because from then on Write may
    // start another.
    m_work.Wait();
    m_bWriting = false;
    m_summary = summary;
    m_close->setText(QStringLiteral("Close"));
    m_close->setEnabled(true);
    m_folder->setEnabled(true);
    m_subFolders->setEnabled(true);
    m_write->setEnabled(m_total != 0);
    m_count->setText(QString::fromStdString(core::SummaryCounts(m_summary)));
    emit writingEnded();
}

QString ManyPicturesDlg::CountText() const { return m_count->text(); }

void ManyPicturesDlg::ShowCount() {
    // m_done includes the failures: with 10 planned, 4 done and 1 of them failed, the text is "3
    // of 10 written, 1 failed".
    QString text = QStringLiteral("%1 of %2 written").arg(m_done - m_failed).arg(m_total);
    if (m_failed != 0) text += QStringLiteral(", %1 failed").arg(m_failed);
    m_count->setText(text);
}

void ManyPicturesDlg::AddFailure(const QString& line) {
    m_failures->setVisible(true);
    m_failures->appendPlainText(line);
}

}  // namespace ui
