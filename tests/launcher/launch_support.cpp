/*
 * Gives tests a disposable folder, a way to run a program to its end, and small file and text
 * helpers. A run builds the child's environment and arguments, sends its output to two files in
 * the scratch folder, waits for it and reads the files back. The scratch folder must already
 * exist, and runs going on at the same time need different ones because the file names are fixed.
 */
#include "launch_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace launcher_test {

TemporaryFolder::TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvane-launcher-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so pattern must be writable and holds
    // the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const EnvironmentChanges& changes, const std::filesystem::path& scratch) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string assignment = *entry;
        // A changed variable is dropped here whether it is to be set or removed; the loop below
        // adds new values, so no inherited entry competes with them.
        if (!changes.contains(assignment.substr(0, assignment.find('='))))
            environment.push_back(assignment);
    }
    for (const auto& [name, value] : changes)
        if (value) environment.push_back(name + "=" + *value);

    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    // The result points into the strings themselves, so texts must stay alive and unchanged until
    // the child is started. The closing null ends the list for posix_spawn.
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> result;
        result.reserve(texts.size() + 1);
        for (std::string& text : texts) result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environment);

    const std::string outPath = (scratch / "stdout.txt").string();
    const std::string errPath = (scratch / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    // Errors come back as the return value, not through errno, and PATH is not searched.
    const int spawnError =
        ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) throw std::runtime_error("cannot start " + program.string());

    int status = 0;
    // A wait interrupted by a signal returns a negative value and is repeated.
    while (::waitpid(child, &status, 0) < 0) {}
    ProgramResult result;
    // The exit status has meaning only after a normal exit; a child killed by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

void SetModificationTime(const std::filesystem::path& path, int64_t secondsSinceEpoch) {
    // The first entry is the access time, the second the modification time.
    const timespec times[2] = {{static_cast<time_t>(secondsSinceEpoch), 0},
                               {static_cast<time_t>(secondsSinceEpoch), 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path.string());
}

int64_t ModificationTime(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    return status.st_mtime;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace launcher_test
