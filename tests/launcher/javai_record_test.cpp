// libjavai: the JDK 1.1 record's defaults and its translation into current start-up options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "javai/jdk1_1_init_args.h"
#include "jdk1_1_options.h"

namespace launcher_test {
namespace {

using ::testing::ElementsAre;

// Checks the JNI entry points that take a JDK 1.1 record and the conversion of such a record into
// a list of option strings. The option tests prepare a record, change members and compare the
// whole list in order, so a surplus, absent or misplaced option fails them. OptionTexts does the
// conversion for them and checks the version and the handling of unknown options along the way.
TEST(JavaiDefaults, FillTheRecordWithANonNullClassPath) {
    JDK1_1InitArgs args{};
    args.version = JNI_VERSION_1_1;
    args.maxHeapSize = 12345;  // overwritten by the defaults

    ASSERT_EQ(JNI_GetDefaultJavaVMInitArgs(&args), JNI_OK);

    EXPECT_EQ(args.version, JNI_VERSION_1_1);
    ASSERT_NE(args.classpath, nullptr);
    const char* environment = std::getenv("CLASSPATH");
    // An empty CLASSPATH counts like an unset one, and both give the current folder.
    EXPECT_STREQ(args.classpath, environment != nullptr && *environment != '\0' ? environment : ".");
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
    // Without a record there is no version to reject, so the result is the general error.
    EXPECT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), nullptr), JNI_ERR);
}

// These two serve as recognisable addresses for the hook members; the tests compare the pointers
// and do not call them.
jint JNICALL QuietPrintf(FILE*, const char*, va_list) { return 0; }
void JNICALL NoExit(jint) {}

std::vector<std::string> OptionTexts(const JDK1_1InitArgs& args) {
    javai::ModernVmOptions options(args);
    const JavaVMInitArgs& initArgs = options.InitArgs();
    EXPECT_GE(initArgs.version, JNI_VERSION_1_8);
    // With JNI_FALSE a virtual machine refuses to start on an option it does not recognise.
    EXPECT_EQ(initArgs.ignoreUnrecognized, JNI_FALSE);
    std::vector<std::string> texts;
    // The texts are copied into strings because options is local and ends with this function.
    for (jint i = 0; i < initArgs.nOptions; ++i) texts.emplace_back(initArgs.options[i].optionString);
    return texts;
}

TEST(JavaiOptions, DefaultsGiveOnlyTheClassPath) {
    JDK1_1InitArgs args{};
    args.version = JNI_VERSION_1_1;
    javai::FillJdk1_1Defaults(args);
    EXPECT_THAT(OptionTexts(args), ElementsAre(std::string("-Djava.class.path=") + args.classpath));
}

TEST(JavaiOptions, EveryMeaningfulMemberBecomesAnOptionAndTheClassPathComesLast) {
    char property1[] = "java.class.path=/ignored";
    char property2[] = "kelvane.answer=42";
    char* properties[] = {property1, property2, nullptr};
    char classPath[] = "/rt/bin/../Quoxel/Quoxel.jar:/rt/lib/rt.jar";
    JDK1_1InitArgs args{};
    args.version = JNI_VERSION_1_1;
    javai::FillJdk1_1Defaults(args);
    args.properties = properties;
    // This value becomes -Xss1048576; the 524288 of javaStackSize does not show up in the list.
    args.nativeStackSize = 1 << 20;
    args.javaStackSize = 1 << 19;
    args.minHeapSize = 8 << 20;
    args.maxHeapSize = 64 << 20;
    // Mode 2 adds local verification, mode 0 turns both verifiers off, and the default 1 yields no
    // option.
    args.verifyMode = 2;
    args.enableClassGC = 0;
    args.enableVerboseGC = 1;
    args.checkSource = 1;     // no meaning any more
    args.disableAsyncGC = 1;  // no meaning any more
    args.vfprintf = &QuietPrintf;
    args.exit = &NoExit;
    args.classpath = classPath;

    // A second conversion is kept alive here, since the extraInfo pointers are not part of what
    // OptionTexts returns.
    javai::ModernVmOptions options(args);
    EXPECT_THAT(OptionTexts(args),
                ElementsAre("-Djava.class.path=/ignored", "-Dkelvane.answer=42", "-Xss1048576",
                            "-Xms8388608", "-Xmx67108864", "-XX:+BytecodeVerificationLocal",
                            "-Xnoclassgc", "-verbose:gc", "vfprintf", "exit",
                            "-Djava.class.path=/rt/bin/../Quoxel/Quoxel.jar:/rt/lib/rt.jar"));
    const JavaVMInitArgs& initArgs = options.InitArgs();
    // Two properties, three sizes, the verifier, class GC and verbose GC take indices 0 to 7, so
    // the hooks are at 8 and 9.
    EXPECT_EQ(initArgs.options[8].extraInfo, reinterpret_cast<void*>(&QuietPrintf));
    EXPECT_EQ(initArgs.options[9].extraInfo, reinterpret_cast<void*>(&NoExit));
}

TEST(JavaiOptions, NoVerificationTurnsBothVerifiersOff) {
    // The defaults are not filled in, so classpath stays null and no class-path option is
    // expected.
    JDK1_1InitArgs args{};
    args.version = JNI_VERSION_1_1;
    args.verifyMode = 0;
    // Zero, left by the initialisation, would add -Xnoclassgc.
    args.enableClassGC = 1;
    EXPECT_THAT(OptionTexts(args),
                ElementsAre("-XX:-BytecodeVerificationRemote", "-XX:-BytecodeVerificationLocal"));
}

}  // namespace
}  // namespace launcher_test
