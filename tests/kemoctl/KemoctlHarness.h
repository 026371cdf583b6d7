// SPDX-License-Identifier: MIT
#pragma once

// Runs kemoctl in-process, as a shell would run the executable, against an emulated recorder
// kept in a fresh temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace kemo::kemoctl::test {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;

    std::vector<std::string> OutLines() const;
    std::vector<std::string> ErrLines() const;
};

// arguments excludes the program name.
ToolRun RunTool(const std::vector<std::string>& arguments, bool stderrIsTerminal = false);
// The same through the real program.
ToolRun RunProgram(const std::vector<std::string>& arguments, const std::string& input = {});

std::vector<std::string> SplitLines(const std::string& text);
using kemo::test::EntryNames;
using kemo::test::PatternBytes;
using kemo::test::ReadBytes;
using kemo::test::WriteBytes;

// Each test gets ROOT/recorder (with C and D and quick timings) and ROOT/pc for PC files.
class KemoctlTest : public ::testing::Test {
protected:
    KemoctlTest();
    ~KemoctlTest() override;

    // The tool on this test's recorder, names in code page 1252.
    ToolRun Emulated(std::vector<std::string> arguments, bool stderrIsTerminal = false);
    // The same with another code page.
    ToolRun EmulatedWithCodePage(int codePage, std::vector<std::string> arguments);
    // The real kemoctl program on this test's recorder, names in code page 1252, as a script
    // runs it: input is its standard input, and its stderr is no terminal.
    ToolRun Program(std::vector<std::string> arguments, const std::string& input = {});

    // Adds lines to DIR/recorder.ini (which starts with the quick timings).
    void AppendRecorderIni(const std::string& lines);

    const fs::path& RecorderRoot() const { return m_recorder; }
    fs::path AreaC() const { return m_recorder / "C"; }
    fs::path AreaD() const { return m_recorder / "D"; }
    const fs::path& PcFolder() const { return m_pc; }
    fs::path Pc(const std::string& name) const { return m_pc / name; }

    void TearDown() override;

private:
    fs::path m_root;
    fs::path m_recorder;
    fs::path m_pc;
};

}  // namespace kemo::kemoctl::test
