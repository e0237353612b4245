// Stand-ins for the desktop's opener in the Qt tests. The test's own folder becomes the whole
// PATH while a StandInOpener lives, so that only the scripts written there can be found and no
// real viewer or browser starts; PATH is restored afterwards. Each script records its arguments,
// one a line, beside itself before it runs its body.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace test_support {

class StandInOpener {
public:
    StandInOpener() : m_savedPath(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(Folder())); }
    ~StandInOpener() { qputenv("PATH", m_savedPath); }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    bool IsValid() const { return m_folder.isValid(); }
    QString Folder() const { return m_folder.path(); }

    // Writes the program `name` (xdg-open or gio), which runs the shell lines `body` once it has
    // recorded its arguments. PATH holds nothing else: give commands by their full path.
    bool Write(const QString& name, const QByteArray& body) {
        QFile script(m_folder.filePath(name));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const QByteArray text =
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n" + body + '\n';
        return script.write(text) == text.size() &&
               script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arguments `name` was last started with; empty when it was not started.
    QStringList Arguments(const QString& name) const {
        QFile record(m_folder.filePath(name + QStringLiteral(".arguments")));
        if (!record.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

}  // namespace test_support
