// The dialog that writes many pictures at once with the main window's current settings: the
// pictures of the files and folders dropped or opened together, into a folder the user picks,
// on worker threads, with a progress bar, a count and Cancel. It is modeless: the main window
// stays usable for looking while it works.
#pragma once

#include "core/runs/many_pictures.h"
#include "core/runs/many_pictures_command.h"
#include "core/session/worker_copy.h"
#include "ui/worker_threads.h"

#include <QDialog>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ui {

class ManyPicturesDlg : public QDialog {
    Q_OBJECT
public:
    // Every picture is made with `settings` as the batch run makes one, and written in
    // `outputType`.
    // `inputs` are the files and folders to take the pictures from; the folder starts as `folder`.
    ManyPicturesDlg(const core::PictureSettings& settings, int outputType,
                    const QStringList& inputs, const QString& folder, QWidget* parent = nullptr);
    // Stops the writing and waits for the pictures in progress.
    ~ManyPicturesDlg() override;

    // The folder chooser of Browse; the Qt folder dialog when empty.
    std::function<QString()> chooseFolder;

    void SetFolder(const QString& folder);
    // Starts writing into the folder, as the Write button does.
    void Write();
    // Stops after the pictures in progress, as Cancel does while writing.
    void StopWriting();
    bool IsWriting() const { return m_bWriting; }
    // The pictures the inputs hold, as the run takes them.
    size_t PictureCount() const { return m_total; }
    // The line under the progress bar ("3 of 12 written").
    QString CountText() const;
    // The last run's counts, once it has ended.
    const core::ManyPicturesSummary& Summary() const { return m_summary; }

signals:
    // The writing ended: finished, or stopped after the pictures in progress.
    void writingEnded();

protected:
    void reject() override;

private:
    core::PictureListRequest Request(const QString& folder) const;
    void Browse();
    void CountPictures();
    void PictureDone(bool written, const QString& failure);
    void WritingEnded(const core::ManyPicturesSummary& summary);
    void ShowCount();
    void AddFailure(const QString& line);

    core::PictureSettings m_settings;
    int m_outputType;
    std::vector<std::string> m_inputs;
    size_t m_total = 0;
    size_t m_done = 0;
    size_t m_failed = 0;
    bool m_bWriting = false;
    std::chrono::steady_clock::time_point m_started;
    core::ManyPicturesSummary m_summary;

    QLabel* m_what = nullptr;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_subFolders = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_count = nullptr;
    QPlainTextEdit* m_failures = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_close = nullptr;
    // Last member: its destructor waits for the writing, which posts to the members above.
    WorkerThreads m_work{this};
};

}  // namespace ui
