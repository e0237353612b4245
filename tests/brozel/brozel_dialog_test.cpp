// Each kind of dialog shown through Brozel's entry point (ShowDialog, which the JNI export wraps)
// and answered the way a user would, on the offscreen platform with Qt's own file dialog.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <thread>

#include "brozel/dialog_errors.h"
#include "brozel/interface_limits.h"
#include "brozel/show_dialog.h"
#include "platform/message_box.h"

namespace {

using brozel::DialogArguments;
using brozel::ShowDialog;

// Keeps the message boxes instead of showing them.
class RecordingPresenter final : public platform::MessageBoxPresenter {
public:
    // Answers Ok at once, so code under test that reports an error goes on without waiting for a
    // user. The stored copy lets a test check the text after ShowDialog has returned.
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        requests.push_back(request);
        return platform::MessageAnswer::Ok;
    }
    // Grows with each box; init() empties it before a test, and a test that checks in two stages
    // clears it in between.
    std::vector<platform::MessageBoxRequest> requests;
};

// Calls `answer` from the event loop with the first modal widget of type Widget that appears.
template <typename Widget>
void WhenOpens(std::function<void(Widget*)> answer, int triesLeft = 1000) {
    // ShowDialog blocks in the dialog's own event loop, so this must be called before it: the
    // timer then fires inside that loop. With 1000 tries left there is one look and up to 1000
    // repeats, 5 ms apart, so it gives up after about five seconds.
    QTimer::singleShot(5, qApp, [answer = std::move(answer), triesLeft]() mutable {
        // The active modal widget may be of another type, for example a file dialog while a
        // message box is awaited; the cast then gives null and the wait goes on. The visibility
        // test keeps the answer from reaching a dialog that is still being set up.
        if (auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
            widget != nullptr && widget->isVisible()) {
            answer(widget);
        } else if (triesLeft > 0) {
            // Moving the answer out of the capture is why the lambda is mutable; each timer runs
            // once, so the moved-from copy is not used again.
            WhenOpens<Widget>(std::move(answer), triesLeft - 1);
        } else {
            // A warning does not fail a test, so the tests also check what the answer recorded or
            // what ShowDialog returned.
            qWarning("the expected dialog never opened");
        }
    });
}

// What the dialog looked like when it opened.
struct SeenDialog {
    // Stays false when the answer never ran, which tells a dialog that did not open from one with
    // empty fields.
    bool opened = false;
    QString title;
    QString folder;
    QString fileName;  // the file-name field
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QStringList nameFilters;
    QStringList shownFilters;  // the texts of the file-type list
    QString defaultSuffix;
    QString acceptLabel;

    // Copies everything while the dialog is open, because the tests compare after ShowDialog has
    // returned. Call it before typing or selecting, or the fields show the test's input instead of
    // the proposal.
    void Record(QFileDialog* dialog) {
        opened = true;
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        // This object name, like fileTypeCombo below, belongs to the widgets of Qt's own file
        // dialog. A native dialog has no such children, so the field would stay empty.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            fileName = edit->text();
        fileMode = dialog->fileMode();
        acceptMode = dialog->acceptMode();
        nameFilters = dialog->nameFilters();
        // Appends to the list, so a SeenDialog should record one dialog only.
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i) shownFilters << types->itemText(i);
        defaultSuffix = dialog->defaultSuffix();
        acceptLabel = dialog->labelText(QFileDialog::Accept);
    }
};

void TypeFileName(QFileDialog* dialog, const QString& text) {
    // Sets the field as a user's typing would leave it; nothing is chosen until Accept follows.
    // Several names are given in double quotes with blanks between them.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
}

// QFileDialog makes accept() protected; QDialog's public slot reaches the same override.
void Accept(QDialog* dialog) { dialog->accept(); }

std::string Utf8(const QString& text) { return text.toStdString(); }

// A result as text for comparisons; kNull stands for no result.
const QString kNull = QStringLiteral("(null)");
// An empty string stays empty and differs from kNull, so a comparison can tell "returned an empty
// name" from "returned nothing".
QString Shown(const std::optional<std::string>& result) {
    return result ? QString::fromStdString(*result) : kNull;
}

// Gives a request that passes the length limits for ordinary paths. Kinds 1 to 4 open a file, save
// a file, open several files and choose a folder.
DialogArguments Arguments(std::int32_t kind, const QString& path, std::string title = "Pick") {
    DialogArguments arguments;
    arguments.kind = kind;
    arguments.path = Utf8(path);
    // Labels and patterns alternate, each ended by a bar, so this text makes two file types.
    arguments.filter = "JPEG Files (*.jpg)|*.jpg|All Files (*.*)|*.*|";
    arguments.title = std::move(title);
    arguments.defaultExtension = "jpg";
    return arguments;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Most tests follow one pattern: register the
// answer with WhenOpens, call ShowDialog, which blocks until that answer closes the dialog, then
// compare. The tests share one temporary folder and its files.
class BrozelDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    RecordingPresenter presenter_;

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // One byte is enough, as the dialogs need only an existing file. A failed QVERIFY leaves just
    // this helper, but the running test is still marked as failed.
    void CreateFile(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // A wrong caption adds an extra entry, so comparing the list with the expected texts checks
    // the captions too.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& request : presenter_.requests) {
            if (request.caption != brozel::kMessageCaption) texts << "wrong caption";
            texts << QString::fromStdString(request.text);
        }
        return texts;
    }

private slots:
    // Runs once, before the first test, and sets up what the others rely on: the presenter, Qt's
    // own dialogs and the sample files.
    void initTestCase() {
        // Boxes go to the recording presenter, never to standard error.
        qunsetenv("KELVANE_NONINTERACTIVE");
        // The presenter is handed over as a pointer to a member, so it exists as long as the test
        // object does.
        platform::SetMessageBoxPresenter(&presenter_);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(folder_.isValid());
        CreateFile(Path("a.jpg"));
        CreateFile(Path("b.jpg"));
        // The blank in this name is for the test that selects several quoted names.
        CreateFile(Path("c d.jpg"));
        QVERIFY(QDir(folder_.path()).mkpath("photos/2024"));
    }

    // Runs before each test and each data row, so a box from an earlier one cannot affect the
    // count.
    void init() { presenter_.requests.clear(); }

    void openOneFile() {
        SeenDialog seen;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen.Record(dialog);
            // Picks a file other than the one in the path argument, so the result must come from
            // the dialog and not from the argument.
            dialog->selectFile(Path("b.jpg"));
            Accept(dialog);
        });
        const auto result = ShowDialog(Arguments(1, Path("old.jpg"), "Open Picture"));

        QVERIFY(seen.opened);
        QCOMPARE(seen.title, QStringLiteral("Open Picture"));
        QCOMPARE(seen.folder, folder_.path());  // the folder of the path argument
        QCOMPARE(seen.fileName, QString());     // the file part is not proposed
        QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(seen.fileMode, QFileDialog::ExistingFile);
        // The label keeps its own "(*.jpg)" and the usable patterns follow in a second pair of
        // brackets. There *.jpg also gets its upper-case form, and *.* becomes *, which also
        // matches names without a dot. The list the user sees, compared below, leaves that second
        // pair out.
        QCOMPARE(seen.nameFilters,
                 QStringList({"JPEG Files (*.jpg) (*.jpg *.JPG)", "All Files (*.*) (*)"}));
        QCOMPARE(seen.shownFilters, QStringList({"JPEG Files (*.jpg)", "All Files (*.*)"}));
        QCOMPARE(seen.defaultSuffix, QStringLiteral("jpg"));
        QCOMPARE(Shown(result), Path("b.jpg"));
        QVERIFY(presenter_.requests.empty());
    }

    void cancelReturnsNothingAndShowsNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("open") << 1;
        QTest::newRow("save") << 2;
        QTest::newRow("open several") << 3;
        QTest::newRow("choose folder") << 4;
    }

    // The path names an existing file, so a cancelled dialog that handed its argument back would
    // be noticed.
    void cancelReturnsNothingAndShowsNothing() {
        QFETCH(int, kind);
        bool opened = false;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            opened = true;
            dialog->reject();
        });
        QCOMPARE(Shown(ShowDialog(Arguments(kind, Path("a.jpg")))), kNull);
        QVERIFY(opened);
        QVERIFY(presenter_.requests.empty());
    }

    void saveProposesTheFilePartAndAddsTheExtension() {
        SeenDialog seen;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen.Record(dialog);
            // No extension is typed: the default "jpg" turns "holiday" into "holiday.jpg". No such
            // file exists, so no question about replacing it comes up.
            TypeFileName(dialog, QStringLiteral("holiday"));
            Accept(dialog);
        });
        const auto result = ShowDialog(Arguments(2, Path("old.jpg"), "Save Picture"));

        QCOMPARE(seen.title, QStringLiteral("Save Picture"));
        QCOMPARE(seen.folder, folder_.path());
        QCOMPARE(seen.fileName, QStringLiteral("old.jpg"));
        QCOMPARE(seen.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(Shown(result), Path("holiday.jpg"));
    }

    void saveAsksBeforeReplacingAFile() {
        QString question;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            // The inner wait has to be registered before Accept, because accepting an existing
            // name opens the question and blocks there until a button is clicked.
            WhenOpens<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            });
            Accept(dialog);  // the proposed a.jpg exists
        });
        const auto result = ShowDialog(Arguments(2, Path("a.jpg")));

        QVERIFY2(question.contains(QStringLiteral("a.jpg")), qPrintable(question));
        QCOMPARE(Shown(result), Path("a.jpg"));
    }

    // One file comes back as its full path. Two or more come back as the folder followed by the
    // names, with bars between them, in the order typed and not sorted.
    void openSeveralJoinsTheSelection_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one file") << "b.jpg" << Path("b.jpg");
        QTest::newRow("two files") << "\"a.jpg\" \"b.jpg\"" << folder_.path() + "|a.jpg|b.jpg";
        QTest::newRow("three files")
            << "\"b.jpg\" \"c d.jpg\" \"a.jpg\"" << folder_.path() + "|b.jpg|c d.jpg|a.jpg";
    }

    void openSeveralJoinsTheSelection() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        SeenDialog seen;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen.Record(dialog);
            TypeFileName(dialog, typed);
            Accept(dialog);
        });
        const auto result = ShowDialog(Arguments(3, folder_.path() + "/"));

        QCOMPARE(seen.fileMode, QFileDialog::ExistingFiles);
        QCOMPARE(seen.folder, folder_.path());  // a trailing separator names the folder
        QCOMPARE(Shown(result), expected);
        QVERIFY(presenter_.requests.empty());
    }

    void selectionTooLongForThePathBuffer() {
        // 40 names of 250 bytes: the joined selection exceeds 9359 bytes.
        QTemporaryDir crowded;
        // Each name is 2 + 244 + 4 = 250 characters. With a bar before each, 40 names take 40 x
        // 251 = 10040 bytes even without the folder, which is over the limit of 9359.
        QString typed;
        for (int i = 0; i < 40; ++i) {
            const QString name = QString::number(i).rightJustified(2, '0') + QString(244, 'n') +
                                 QStringLiteral(".jpg");
            CreateFile(crowded.filePath(name));
            typed += '"' + name + "\" ";
        }
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            TypeFileName(dialog, typed);
            Accept(dialog);
        });
        // The dialog itself accepts the selection; the call then returns nothing and reports the
        // reason in one message box.
        QCOMPARE(Shown(ShowDialog(Arguments(3, crowded.path() + "/"))), kNull);
        QCOMPARE(Messages(), QStringList({"Too many images selected. Either select fewer images "
                                          "or browse to another directory."}));
    }

    void chooseFolderReturnsTheFolder() {
        SeenDialog seen;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen.Record(dialog);
            // Nothing is selected first, so the result is the folder the dialog opened in, without
            // the trailing separator of the argument.
            Accept(dialog);  // the folder it shows
        });
        const auto result = ShowDialog(Arguments(4, Path("photos/2024/"), "Choose Folder"));

        QCOMPARE(seen.title, QStringLiteral("Choose Folder"));
        QCOMPARE(seen.fileMode, QFileDialog::Directory);
        QCOMPARE(seen.acceptLabel, QStringLiteral("OK"));
        QCOMPARE(seen.folder, Path("photos/2024"));
        QCOMPARE(Shown(result), Path("photos/2024"));
    }

    // The root is the one folder whose separator must stay, as removing it would leave an empty
    // path.
    void chooseFolderInTheRoot() {
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(QStringLiteral("/"));
            Accept(dialog);
        });
        QCOMPARE(Shown(ShowDialog(Arguments(4, Path("a.jpg")))), QStringLiteral("/"));
    }

    // In none of these rows does the path give a folder to start in, yet the file part, where
    // there is one, is still proposed.
    void pathsWithoutAUsableFolderStartInTheDefaultFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("file in the root") << "/a.jpg"
                                          << "a.jpg";
        QTest::newRow("no separator") << "old.jpg"
                                      << "old.jpg";
        QTest::newRow("empty") << ""
                               << "";
    }

    void pathsWithoutAUsableFolderStartInTheDefaultFolder() {
        QFETCH(QString, path);
        QFETCH(QString, proposed);
        // Qt's default folder is the one its dialogs visited last: make that a known one.
        WhenOpens<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        // Cancelling is enough to make photos the last visited folder, which the second dialog
        // must then start in.
        ShowDialog(Arguments(1, Path("photos/")));

        SeenDialog seen;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen.Record(dialog);
            dialog->reject();
        });
        // Uses the save kind because the open kind does not propose the file part, so the name
        // could not be checked there.
        ShowDialog(Arguments(2, path));
        QCOMPARE(seen.folder, Path("photos"));
        QCOMPARE(seen.fileName, proposed);
    }

    void ownerWindowThePlatformCannotWrapIsIgnored() {
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(Path("a.jpg"));
            Accept(dialog);
        });
        DialogArguments arguments = Arguments(1, Path(""));
        // An arbitrary number that belongs to no window of this test; the dialog must still open
        // and return its file.
        arguments.owner = 0x2a00007;
        QCOMPARE(Shown(ShowDialog(arguments)), Path("a.jpg"));
    }

    // Needs a platform that wraps other windows: run on X11 (xvfb-run, QT_QPA_PLATFORM=xcb).
    void ownerWindowBecomesTransientParent() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the xcb platform");
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Quoxel"));
        owner.show();
        // Asking for the id makes Qt create the native window, so there is a real X11 window to
        // refer to.
        const WId ownerId = owner.winId();
        WId transientParent = 0;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            // Without a transient parent the id stays 0 and the comparison at the end fails.
            if (QWindow* parent = dialog->windowHandle()->transientParent())
                transientParent = parent->winId();
            dialog->reject();
        });
        DialogArguments arguments = Arguments(1, Path(""));
        // WId can be wider than the 32-bit owner field, but X11 window ids fit in 32 bits.
        arguments.owner = static_cast<std::uint32_t>(ownerId);
        ShowDialog(arguments);
        QCOMPARE(transientParent, ownerId);
    }

    void emptyFilterAndTitleKeepQtDefaults() {
        SeenDialog seen;
        WhenOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen.Record(dialog);
            dialog->reject();
        });
        // Passes an empty title in place of the helper's default "Pick"; the filter is emptied
        // next.
        DialogArguments arguments = Arguments(1, Path(""), "");
        arguments.filter.clear();
        ShowDialog(arguments);
        QVERIFY(!seen.title.isEmpty());
        QCOMPARE(seen.nameFilters.size(), 1);  // Qt's "All Files (*)"
    }

    // Only the low 16 bits select the kind: 0x30005 counts as 5 and gives the same name. The other
    // numbers give an empty string, which is a result and not kNull.
    void kindsWithoutDialogReturnAtOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5") << 5 << "tmpfile";
        QTest::newRow("5 with high bits") << 0x30005 << "tmpfile";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("6") << 6 << "";
        QTest::newRow("-1") << -1 << "";
    }

    // No answer is registered, because a dialog opened here would block the call.
    void kindsWithoutDialogReturnAtOnce() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(Shown(ShowDialog(Arguments(kind, Path("a.jpg")))), expected);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(presenter_.requests.empty());
    }

    void overLongArgumentsAreRefused() {
        // A path of exactly the buffer size is one byte too long, as the last byte of the buffer
        // is not available for text. This is the one refusal here that shows a message.
        DialogArguments path = Arguments(1, QString(brozel::kPathBufferSize, 'p'));
        QCOMPARE(Shown(ShowDialog(path)), kNull);
        QCOMPARE(Messages(), QStringList({"Invalid filename passed to FileOpen or FileSave"}));
        // Cleared so that the check at the end covers the three silent refusals alone.
        presenter_.requests.clear();

        // Kind 5 would otherwise return "tmpfile" without a dialog, so kNull shows that the
        // lengths are checked even for kinds that open nothing.
        DialogArguments title = Arguments(5, Path("a.jpg"), std::string(80, 't'));
        QCOMPARE(Shown(ShowDialog(title)), kNull);
        DialogArguments filter = Arguments(5, Path("a.jpg"));
        filter.filter = std::string(500, '|');
        QCOMPARE(Shown(ShowDialog(filter)), kNull);
        DialogArguments extension = Arguments(5, Path("a.jpg"));
        extension.defaultExtension = std::string(12, 'e');
        QCOMPARE(Shown(ShowDialog(extension)), kNull);
        QVERIFY(presenter_.requests.empty());
    }

    void callFromAnotherThreadFailsWithoutDialog() {
        // Starts with a value, so kNull can only come from the call itself. The join makes the
        // result readable here without a race.
        std::optional<std::string> result = "unset";
        std::thread caller([&] { result = ShowDialog(Arguments(1, Path("a.jpg"))); });
        caller.join();
        QCOMPARE(Shown(result), kNull);
        QVERIFY(presenter_.requests.empty());  // printed instead: no widgets off their thread
    }
};

// Creates the QApplication that the dialogs and timers need, then runs the test object.
QTEST_MAIN(BrozelDialogTest)
#include "brozel_dialog_test.moc"
