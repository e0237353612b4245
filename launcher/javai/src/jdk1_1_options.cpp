/*
 * Fills a 1.1 start-up record with defaults and turns such a record into a list of option strings.
 * Add collects each text and its hook pointer at the same index of two vectors. Once the last
 * option is in, the constructor builds the array that points into those texts.
 */
#include "javai/jdk1_1_options.h"

#include <algorithm>
#include <cstdlib>

namespace javai {
namespace {

const char* DefaultClassPath() {
    // Static because records keep the bare pointer after the call. CLASSPATH is read on the first
    // call only; later changes to it do not alter the defaults.
    static const std::string classPath = [] {
        const char* fromEnvironment = std::getenv("CLASSPATH");
        return std::string(fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                                  : ".");
    }();
    return classPath.c_str();
}

template <typename Function>
void* HookAddress(Function function) {
    return reinterpret_cast<void*>(function);
}

}  // namespace

void FillJdk1_1Defaults(JDK1_1InitArgs& args) {
    // Saved because the reset on the next line clears the whole record, including whatever the
    // caller had set.
    const jint version = args.version;
    args = JDK1_1InitArgs{};
    args.version = version;
    args.verifyMode = 1;
    args.enableClassGC = 1;
    // The record's field is not const-qualified; nobody writes through it.
    args.classpath = const_cast<char*>(DefaultClassPath());
}

ModernVmOptions::ModernVmOptions(const JDK1_1InitArgs& args) {
    if (args.properties != nullptr)
        for (char** property = args.properties; *property != nullptr; ++property)
            Add(std::string("-D") + *property);
    // Sizes of 131072 and 0 give -Xss131072; if neither is positive, no option is added.
    const jint stackSize = std::max(args.nativeStackSize, args.javaStackSize);
    if (stackSize > 0) Add("-Xss" + std::to_string(stackSize));
    if (args.minHeapSize > 0) Add("-Xms" + std::to_string(args.minHeapSize));
    if (args.maxHeapSize > 0) Add("-Xmx" + std::to_string(args.maxHeapSize));
    // Mode 1, the default, adds nothing and so keeps the virtual machine's own setting.
    if (args.verifyMode == 0) {
        Add("-XX:-BytecodeVerificationRemote");
        Add("-XX:-BytecodeVerificationLocal");
    } else if (args.verifyMode >= 2) {
        Add("-XX:+BytecodeVerificationLocal");
    }
    if (args.enableClassGC == 0) Add("-Xnoclassgc");
    if (args.enableVerboseGC != 0) Add("-verbose:gc");
    if (args.vfprintf != nullptr) Add("vfprintf", HookAddress(args.vfprintf));
    if (args.exit != nullptr) Add("exit", HookAddress(args.exit));
    if (args.abort != nullptr) Add("abort", HookAddress(args.abort));
    // Last, so that the record's class path wins over a java.class.path among the properties.
    if (args.classpath != nullptr) Add(std::string("-Djava.class.path=") + args.classpath);

    // The pointers are taken only now: another Add could reallocate m_texts and move short
    // strings, leaving them dangling.
    m_options.reserve(m_texts.size());
    for (size_t i = 0; i < m_texts.size(); ++i)
        m_options.push_back(JavaVMOption{m_texts[i].data(), m_extraInfo[i]});
    m_initArgs.version = JNI_VERSION_1_8;
    m_initArgs.nOptions = static_cast<jint>(m_options.size());
    m_initArgs.options = m_options.data();
    // An option that libjvm does not know makes creation fail instead of being skipped.
    m_initArgs.ignoreUnrecognized = JNI_FALSE;
}

void ModernVmOptions::Add(std::string text, void* extraInfo) {
    m_texts.push_back(std::move(text));
    m_extraInfo.push_back(extraInfo);
}

}  // namespace javai
