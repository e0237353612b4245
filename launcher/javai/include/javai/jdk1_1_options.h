// Translation of the JDK 1.1 start-up record into the options of the current invocation
// interface (JavaVMInitArgs).
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "javai/jdk1_1_init_args.h"

namespace javai {

// The record's defaults: every size 0 (the virtual machine's own default), verification of
// code from elsewhere than the class path, class unloading on, no hooks, and as class path the
// CLASSPATH environment variable or, when that is unset or empty, ".".
void FillJdk1_1Defaults(JDK1_1InitArgs& args);

// Owns the option strings and the JavaVMOption array that points into them.
class ModernVmOptions {
public:
    explicit ModernVmOptions(const JDK1_1InitArgs& args);
    ModernVmOptions(const ModernVmOptions&) = delete;
    ModernVmOptions& operator=(const ModernVmOptions&) = delete;

    // Valid while this object lives.
    JavaVMInitArgs& InitArgs() { return m_initArgs; }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    void Add(std::string text, void* extraInfo = nullptr);

    std::vector<std::string> m_texts;
    std::vector<void*> m_extraInfo;
    std::vector<JavaVMOption> m_options;
    JavaVMInitArgs m_initArgs{};
};

}  // namespace javai
