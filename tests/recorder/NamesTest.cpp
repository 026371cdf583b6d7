// SPDX-License-Identifier: MIT
// Names on the wire in double-byte code pages, and how their characters are counted.

#include <gtest/gtest.h>

#include <string>

#include "RecorderTestHost.h"

namespace kemo::recorder::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kMakeFolder = 4;

struct WireName {
    int codePage;
    std::string wire;    // the name after "C:\"
    std::string onDisk;  // UTF-8; empty when the name must be refused
};

class WireNameTest : public RecorderTest, public ::testing::WithParamInterface<WireName> {};

TEST_P(WireNameTest, MakeFolderCreatesTheUtf8NameOrRefuses) {
    RecorderConfig config = BaseConfig();
    config.codePage = GetParam().codePage;
    Start(config);
    const ReceivedReply reply =
        Host().Call(kFileSystem, kMakeFolder, PathPayload("C:\\" + GetParam().wire));
    if (GetParam().onDisk.empty()) {
        EXPECT_NE(reply.ResultWord(), 0u);
        EXPECT_EQ(m_root.Tree(), std::vector<std::string>{"C"});
    } else {
        EXPECT_EQ(reply.ResultWord(), 0u);
        EXPECT_TRUE(fs::is_directory(m_root.Path() / "C" / GetParam().onDisk));
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, WireNameTest,
                         ::testing::Values(
                             // "ソ" ends in 0x5C, which is a backslash only as a byte of its own.
                             WireName{932, "\x83\x5C", "\xE3\x82\xBD"},
                             WireName{949, "\xC0\xBD\xBC\xBA", "\xEC\x9D\x8C\xEC\x84\xB1"},
                             WireName{1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
                             WireName{1252, "\x81", ""},  // no character in code page 1252
                             WireName{949, "\xC0", ""},   // a lead byte with nothing after it
                             // A two-byte character counts once: 38 of them fit, 39 do not.
                             WireName{949,
                                      [] {
                                          std::string s;
                                          for (int i = 0; i < 38; ++i)
                                              s += "\xC0\xBD";
                                          return s;
                                      }(),
                                      [] {
                                          std::string s;
                                          for (int i = 0; i < 38; ++i)
                                              s += "\xEC\x9D\x8C";
                                          return s;
                                      }()},
                             WireName{949,
                                      [] {
                                          std::string s;
                                          for (int i = 0; i < 39; ++i)
                                              s += "\xC0\xBD";
                                          return s;
                                      }(),
                                      ""},
                             // In a single-byte code page every byte is a character.
                             WireName{1252, std::string(39, '\xE9'), ""},
                             WireName{1252, std::string(38, '\xE9'),
                                      [] {
                                          std::string s;
                                          for (int i = 0; i < 38; ++i)
                                              s += "\xC3\xA9";
                                          return s;
                                      }()},
                             // Half-width katakana is one byte: "ｱ" and 37 "あ" are 38.
                             WireName{932,
                                      [] {
                                          std::string s = "\xB1";
                                          for (int i = 0; i < 37; ++i)
                                              s += "\x82\xA0";
                                          return s;
                                      }(),
                                      [] {
                                          std::string s = "\xEF\xBD\xB1";
                                          for (int i = 0; i < 37; ++i)
                                              s += "\xE3\x81\x82";
                                          return s;
                                      }()}),
                         [](const auto& p) { return "Name" + std::to_string(p.index); });

}  // namespace
}  // namespace kemo::recorder::test
