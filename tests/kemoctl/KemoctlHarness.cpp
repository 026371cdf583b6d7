// SPDX-License-Identifier: MIT
#include "KemoctlHarness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/DeviceInterfaces.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TestFolders.h"
#include "tools/kemoctl/KemoctlRunner.h"

namespace kemo::kemoctl::test {

// Runs the tool and captures its exit status and output for the tests, either in-process on string
// streams or as a child process, and gives each test its own recorder and PC folders on disk. The
// fixture's runners put the recorder options ahead of the caller's arguments and pass the whole
// list on to RunTool or RunProgram. Splitting text drops each newline, so a final newline adds no
// empty line and empty text gives no lines at all.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ToolRun::OutLines() const {
    return SplitLines(out);
}
std::vector<std::string> ToolRun::ErrLines() const {
    return SplitLines(err);
}

ToolRun RunTool(const std::vector<std::string>& arguments, bool stderrIsTerminal) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    std::istringstream in;
    run.status = RunKemoctl(arguments, in, out, err, stderrIsTerminal);
    run.out = out.str();
    run.err = err.str();
    return run;
}

ToolRun RunProgram(const std::vector<std::string>& arguments, const std::string& input) {
    std::vector<std::string> argv{KEMO_TEST_KEMOCTL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const kemo::test::ProcessRun process = kemo::test::RunProcess(argv, input);
    return ToolRun{process.status, process.out, process.err};
}

KemoctlTest::KemoctlTest() {
    m_root = kemo::test::MakeTemporaryFolder("kemoctl", ::testing::TempDir());
    m_recorder = m_root / "recorder";
    m_pc = m_root / "pc";
    kemo::test::MakeQuickRecorder(m_recorder);
    fs::create_directories(m_recorder / "D");
    fs::create_directories(m_pc);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
KemoctlTest::~KemoctlTest() {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

// Runs before the destructor removes the folders. The count is this process's own, so it covers
// in-process runs and not the child started by Program.
void KemoctlTest::TearDown() {
    EXPECT_EQ(platform::OpenHandleCount(), 0u) << "the tool left a device handle open";
}

ToolRun KemoctlTest::Emulated(std::vector<std::string> arguments, bool stderrIsTerminal) {
    // These go in front so that the caller's list may itself begin with options, such as --trace
    // or -q, before the command.
    arguments.insert(arguments.begin(), {"--emulated", m_recorder.string(), "--codepage", "1252"});
    return RunTool(arguments, stderrIsTerminal);
}

ToolRun KemoctlTest::Program(std::vector<std::string> arguments, const std::string& input) {
    arguments.insert(arguments.begin(), {"--emulated", m_recorder.string(), "--codepage", "1252"});
    return RunProgram(arguments, input);
}

ToolRun KemoctlTest::EmulatedWithCodePage(int codePage, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"--emulated", m_recorder.string(), "--codepage", std::to_string(codePage)});
    return RunTool(arguments);
}

void KemoctlTest::AppendRecorderIni(const std::string& lines) {
    // Append mode keeps what the file already holds; the text goes in as given, so the caller
    // supplies section headers and newlines.
    std::ofstream out(m_recorder / "recorder.ini", std::ios::app);
    out << lines;
    ASSERT_TRUE(out.good());
}

}  // namespace kemo::kemoctl::test
