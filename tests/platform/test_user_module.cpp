// A library that needs a function of test_module.cpp without linking it: it loads only where
// that module's symbols are visible to the whole process.
extern "C" {

int kelvane_test_module_answer();

__attribute__((visibility("default"))) int kelvane_test_user_answer() {
    return kelvane_test_module_answer() + 1;
}
}
