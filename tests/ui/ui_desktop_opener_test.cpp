// The desktop's opener run as a process, with stand-in openers on PATH: its exit status decides,
// an opener that keeps running counts as a viewer that is up, and the target reaches it as one
// argument, never through a shell.
#include "support/stand_in_opener.h"
#include "ui/desktop_opener.h"

#include <QtTest>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Enough for a stand-in to start and exit on a busy machine.
constexpr int kAnswerWaitMs = 15000;

}  // namespace

class DesktopOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void exitStatusDecides_data() {
        QTest::addColumn<QString>("program");  // the stand-in written, or none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QUrl>("target");
        QTest::addColumn<QStringList>("arguments");  // what the stand-in must receive
        QTest::addColumn<bool>("opened");
        const QString xdg = QStringLiteral("xdg-open");
        // Spaces, quotes and a command substitution stay one argument and are not run.
        const QString file = QStringLiteral("/no/such folder/it's $(touch x) \"a\".png");
        const QUrl local = QUrl::fromLocalFile(file);
        QTest::newRow("exits with 0: opened")
            << xdg << QByteArray("exit 0") << local << QStringList{file} << true;
        QTest::newRow("exits with 4: nothing can open it")
            << xdg << QByteArray("exit 4") << local << QStringList{file} << false;
        QTest::newRow("crashes") << xdg << QByteArray("kill -9 $$") << local << QStringList{file}
                                 << false;
        QTest::newRow("a web address goes as the address")
            << xdg << QByteArray("exit 0") << QUrl(QStringLiteral("https://example.org/a b?q=1"))
            << QStringList{QStringLiteral("https://example.org/a%20b?q=1")} << true;
        QTest::newRow("no xdg-open: gio open")
            << QStringLiteral("gio") << QByteArray("exit 0") << local
            << QStringList{QStringLiteral("open"), file} << true;
        QTest::newRow("no xdg-open, gio fails")
            << QStringLiteral("gio") << QByteArray("exit 2") << local
            << QStringList{QStringLiteral("open"), file} << false;
        QTest::newRow("no opener on PATH")
            << QString() << QByteArray() << local << QStringList() << false;
    }
    void exitStatusDecides() {
        QFETCH(QString, program);
        QFETCH(QByteArray, body);
        QFETCH(QUrl, target);
        QFETCH(QStringList, arguments);
        QFETCH(bool, opened);
        test_support::StandInOpener opener;
        QVERIFY(opener.IsValid());
        if (!program.isEmpty()) QVERIFY(opener.Write(program, body));
        int answers = 0;
        std::optional<bool> answer;
        ui::OpenWithDesktop(target, [&](bool result) {
            ++answers;
            answer = result;
        });
        QCOMPARE(answers, 0);  // never from inside the call
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kAnswerWaitMs);
        QCOMPARE(*answer, opened);
        if (!program.isEmpty()) QCOMPARE(opener.Arguments(program), arguments);
        QTRY_COMPARE(ui::RunningDesktopOpeners(), 0);
        QCOMPARE(answers, 1);
    }

    // A generic xdg-open waits for the viewer it started: still running after the bound, it has
    // opened the target. Its later exit changes nothing and it is reaped when it comes.
    void openerStillRunningAfterTheBoundHasOpened() {
        test_support::StandInOpener opener;
        QVERIFY(opener.IsValid());
        QVERIFY(opener.Write(QStringLiteral("xdg-open"), "/bin/sleep 2\nexit 1"));
        int answers = 0;
        std::optional<bool> answer;
        ui::OpenWithDesktop(
            QUrl(QStringLiteral("https://example.org/")),
            [&](bool result) {
                ++answers;
                answer = result;
            },
            200ms);
        QTRY_VERIFY(answer.has_value());
        QVERIFY(*answer);
        QCOMPARE(ui::RunningDesktopOpeners(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ui::RunningDesktopOpeners(), 0, kAnswerWaitMs);
        QCOMPARE(answers, 1);
    }
};

QTEST_GUILESS_MAIN(DesktopOpenerTest)
#include "ui_desktop_opener_test.moc"
