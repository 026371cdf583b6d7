// SPDX-License-Identifier: MIT
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace kemo::test {

// File helpers for tests: they write and read whole files in binary, compare contents, make
// repeatable data, list folders and set modification times. HoldsBytes reads through ReadBytes and
// returns an assertion result, so the calling test decides how to report it. The helpers that
// assert return void, as GoogleTest's fatal assertions require.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

::testing::AssertionResult HoldsBytes(const std::filesystem::path& path,
                                      const std::string& expected) {
    if (!std::filesystem::is_regular_file(path)) {
        return ::testing::AssertionFailure() << path << " is not a file";
    }
    const std::string actual = ReadBytes(path);
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // The four-iterator form stops at the end of the shorter string, so "abc" against "abcd"
    // reports byte 3.
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << path << " holds " << actual.size() << " bytes, expected " << expected.size()
           << "; first difference at byte " << (diff.first - actual.begin());
}

// The same seed gives the same bytes on each run, and zero bytes can occur.
std::string PatternBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    // With the error_code a missing folder yields an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SetLocalModificationTime(const std::filesystem::path& path, int year, int month, int day,
                              int hour, int minute, int second) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    ASSERT_NE(when, static_cast<std::time_t>(-1));
    const auto systemTime = std::chrono::system_clock::from_time_t(when);
    // The file clock may have a different epoch from the system clock, so the time is converted,
    // not copied.
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(systemTime));
}

}  // namespace kemo::test
