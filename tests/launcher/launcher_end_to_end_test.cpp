// The real 3DQuoxel and 3DZendrel over a real Java virtual machine. Each test lays out a runtime
// folder (bin/ with the launcher and the JIT files, Quoxel/ or Zendrel/ with the application's
// jar) and checks what the application saw, the launcher's message boxes (printed to standard
// error), the JIT files afterwards and the exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "launch_support.h"

namespace launcher_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr int64_t kCutoff = 893333333;
constexpr int64_t kNewJitTime = 900000000;
constexpr char kOutdatedQuoxel[] =
    "3D Quoxel has detected an older version of symcjit.dll. This usually means that another "
    "Kelvane product was installed over an existing installation of 3D Quoxel. Please contact "
    "Kelvane to obtain the newer version of symcjit.dll.";

enum class Launcher { Quoxel, Zendrel };

// Java programs built once for all tests, with the JDK the launchers run on.
struct Jars {
    fs::path quoxel;          // Quoxel with start()V
    fs::path zendrel;         // Zendrel with start(ILjava/lang/String;)V; has no Quoxel class
    fs::path wrongSignature;  // Quoxel with start([Ljava/lang/String;)V
};

class LauncherEndToEnd : public ::testing::Test {
protected:
    // Two compilations (two classes named Quoxel) and three jars, each pair of steps side by
    // side; the JDK tools start faster with the client compiler only.
    static void SetUpTestSuite() {
        s_build = std::make_unique<TemporaryFolder>();
        const fs::path sources = KELVANE_TEST_JAVA_DIR;
        auto javac = std::async(std::launch::async, [&] {
            return Compile({sources / "quoxel/Quoxel.java", sources / "zendrel/Zendrel.java"},
                           "classes");
        });
        const fs::path wrongSignatureClasses =
            Compile({sources / "wrong_signature/Quoxel.java"}, "wrong_signature");
        const fs::path classes = javac.get();

        s_jars = {s_build->Path() / "Quoxel.jar", s_build->Path() / "Zendrel.jar",
                  s_build->Path() / "WrongSignature.jar"};
        auto quoxelJar =
            std::async(std::launch::async, [&] { Jar(s_jars.quoxel, classes, "Quoxel"); });
        auto zendrelJar =
            std::async(std::launch::async, [&] { Jar(s_jars.zendrel, classes, "Zendrel"); });
        Jar(s_jars.wrongSignature, wrongSignatureClasses, "Quoxel");
        quoxelJar.get();
        zendrelJar.get();
    }
    static void TearDownTestSuite() { s_build.reset(); }

    static ProgramResult RunJdkTool(const fs::path& tool, std::vector<std::string> arguments,
                                    const std::string& scratchName) {
        arguments.insert(arguments.begin(), {"-J-XX:TieredStopAtLevel=1", "-J-XX:+UseSerialGC"});
        const fs::path scratch = s_build->Path() / ("scratch-" + scratchName);
        fs::create_directories(scratch);
        return RunProgram(tool, arguments, {{"JAVA_TOOL_OPTIONS", std::nullopt}}, scratch);
    }

    static fs::path Compile(const std::vector<fs::path>& sources, const std::string& name) {
        fs::path classes = s_build->Path() / name;
        std::vector<std::string> arguments{"-proc:none", "-d", classes.string()};
        for (const fs::path& source : sources) arguments.push_back(source.string());
        const ProgramResult javac = RunJdkTool(KELVANE_JAVAC, arguments, "javac-" + name);
        EXPECT_EQ(javac.exitCode, 0) << javac.err;
        return classes;
    }

    // A jar holding the named class (and its nested classes) from classes.
    static void Jar(const fs::path& jar, const fs::path& classes, const std::string& className) {
        std::vector<std::string> arguments{"cf", jar.string()};
        for (const auto& entry : fs::directory_iterator(classes)) {
            const std::string file = entry.path().filename().string();
            if (file == className + ".class" || file.starts_with(className + "$"))
                arguments.insert(arguments.end(), {"-C", classes.string(), file});
        }
        const ProgramResult jarTool = RunJdkTool(KELVANE_JAR, arguments, jar.stem().string());
        EXPECT_EQ(jarTool.exitCode, 0) << jarTool.err;
    }

    void SetUp() override {
        ASSERT_TRUE(fs::exists(s_jars.quoxel) && fs::exists(s_jars.zendrel) &&
                    fs::exists(s_jars.wrongSignature));
        fs::create_directories(Bin());
    }

    fs::path Runtime() const { return m_runtime.Path() / "runtime"; }
    fs::path Bin() const { return Runtime() / "bin"; }
    fs::path Jit() const { return Bin() / "symcjit.dll"; }
    fs::path NewJit() const { return Bin() / "newsymcjit.dll"; }

    // An outdated symcjit.dll (modified at `jitTime`) beside a newer newsymcjit.dll.
    void LayOutJit(std::optional<int64_t> jitTime, bool withNewJit) {
        if (jitTime) {
            WriteText(Jit(), "old jit");
            SetModificationTime(Jit(), *jitTime);
        }
        if (withNewJit) {
            WriteText(NewJit(), "new jit");
            SetModificationTime(NewJit(), kNewJitTime);
        }
    }

    void InstallApplication(Launcher launcher, const fs::path& jar) {
        const fs::path folder = Runtime() / (launcher == Launcher::Quoxel ? "Quoxel" : "Zendrel");
        fs::create_directories(folder);
        fs::copy_file(jar, folder / (launcher == Launcher::Quoxel ? "Quoxel.jar" : "Zendrel.jar"));
    }

    // Copies the launcher into bin/ (a copy, not a link: the launcher finds its folder from its
    // own executable) and runs it non-interactively unless the changes say otherwise.
    ProgramResult Run(Launcher launcher, const EnvironmentChanges& changes = {}) {
        const fs::path built =
            launcher == Launcher::Quoxel ? KELVANE_QUOXEL_LAUNCHER : KELVANE_ZENDREL_LAUNCHER;
        const fs::path program = Bin() / built.filename();
        if (!fs::exists(program)) fs::copy_file(built, program);
        EnvironmentChanges environment{
            {"KELVANE_NONINTERACTIVE", "1"},     {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},   {"QT_QPA_PLATFORM", std::nullopt},
            {"JAVA_HOME", std::nullopt},         {"CLASSPATH", std::nullopt},
            {"JAVA_TOOL_OPTIONS", std::nullopt}, {"_JAVA_OPTIONS", std::nullopt},
            {"QUOXEL_TEST_MODE", std::nullopt},  {"ZENDREL_TEST_MODE", std::nullopt}};
        for (const auto& [name, value] : changes) environment[name] = value;
        ProgramResult result = RunProgram(program, {}, environment, m_runtime.Path());
        RecordProperty("stdout", result.out);
        RecordProperty("stderr", result.err);
        return result;
    }

    std::string ClassPath(const std::string& jar) const {
        const std::string bin = Bin().string();
        return bin + "/../lib/classes.jar:" + bin + "/../lib/rt.jar:" + bin + "/../" + jar + ":" +
               bin + "/../lib/i18n.jar:" + bin + "/../lib/classes.zip";
    }

    static std::vector<std::string> Messages(const ProgramResult& result) {
        // Lines of the launchers' message boxes, as opposed to the virtual machine's output.
        std::vector<std::string> messages;
        for (const std::string& line : Lines(result.err))
            for (const char* caption : {"3D Quoxel", "3D Zendrel", "Zendrel", "3DZendrel"})
                if (line.starts_with(std::string(caption) + ":") ||
                    line.starts_with(std::string(caption) + " ")) {
                    messages.push_back(line);
                    break;
                }
        return messages;
    }

    static inline std::unique_ptr<TemporaryFolder> s_build;
    static inline Jars s_jars;
    TemporaryFolder m_runtime;
};

TEST_F(LauncherEndToEnd, QuoxelStartSeesClassPathWithoutJavaHomeAndOldJitIsReplaced) {
    InstallApplication(Launcher::Quoxel, s_jars.quoxel);
    LayOutJit(kCutoff, true);

    const ProgramResult result = Run(Launcher::Quoxel, {{"QUOXEL_TEST_MODE", "environment"},
                                                        {"JAVA_HOME", "/opt/other-java"},
                                                        {"CLASSPATH", "/elsewhere.jar"}});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(Messages(result), IsEmpty()) << result.err;
    const std::string classPath = ClassPath("Quoxel/Quoxel.jar");
    EXPECT_THAT(
        Lines(result.out),
        ElementsAre("start mode environment", "java.class.path=" + classPath,
                    "CLASSPATH=" + classPath, "JAVA_HOME=null", "child CLASSPATH=" + classPath,
                    "child exit 0", "start returns", "shutdown hook ran"));
    // Replaced: the new file under the old name, with its own time.
    EXPECT_EQ(ReadText(Jit()), "new jit");
    EXPECT_EQ(ModificationTime(Jit()), kNewJitTime);
    EXPECT_FALSE(fs::exists(NewJit()));
}

TEST_F(LauncherEndToEnd, QuoxelStaysAliveForNonDaemonThreadAndKeepsNewerJit) {
    InstallApplication(Launcher::Quoxel, s_jars.quoxel);
    LayOutJit(kCutoff + 1, true);

    const ProgramResult result = Run(Launcher::Quoxel, {{"QUOXEL_TEST_MODE", "thread"}});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(Messages(result), IsEmpty()) << result.err;
    EXPECT_THAT(Lines(result.out), ElementsAre("start mode thread", "start returns",
                                               "worker finished", "shutdown hook ran"));
    EXPECT_EQ(ReadText(Jit()), "old jit");
    EXPECT_EQ(ModificationTime(Jit()), kCutoff + 1);
    EXPECT_EQ(ReadText(NewJit()), "new jit");
}

// Also without a display and without non-interactive mode: the box still reaches standard error.
TEST_F(LauncherEndToEnd, QuoxelMissingClassGivesOneMessageAndAbsentJitIsLeftAlone) {
    InstallApplication(Launcher::Quoxel, s_jars.zendrel);
    LayOutJit(std::nullopt, true);

    const ProgramResult result = Run(Launcher::Quoxel, {{"KELVANE_NONINTERACTIVE", std::nullopt}});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(Messages(result), ElementsAre("3D Quoxel: Can't find Quoxel class")) << result.err;
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_FALSE(fs::exists(Jit()));
    EXPECT_EQ(ReadText(NewJit()), "new jit");
}

TEST_F(LauncherEndToEnd, QuoxelWrongStartSignatureAfterMissingNewJit) {
    InstallApplication(Launcher::Quoxel, s_jars.wrongSignature);
    LayOutJit(kCutoff - 1, false);

    const ProgramResult result = Run(Launcher::Quoxel);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(Messages(result),
                ElementsAre(std::string("3D Quoxel - New DLL missing: ") + kOutdatedQuoxel,
                            "3D Quoxel: Can't find Quoxel.start"))
        << result.err;
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_EQ(ReadText(Jit()), "old jit");
}

TEST_F(LauncherEndToEnd, QuoxelExceptionOutOfStartGivesOneMessageAndVmIsDestroyed) {
    InstallApplication(Launcher::Quoxel, s_jars.quoxel);

    const ProgramResult result = Run(Launcher::Quoxel, {{"QUOXEL_TEST_MODE", "throw"}});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(Messages(result), ElementsAre("3D Quoxel Exception!: Please reinstall 3D Quoxel"))
        << result.err;
    // The virtual machine's own description of the exception, then the shutdown of the machine.
    EXPECT_THAT(result.err, HasSubstr("java.lang.IllegalStateException: thrown out of start"));
    EXPECT_THAT(Lines(result.out), ElementsAre("start mode throw", "shutdown hook ran"));
}

TEST_F(LauncherEndToEnd, ZendrelStartReceivesVersionAndLauncherFolder) {
    InstallApplication(Launcher::Zendrel, s_jars.zendrel);
    LayOutJit(kCutoff, false);

    const ProgramResult result = Run(Launcher::Zendrel, {{"JAVA_HOME", "/opt/other-java"}});

    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(Messages(result).size(), 1u) << result.err;
    EXPECT_THAT(Messages(result)[0],
                HasSubstr("3D Zendrel - New DLL missing: 3D Zendrel has detected"));
    EXPECT_THAT(Lines(result.out),
                ElementsAre("start 1 " + Bin().string(),
                            "java.class.path=" + ClassPath("Zendrel/Zendrel.jar"), "start returns",
                            "shutdown hook ran"));
}

TEST_F(LauncherEndToEnd, ZendrelExceptionOutOfStartGivesOneMessageAndVmIsDestroyed) {
    InstallApplication(Launcher::Zendrel, s_jars.zendrel);

    const ProgramResult result = Run(Launcher::Zendrel, {{"ZENDREL_TEST_MODE", "throw"}});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(Messages(result), ElementsAre("Zendrel Exception!: Please reinstall Zendrel"))
        << result.err;
    EXPECT_THAT(result.err,
                HasSubstr("java.lang.UnsupportedOperationException: thrown out of start"));
    EXPECT_THAT(result.out, HasSubstr("shutdown hook ran"));
    EXPECT_THAT(result.out, Not(HasSubstr("start returns")));
}

// A runtime whose own lib/server/libjvm.so is broken is used (not silently replaced by the JDK
// the launchers were built with) and the launch fails at the virtual machine's creation. For
// 3DZendrel also through the Qt plug-in: the announced display cannot be opened, so the box is
// printed.
TEST_F(LauncherEndToEnd, BrokenRuntimeVirtualMachineCannotBeCreated) {
    InstallApplication(Launcher::Quoxel, s_jars.quoxel);
    InstallApplication(Launcher::Zendrel, s_jars.zendrel);
    fs::create_directories(Runtime() / "lib/server");
    WriteText(Runtime() / "lib/server/libjvm.so", "not a library");

    const ProgramResult quoxel = Run(Launcher::Quoxel);
    EXPECT_EQ(quoxel.exitCode, 1);
    EXPECT_THAT(Messages(quoxel), ElementsAre("3D Quoxel: Can't create the Java Virtual Machine"))
        << quoxel.err;

    const ProgramResult zendrel =
        Run(Launcher::Zendrel, {{"KELVANE_NONINTERACTIVE", std::nullopt}, {"DISPLAY", ":4711"}});
    EXPECT_EQ(zendrel.exitCode, 0);
    EXPECT_THAT(Messages(zendrel), ElementsAre("3DZendrel: Can't create the Java Virtual Machine"))
        << zendrel.err;
}

// A display or platform that cannot be opened: the boxes are printed, nothing aborts.
TEST_F(LauncherEndToEnd, UnopenablePlatformPrintsTheBoxes) {
    InstallApplication(Launcher::Quoxel, s_jars.zendrel);
    for (const EnvironmentChanges& display :
         {EnvironmentChanges{{"QT_QPA_PLATFORM", "kelvane-no-such-platform"}, {"DISPLAY", ":4711"}},
          EnvironmentChanges{{"WAYLAND_DISPLAY", "kelvane-no-such-compositor"}},
          EnvironmentChanges{{"DISPLAY", "garbage"}}}) {
        EnvironmentChanges changes = display;
        changes["KELVANE_NONINTERACTIVE"] = std::nullopt;
        const ProgramResult result = Run(Launcher::Quoxel, changes);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_THAT(Messages(result), ElementsAre("3D Quoxel: Can't find Quoxel class"))
            << result.err;
    }
}

}  // namespace
}  // namespace launcher_test
