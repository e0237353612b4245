// libjavai: the JDK 1.1 record's defaults and its translation into current start-up options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "javai/jdk1_1_init_args.h"
#include "javai/jdk1_1_options.h"

namespace launcher_test {
namespace {

using ::testing::ElementsAre;

TEST(JavaiDefaults, FillTheRecordWithANonNullClassPath) {
    JDK1_1InitArgs args{};
    args.version = JNI_VERSION_1_1;
    args.maxHeapSize = 12345;  // overwritten by the defaults

    ASSERT_EQ(JNI_GetDefaultJavaVMInitArgs(&args), JNI_OK);

    EXPECT_EQ(args.version, JNI_VERSION_1_1);
    ASSERT_NE(args.classpath, nullptr);
    const char* environment = std::getenv("CLASSPATH");
    EXPECT_STREQ(args.classpath,
                 environment != nullptr && *environment != '\0' ? environment : ".");
    EXPECT_EQ(args.maxHeapSize, 0);
    EXPECT_EQ(args.verifyMode, 1);
    EXPECT_EQ(args.enableClassGC, 1);
    EXPECT_EQ(args.properties, nullptr);
    EXPECT_EQ(args.vfprintf, nullptr);
}

TEST(JavaiDefaults, RejectVersionsItDoesNotKnow) {
    JDK1_1InitArgs args{};
    args.version = 0x00010000;
    EXPECT_EQ(JNI_GetDefaultJavaVMInitArgs(&args), JNI_EVERSION);
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    EXPECT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_EVERSION);
    EXPECT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), nullptr), JNI_ERR);
}

jint JNICALL QuietPrintf(FILE*, const char*, va_list) { return 0; }
void JNICALL NoExit(jint) {}
void JNICALL NoAbort() {}

// The translated options as the virtual machine receives them.
std::vector<JavaVMOption> Options(javai::ModernVmOptions& translated) {
    const JavaVMInitArgs& initArgs = translated.InitArgs();
    // A current interface that refuses options it does not know, so none is silently lost.
    EXPECT_GE(initArgs.version, JNI_VERSION_1_8);
    EXPECT_EQ(initArgs.ignoreUnrecognized, JNI_FALSE);
    return std::vector<JavaVMOption>(initArgs.options, initArgs.options + initArgs.nOptions);
}

// A record with every member set, a class path among the properties included.
struct FullRecord {
    char property1[32] = "java.class.path=/ignored";
    char property2[32] = "kelvane.answer=42";
    char* properties[3] = {property1, property2, nullptr};
    char classPath[64] = "/rt/bin/../Quoxel/Quoxel.jar:/rt/lib/rt.jar";
    JDK1_1InitArgs args{};

    FullRecord() {
        args.version = JNI_VERSION_1_1;
        javai::FillJdk1_1Defaults(args);
        args.properties = properties;
        args.nativeStackSize = 1 << 20;
        args.javaStackSize = 1 << 19;
        args.minHeapSize = 8 << 20;
        args.maxHeapSize = 64 << 20;
        args.verifyMode = 2;
        args.enableClassGC = 0;
        args.enableVerboseGC = 1;
        args.checkSource = 1;
        args.disableAsyncGC = 1;
        args.vfprintf = &QuietPrintf;
        args.exit = &NoExit;
        args.abort = &NoAbort;
        args.classpath = classPath;
    }
};

// What the launchers pass: the defaults with their class path, and nothing the virtual machine
// could refuse.
TEST(JavaiOptions, DefaultsGiveOnlyTheClassPath) {
    JDK1_1InitArgs args{};
    args.version = JNI_VERSION_1_1;
    javai::FillJdk1_1Defaults(args);
    javai::ModernVmOptions translated(args);
    const std::vector<JavaVMOption> options = Options(translated);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].optionString, std::string("-Djava.class.path=") + args.classpath);
}

// Later options win, so the record's class path comes after everything, properties included.
TEST(JavaiOptions, TheRecordsClassPathComesLast) {
    FullRecord record;
    javai::ModernVmOptions translated(record.args);
    const std::vector<JavaVMOption> options = Options(translated);
    ASSERT_FALSE(options.empty());
    EXPECT_STREQ(options.back().optionString,
                 "-Djava.class.path=/rt/bin/../Quoxel/Quoxel.jar:/rt/lib/rt.jar");
}

// Each hook reaches the virtual machine under its JNI option name, with the record's function.
TEST(JavaiOptions, HooksArePassedWithTheirFunctions) {
    FullRecord record;
    javai::ModernVmOptions translated(record.args);
    const std::vector<JavaVMOption> options = Options(translated);
    const std::pair<const char*, void*> hooks[] = {
        {"vfprintf", reinterpret_cast<void*>(&QuietPrintf)},
        {"exit", reinterpret_cast<void*>(&NoExit)},
        {"abort", reinterpret_cast<void*>(&NoAbort)},
    };
    for (const auto& [name, function] : hooks) {
        std::vector<void*> passed;
        for (const JavaVMOption& option : options)
            if (std::string(option.optionString) == name) passed.push_back(option.extraInfo);
        EXPECT_THAT(passed, ElementsAre(function)) << name;
    }

    JDK1_1InitArgs withoutHooks = record.args;
    withoutHooks.vfprintf = nullptr;
    withoutHooks.exit = nullptr;
    withoutHooks.abort = nullptr;
    javai::ModernVmOptions translatedWithout(withoutHooks);
    for (const JavaVMOption& option : Options(translatedWithout)) {
        EXPECT_EQ(option.extraInfo, nullptr) << option.optionString;
        for (const auto& [name, function] : hooks) EXPECT_STRNE(option.optionString, name);
    }
}

}  // namespace
}  // namespace launcher_test
