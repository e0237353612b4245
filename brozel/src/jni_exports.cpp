// The two native methods of the Java class Brozel:
//   static native String showDialog(int owner, int kind, String path, String filter,
//                                   String title, String defaultExtension);
//   static native int getHWND(String title);
// (instance methods work as well: the class or object argument is not used). These are the only
// symbols the library exports.
#include <jni.h>

#include <QString>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "brozel/dialog_errors.h"
#include "brozel/interface_limits.h"
#include "brozel/show_dialog.h"
#include "brozel/window_lookup.h"
#include "platform/qt_message_box.h"

namespace {

// The string's characters as UTF-8, up to a NUL character if it holds one; nothing for a null
// reference or when the JVM cannot hand the characters out (it has then thrown OutOfMemoryError).
std::optional<std::string> ReadJavaString(JNIEnv* env, jstring text) {
    if (text == nullptr) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    const jchar* characters = env->GetStringChars(text, nullptr);
    if (characters == nullptr) return std::nullopt;
    const QString copy(reinterpret_cast<const QChar*>(characters), length);
    env->ReleaseStringChars(text, characters);
    std::string utf8 = copy.toStdString();
    utf8.resize(std::char_traits<char>::length(utf8.c_str()));  // C strings end at a NUL
    return utf8;
}

jstring MakeJavaString(JNIEnv* env, const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return env->NewString(reinterpret_cast<const jchar*>(text.utf16()),
                          static_cast<jsize>(text.size()));
}

// Message boxes of this library are Qt message boxes (or printed lines, see message_box.h).
void InstallMessageBoxesOnce() {
    static const bool installed = (platform::InstallQtMessageBoxes(), true);
    (void)installed;
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_Brozel_showDialog(JNIEnv* env, jobject, jint owner,
                                                            jint kind, jstring path, jstring filter,
                                                            jstring title,
                                                            jstring defaultExtension) {
    // No exception may leave into the JVM.
    try {
        InstallMessageBoxesOnce();
        brozel::DialogArguments arguments;
        arguments.owner = static_cast<std::uint32_t>(owner);
        arguments.kind = kind;
        // In the order of the call; after a failure the JVM may have an exception pending, so no
        // further string is touched.
        const std::pair<jstring, std::string*> strings[] = {
            {path, &arguments.path},
            {filter, &arguments.filter},
            {title, &arguments.title},
            {defaultExtension, &arguments.defaultExtension},
        };
        for (const auto& [javaString, text] : strings) {
            std::optional<std::string> read = ReadJavaString(env, javaString);
            if (!read) return nullptr;
            *text = std::move(*read);
        }
        const std::optional<std::string> result = brozel::ShowDialog(arguments);
        return result ? MakeJavaString(env, *result) : nullptr;
    } catch (const std::bad_alloc&) {
        brozel::ShowFailureMessage(static_cast<std::uint32_t>(owner),
                                   brozel::kAllocationFailedText);
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

extern "C" JNIEXPORT jint JNICALL Java_Brozel_getHWND(JNIEnv* env, jobject, jstring title) {
    try {
        const std::optional<std::string> titleText = ReadJavaString(env, title);
        if (!titleText) return 0;
        return static_cast<jint>(brozel::FindTopLevelWindow(*titleText));
    } catch (...) {
        return 0;
    }
}
