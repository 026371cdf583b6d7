// SPDX-License-Identifier: MIT
#include "TestFolders.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace kemo::test {

// Sets up folders on disk for tests; mkdtemp fills in the X's in place, so the pattern string
// itself becomes the returned path.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix,
                                          const std::filesystem::path& under) {
    std::string pattern = (under / (prefix + "-XXXXXX")).string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
    return pattern;
}

void MakeQuickRecorder(const std::filesystem::path& recorder) {
    // Creating C also creates the recorder folder above it, which must exist before the settings
    // file is written.
    std::filesystem::create_directories(recorder / "C");
    WriteBytes(recorder / "recorder.ini",
               "[Timing]\nPendingBusyMs=5\nReceiveBufferBytes=1048576\nDrainBytesPerMs=1048576\n");
}

}  // namespace kemo::test
