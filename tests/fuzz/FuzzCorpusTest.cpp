// SPDX-License-Identifier: MIT
// Every saved fuzz input, replayed through its target in an ordinary build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace kemo::fuzz {
namespace {

namespace fs = std::filesystem;

// Runs each file of a corpus folder through the fuzz function paired with that folder, as one test
// per pair. The list at the end makes the pairs, so a folder that is not in it is not replayed. A
// function that aborts ends the whole test process instead of failing one expectation.
struct Target {
    const char* folder;
    int (*run)(const std::uint8_t*, std::size_t);
};

// The test framework prints parameters through this operator, so messages show the folder instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const Target& target) {
    return out << target.folder;
}

class FuzzCorpusTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpusTest, EverySavedInputRunsThrough) {
    const fs::path folder = fs::path(KEMO_FUZZ_CORPUS) / GetParam().folder;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        inputs.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting gives each run the same sequence, which matters
    // because the targets keep static state between inputs.
    std::sort(inputs.begin(), inputs.end());
    // An empty folder would otherwise pass without running anything; a missing one already throws
    // in the iterator above.
    ASSERT_FALSE(inputs.empty()) << folder;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(GetParam().run(bytes.data(), bytes.size()), 0) << input;
    }
}

// The folder doubles as the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest,
                         ::testing::Values(Target{"listing", FuzzListing},
                                           Target{"link_replies", FuzzLinkReplies},
                                           Target{"recorder_requests", FuzzRecorderRequests},
                                           Target{"driver_device", FuzzDriverDevice}),
                         [](const auto& test) { return std::string(test.param.folder); });

}  // namespace
}  // namespace kemo::fuzz
