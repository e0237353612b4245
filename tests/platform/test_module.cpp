// A small library for the shared-library tests: one function and one variable, looked up by name.
extern "C" {

__attribute__((visibility("default"))) int kelvane_test_module_answer() { return 42; }

__attribute__((visibility("default"))) int kelvane_test_module_value = 7;
}
