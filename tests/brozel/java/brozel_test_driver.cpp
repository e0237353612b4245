// Test helper loaded into the JVM beside libBrozel.so: answers the file dialog that the library
// shows, from inside the dialog's own event loop, so a Java test can drive it.
#include <jni.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <optional>

namespace {

bool g_answerPending = false;
std::optional<QString> g_typed;  // nothing: cancel

void AnswerOpenDialog() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!g_answerPending || dialog == nullptr || !dialog->isVisible()) return;
    g_answerPending = false;
    if (!g_typed) {
        dialog->reject();
        return;
    }
    if (!g_typed->isEmpty())
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(*g_typed);
    static_cast<QDialog*>(dialog)->accept();  // protected in QFileDialog
}

// Runs on the thread that owns the application, inside the dialogs' event loops.
void StartAnswering() {
    auto* timer = new QTimer(QCoreApplication::instance());  // owned by the application
    QObject::connect(timer, &QTimer::timeout, &AnswerOpenDialog);
    timer->start(20);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_BrozelTestDriver_answerNextDialog(JNIEnv* env, jclass,
                                                                         jstring typed) {
    static bool started = false;
    if (typed == nullptr) {
        g_typed.reset();
    } else {
        const jchar* characters = env->GetStringChars(typed, nullptr);
        g_typed = QString(reinterpret_cast<const QChar*>(characters), env->GetStringLength(typed));
        env->ReleaseStringChars(typed, characters);
    }
    g_answerPending = true;
    if (started) return;
    started = true;
    // libBrozel.so creates the application on its first dialog; start answering as soon as it
    // exists.
    if (QCoreApplication::instance() != nullptr)
        StartAnswering();
    else
        qAddPreRoutine(&StartAnswering);
}
