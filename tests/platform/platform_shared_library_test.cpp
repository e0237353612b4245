// Loading a library while the program runs: its symbols, its errors, and that the one owner
// unloads it exactly once (or never, when asked to keep it).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <utility>

#include "platform/shared_library.h"

namespace platform {
namespace {

using Answer = int (*)();

const std::string kModule = PLATFORM_TEST_MODULE;
const std::string kUserModule = PLATFORM_TEST_USER_MODULE;  // needs kModule's symbols

// Whether the test module is in the process, asked without loading it.
bool ModuleIsLoaded() {
    void* handle = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

class SharedLibraryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ModuleIsLoaded()) << "an earlier case left it loaded"; }
};

TEST_F(SharedLibraryTest, LooksUpFunctionsAndVariablesByTheirTypes) {
    SharedLibrary library = SharedLibrary::Open(kModule, SymbolScope::Local);
    ASSERT_TRUE(library.IsOpen()) << library.Error();
    EXPECT_EQ(library.Error(), "");

    const auto answer = library.Symbol<Answer>("kelvane_test_module_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    const auto value = library.Symbol<int*>("kelvane_test_module_value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7);
    EXPECT_EQ(library.Error(), "");

    EXPECT_EQ(library.Symbol<Answer>("kelvane_test_module_missing"), nullptr);
    EXPECT_NE(library.Error().find("kelvane_test_module_missing"), std::string::npos)
        << library.Error();
    // A later lookup that succeeds leaves no stale error behind.
    EXPECT_NE(library.Symbol<Answer>("kelvane_test_module_answer"), nullptr);
    EXPECT_EQ(library.Error(), "");
}

TEST_F(SharedLibraryTest, AFailedOpenHoldsNothingAndSaysWhy) {
    const std::string missing = kModule + ".missing";
    SharedLibrary library = SharedLibrary::Open(missing, SymbolScope::Global);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.Error().find(missing), std::string::npos) << library.Error();
    EXPECT_EQ(library.Symbol<Answer>("kelvane_test_module_answer"), nullptr);
    EXPECT_FALSE(library.Error().empty());

    SharedLibrary empty;
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_EQ(empty.SymbolAddress("kelvane_test_module_answer"), nullptr);
}

// Global symbols serve the libraries loaded later (a virtual machine's own libraries bind to
// it so); local ones only lookups through their owner. All symbols are bound at load time, so
// the user of a local library does not load at all.
TEST_F(SharedLibraryTest, ScopeDecidesWhetherLaterLibrariesBindToTheSymbols) {
    for (const auto& [scope, bound] :
         {std::pair{SymbolScope::Local, false}, std::pair{SymbolScope::Global, true}}) {
        SCOPED_TRACE(bound ? "global" : "local");
        SharedLibrary library = SharedLibrary::Open(kModule, scope);
        ASSERT_TRUE(library.IsOpen()) << library.Error();
        SharedLibrary user = SharedLibrary::Open(kUserModule, SymbolScope::Local);
        EXPECT_EQ(user.IsOpen(), bound);
        if (bound) {
            EXPECT_EQ(user.Symbol<Answer>("kelvane_test_user_answer")(), 43);
        } else {
            EXPECT_NE(user.Error().find("kelvane_test_module_answer"), std::string::npos)
                << user.Error();
        }
    }
}

TEST_F(SharedLibraryTest, TheLastOwnerUnloadsItOnce) {
    {
        SharedLibrary first = SharedLibrary::Open(kModule, SymbolScope::Local);
        ASSERT_TRUE(first.IsOpen());
        SharedLibrary moved(std::move(first));
        EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): what a move leaves
        {
            SharedLibrary assigned;
            assigned = std::move(moved);
            EXPECT_FALSE(moved.IsOpen());  // NOLINT(bugprone-use-after-move)
            EXPECT_TRUE(ModuleIsLoaded());
            // A second reference replaces the one held, which is given back: one remains.
            SharedLibrary again = SharedLibrary::Open(kModule, SymbolScope::Local);
            assigned = std::move(again);
            EXPECT_TRUE(ModuleIsLoaded());
            EXPECT_EQ(assigned.Symbol<Answer>("kelvane_test_module_answer")(), 42);
        }
        EXPECT_FALSE(ModuleIsLoaded());
    }
    EXPECT_FALSE(ModuleIsLoaded());
}

TEST_F(SharedLibraryTest, KeptLibrariesOutliveTheirOwner) {
    Answer answer = nullptr;
    {
        SharedLibrary library = SharedLibrary::Open(kModule, SymbolScope::Local);
        answer = library.Symbol<Answer>("kelvane_test_module_answer");
        library.KeepLoadedUntilExit();
        EXPECT_FALSE(library.IsOpen());
    }
    EXPECT_TRUE(ModuleIsLoaded());
    EXPECT_EQ(answer(), 42);

    // Gives back the kept reference, so the next case starts without the module.
    void* handle = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    ::dlclose(handle);
    ::dlclose(handle);
    EXPECT_FALSE(ModuleIsLoaded());
}

}  // namespace
}  // namespace platform
