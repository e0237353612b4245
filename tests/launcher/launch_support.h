// Helpers of the launcher end-to-end tests: temporary folders, running a program with a chosen
// environment, file contents and times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace launcher_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Changes to this process's environment for a child: a value sets the variable, nullopt removes
// it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Runs program with arguments and waits for it; its standard output and error are captured.
ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const EnvironmentChanges& changes, const std::filesystem::path& scratch);

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
void SetModificationTime(const std::filesystem::path& path, int64_t secondsSinceEpoch);
int64_t ModificationTime(const std::filesystem::path& path);

std::vector<std::string> Lines(const std::string& text);

}  // namespace launcher_test
