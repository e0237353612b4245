#include "ui/desktop_opener.h"

#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>

namespace ui {
namespace {

int g_runningOpeners = 0;

// The opener's program and its leading arguments; empty when the desktop has none on PATH.
QStringList OpenerCommand() {
    if (const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        !xdgOpen.isEmpty())
        return {xdgOpen};
    if (const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio")); !gio.isEmpty())
        return {gio, QStringLiteral("open")};
    return {};
}

// What the opener is given. A local file goes as its absolute path, which cannot be taken for
// one of the opener's options.
std::optional<QString> OpenerArgument(const QUrl& target) {
    if (!target.isValid() || target.isEmpty()) return std::nullopt;
    if (target.isLocalFile()) return QFileInfo(target.toLocalFile()).absoluteFilePath();
    return target.toString(QUrl::FullyEncoded);
}

// One opener from its start until it has exited. It belongs to no window, so that closing the
// window that asked neither kills nor orphans it; it deletes itself once the process is reaped.
class OpenerRun final : public QObject {
public:
    explicit OpenerRun(OpenDone done) : m_done(std::move(done)) {
        ++g_runningOpeners;
        // The viewer an opener starts inherits these: no input, and no output into a pipe that
        // closes with this program.
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Queued, so that the answer never comes from inside OpenWithDesktop.
        connect(&m_process, &QProcess::errorOccurred, this, &OpenerRun::OnError,
                Qt::QueuedConnection);
        connect(&m_process, &QProcess::finished, this, &OpenerRun::OnFinished,
                Qt::QueuedConnection);
        m_bound.setSingleShot(true);
        connect(&m_bound, &QTimer::timeout, this, [this] { Answer(true); });
    }
    ~OpenerRun() override { --g_runningOpeners; }
    OpenerRun(const OpenerRun&) = delete;
    OpenerRun& operator=(const OpenerRun&) = delete;

    void Start(const QStringList& command, const QString& argument,
               std::chrono::milliseconds bound) {
        m_bound.start(bound);
        m_process.start(command.front(), command.mid(1) << argument);
    }

private:
    void OnError(QProcess::ProcessError error) {
        // A crash or an exit is answered when the process has finished.
        if (error != QProcess::FailedToStart) return;
        Answer(false);
        deleteLater();
    }

    void OnFinished(int exitCode, QProcess::ExitStatus status) {
        Answer(status == QProcess::NormalExit && exitCode == 0);
        deleteLater();
    }

    void Answer(bool opened) {
        m_bound.stop();
        if (!m_done) return;
        const OpenDone done = std::exchange(m_done, nullptr);
        done(opened);
    }

    QProcess m_process;
    QTimer m_bound;
    OpenDone m_done;
};

}  // namespace

void OpenWithDesktop(const QUrl& target, OpenDone done, std::chrono::milliseconds bound) {
    const QStringList command = OpenerCommand();
    const std::optional<QString> argument = OpenerArgument(target);
    if (command.isEmpty() || !argument) {
        QTimer::singleShot(0, [done = std::move(done)] { done(false); });
        return;
    }
    // Owned by itself until its process is reaped; see OpenerRun.
    auto* run = new OpenerRun(std::move(done));
    run->Start(command, *argument, bound);
}

int RunningDesktopOpeners() { return g_runningOpeners; }

}  // namespace ui
