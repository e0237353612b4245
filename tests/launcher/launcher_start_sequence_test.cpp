// The start sequence over stand-in invocation entry points and a stand-in JNIEnv: which boxes
// each outcome shows, what start receives, and when the virtual machine is handed back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>

#include "javai/jdk1_1_init_args.h"
#include "launcher/java_environment.h"
#include "launcher/start_java_application.h"
#include "platform/executable_path.h"
#include "recording_message_boxes.h"

namespace launcher_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the stand-in virtual machine does, and what it saw.
struct FakeVm {
    // Behaviour
    bool nullDefaultClassPath = false;
    // A negative value makes Create return it before it writes either output pointer; JNI_OK lets
    // it hand out g_javaVm and g_env.
    jint createResult = JNI_OK;
    bool classFound = true;
    bool startFound = true;
    bool stringCreated = true;
    bool startThrows = false;
    // Observations
    jint versionAskedFor = 0;
    // Copied as text inside Create, so the later comparison does not depend on how long the
    // launcher keeps its record.
    std::string classPathAtCreation;
    std::string classLookedUp;
    // Method name and signature joined without a separator: "start" and "()V" give "start()V".
    // CallStaticVoidMethodV reads this to know which arguments were passed.
    std::string signatureLookedUp;
    int startCalls = 0;
    // Stays -1 unless the start that takes an integer and a string is called.
    jint startInteger = -1;
    std::string startString;
    int describes = 0;
    int destroys = 0;
};
// Global because JNI entry points are plain function pointers with no room for a context argument.
// Each run must begin with a fresh FakeVm, or flags and counts carry over.
FakeVm g_vm;

// These objects serve only as distinct addresses to hand out and compare; their contents are not
// read.
_jclass g_class;
_jstring g_string;
_jthrowable g_exception;
int g_methodTag;
// jmethodID points to a type that jni.h leaves incomplete, so no object of it can be defined; the
// address of an int stands for the method instead.
jmethodID MethodId() { return reinterpret_cast<jmethodID>(&g_methodTag); }

jint JNICALL GetDefaults(void* args) {
    auto* initArgs = static_cast<JDK1_1InitArgs*>(args);
    g_vm.versionAskedFor = initArgs->version;
    // Static and writable, because the record holds a plain char pointer that must stay valid
    // after this function returns.
    static char defaultClassPath[] = ".";
    // The null case still returns JNI_OK, so the launcher has to look at the pointer as well as
    // the result to notice it.
    initArgs->classpath = g_vm.nullDefaultClassPath ? nullptr : defaultClassPath;
    return JNI_OK;
}

jclass JNICALL FindClass(JNIEnv*, const char* name) {
    g_vm.classLookedUp = name;
    return g_vm.classFound ? &g_class : nullptr;
}
jmethodID JNICALL GetStaticMethodID(JNIEnv*, jclass, const char* name, const char* signature) {
    g_vm.signatureLookedUp = std::string(name) + signature;
    return g_vm.startFound ? MethodId() : nullptr;
}
jstring JNICALL NewStringUTF(JNIEnv*, const char* text) {
    g_vm.startString = text;
    return g_vm.stringCreated ? &g_string : nullptr;
}
// The variadic CallStaticVoidMethod of the C++ JNIEnv forwards to this va_list entry, so filling
// this one slot catches such calls.
void JNICALL CallStaticVoidMethodV(JNIEnv*, jclass, jmethodID, va_list arguments) {
    ++g_vm.startCalls;
    // Arguments may be read only for this signature: after "start()V" the list holds none, and
    // va_arg would be undefined.
    if (g_vm.signatureLookedUp == "start(ILjava/lang/String;)V") {
        g_vm.startInteger = va_arg(arguments, jint);
        EXPECT_EQ(va_arg(arguments, jstring), &g_string);
    }
}
// Depends on the flag alone, not on whether start has run, so an exception is reported as soon as
// it is asked for.
jthrowable JNICALL ExceptionOccurred(JNIEnv*) { return g_vm.startThrows ? &g_exception : nullptr; }
void JNICALL ExceptionDescribe(JNIEnv*) { ++g_vm.describes; }
jint JNICALL DestroyJavaVM(JavaVM*) {
    ++g_vm.destroys;
    return JNI_OK;
}

JNINativeInterface_ MakeEnvFunctions() {
    JNINativeInterface_ functions{};
    functions.FindClass = &FindClass;
    functions.GetStaticMethodID = &GetStaticMethodID;
    functions.NewStringUTF = &NewStringUTF;
    functions.CallStaticVoidMethodV = &CallStaticVoidMethodV;
    functions.ExceptionOccurred = &ExceptionOccurred;
    functions.ExceptionDescribe = &ExceptionDescribe;
    return functions;
}
JNIInvokeInterface_ MakeVmFunctions() {
    JNIInvokeInterface_ functions{};
    functions.DestroyJavaVM = &DestroyJavaVM;
    return functions;
}
const JNINativeInterface_ g_envFunctions = MakeEnvFunctions();
const JNIInvokeInterface_ g_vmFunctions = MakeVmFunctions();
// A JNIEnv or JavaVM is just a pointer to its function table, so the tables must live as long as
// these objects.
JNIEnv g_env{&g_envFunctions};
JavaVM g_javaVm{&g_vmFunctions};

jint JNICALL Create(JavaVM** vm, void** env, void* args) {
    // Needs a non-null class path, as a std::string cannot be assigned from null; the
    // NullClassPath cases expect the launcher to stop before this call.
    g_vm.classPathAtCreation = static_cast<JDK1_1InitArgs*>(args)->classpath;
    if (g_vm.createResult < 0) return g_vm.createResult;
    *vm = &g_javaVm;
    *env = &g_env;
    return JNI_OK;
}

struct SequenceCase {
    const char* name;
    bool zendrel;
    void (*arrange)(FakeVm&);
    const char* expectedMessage;  // "caption: text", nullptr for none
    int expectedStartCalls;
    // Equal to expectedStartCalls in every row: the virtual machine is destroyed once after start
    // was called, even if start threw, and otherwise not at all.
    int expectedDestroys;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class StartSequenceTest : public ::testing::TestWithParam<SequenceCase> {
protected:
    void SetUp() override { g_vm = FakeVm{}; }
    // Keeps a CLASSPATH value set during one case from reaching the next one through the process
    // environment.
    void TearDown() override { ::unsetenv("CLASSPATH"); }
};

TEST_P(StartSequenceTest, ShowsOneBoxPerFailureAndDestroysOnlyAfterStart) {
    const SequenceCase& c = GetParam();
    c.arrange(g_vm);
    const launcher::LauncherProfile& profile =
        c.zendrel ? launcher::ZendrelProfile() : launcher::QuoxelProfile();

    // Must exist before the start sequence runs, since its constructor installs the presenter that
    // catches the boxes.
    RecordingMessageBoxes boxes;
    launcher::StartJavaApplication(profile, launcher::JavaVmEntryPoints{&GetDefaults, &Create});

    if (c.expectedMessage == nullptr)
        EXPECT_THAT(boxes.shown, IsEmpty());
    else
        EXPECT_THAT(boxes.shown, ElementsAre(c.expectedMessage));
    EXPECT_TRUE(boxes.allWarningsWithOk);
    EXPECT_EQ(g_vm.versionAskedFor, JNI_VERSION_1_1);
    EXPECT_EQ(g_vm.startCalls, c.expectedStartCalls);
    EXPECT_EQ(g_vm.destroys, c.expectedDestroys);
    // ExceptionDescribe is expected once, and only where start was reached and threw.
    EXPECT_EQ(g_vm.describes, g_vm.startThrows && c.expectedStartCalls == 1 ? 1 : 0);
}

// Each arranger changes at most one default of FakeVm, so a case has a single cause of failure.
void Nothing(FakeVm&) {}
void NullClassPath(FakeVm& vm) { vm.nullDefaultClassPath = true; }
void CreateFails(FakeVm& vm) { vm.createResult = JNI_ENOMEM; }
void NoClass(FakeVm& vm) { vm.classFound = false; }
void NoStart(FakeVm& vm) { vm.startFound = false; }
void NoString(FakeVm& vm) { vm.stringCreated = false; }
void Throws(FakeVm& vm) { vm.startThrows = true; }

// Captions and texts are matched exactly, including the "3DZendrel" caption of ZendrelCreateFails.
// Only Zendrel has a NoString case, because Quoxel's "start()V" takes no string.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StartSequenceTest,
    ::testing::Values(
        SequenceCase{"QuoxelRuns", false, &Nothing, nullptr, 1, 1},
        SequenceCase{"QuoxelNullClassPath", false, &NullClassPath,
                     "3D Quoxel: Can't initialize the Java Virtual Machine", 0, 0},
        SequenceCase{"QuoxelCreateFails", false, &CreateFails,
                     "3D Quoxel: Can't create the Java Virtual Machine", 0, 0},
        SequenceCase{"QuoxelNoClass", false, &NoClass, "3D Quoxel: Can't find Quoxel class", 0, 0},
        SequenceCase{"QuoxelNoStart", false, &NoStart, "3D Quoxel: Can't find Quoxel.start", 0, 0},
        SequenceCase{"QuoxelThrows", false, &Throws,
                     "3D Quoxel Exception!: Please reinstall 3D Quoxel", 1, 1},
        SequenceCase{"ZendrelRuns", true, &Nothing, nullptr, 1, 1},
        SequenceCase{"ZendrelNullClassPath", true, &NullClassPath,
                     "Zendrel: Can't initialize the Java Virtual Machine", 0, 0},
        SequenceCase{"ZendrelCreateFails", true, &CreateFails,
                     "3DZendrel: Can't create the Java Virtual Machine", 0, 0},
        SequenceCase{"ZendrelNoClass", true, &NoClass, "Zendrel: Can't find Zendrel class", 0, 0},
        SequenceCase{"ZendrelNoStart", true, &NoStart, "Zendrel: Can't find Zendrel.start", 0, 0},
        SequenceCase{"ZendrelNoString", true, &NoString, "Zendrel: Out of memory", 0, 0},
        SequenceCase{"ZendrelThrows", true, &Throws, "Zendrel Exception!: Please reinstall Zendrel",
                     1, 1}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
        return std::string(info.param.name);
    });

// Runs outside the fixture, so it resets g_vm and clears CLASSPATH itself.
TEST(StartSequence, HandsTheClassPathListToTheVmAndCallsTheRightStart) {
    g_vm = FakeVm{};
    RecordingMessageBoxes boxes;

    launcher::StartJavaApplication(launcher::ZendrelProfile(),
                                   launcher::JavaVmEntryPoints{&GetDefaults, &Create});

    const std::string folder = platform::ExecutableDirectory();
    EXPECT_EQ(g_vm.classPathAtCreation,
              launcher::BuildClassPathList(folder, launcher::ZendrelProfile()));
    EXPECT_EQ(g_vm.classLookedUp, "Zendrel");
    EXPECT_EQ(g_vm.signatureLookedUp, "start(ILjava/lang/String;)V");
    EXPECT_EQ(g_vm.startInteger, launcher::kZendrelStartInterfaceVersion);
    EXPECT_EQ(g_vm.startString, folder);

    // Without this reset, values recorded in the Zendrel run could satisfy the checks below. The
    // box recorder is kept, so its final check covers both runs.
    g_vm = FakeVm{};
    launcher::StartJavaApplication(launcher::QuoxelProfile(),
                                   launcher::JavaVmEntryPoints{&GetDefaults, &Create});
    EXPECT_EQ(g_vm.classLookedUp, "Quoxel");
    EXPECT_EQ(g_vm.signatureLookedUp, "start()V");
    EXPECT_THAT(boxes.shown, IsEmpty());
    ::unsetenv("CLASSPATH");
}

}  // namespace
}  // namespace launcher_test
