// SPDX-License-Identifier: MIT
// Names in each code page the recorder speaks: how they are shortened, and how names the
// program's code page cannot decode still reach their files.
#include <gtest/gtest.h>

#include <string>

#include "link/DeviceText.h"
#include "link/NameShortening.h"

namespace kemo {
namespace {

std::string Repeat(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct CodePageCut {
    const char* name;
    int codePage;
    std::string utf8;      // the name as typed
    std::string expected;  // what goes out, back in UTF-8
};

class ShortenInCodePage : public ::testing::TestWithParam<CodePageCut> {};

TEST_P(ShortenInCodePage, CutsToThirtyEightCharactersAtACharacterBoundary) {
    const CodePageCut& row = GetParam();
    const auto wire = ToDeviceText(row.utf8, row.codePage);
    ASSERT_TRUE(wire.has_value());

    const std::string cut = ShortenDeviceName(*wire, row.codePage);

    // Converting back fails on a lone lead byte, so this also proves none is left.
    const auto back = ToDeviceText(FromDeviceText(cut, row.codePage), row.codePage);
    EXPECT_EQ(back, std::optional<std::string>(cut));
    EXPECT_EQ(FromDeviceText(cut, row.codePage), row.expected);
    EXPECT_LE(DeviceCharacterCount(cut, row.codePage), kMaxDeviceNameChars);
    // A path is cut name by name with the same rule.
    EXPECT_EQ(ShortenDevicePath("D:\\" + *wire + "\\" + *wire, row.codePage),
              "D:\\" + cut + "\\" + cut);
}

const std::string kE = "\xC3\xA9";               // é
const std::string kZhe = "\xD0\xB6";             // ж
const std::string kHalfWidthA = "\xEF\xBD\xB1";  // ｱ, one byte in 932
const std::string kHiraganaA = "\xE3\x81\x82";   // あ
const std::string kZhong = "\xE4\xB8\xAD";       // 中
const std::string kHan = "\xED\x95\x9C";         // 한

INSTANTIATE_TEST_SUITE_P(
    CodePages, ShortenInCodePage,
    ::testing::Values(CodePageCut{"WesternEveryByteOneCharacter", 1252, Repeat(kE, 45) + ".txt",
                                  Repeat(kE, 34) + ".txt"},
                      CodePageCut{"WesternShortNameUncut", 1252, Repeat(kE, 20) + ".txt",
                                  Repeat(kE, 20) + ".txt"},
                      CodePageCut{"CyrillicEveryByteOneCharacter", 1251, Repeat(kZhe, 42) + ".mp3",
                                  Repeat(kZhe, 34) + ".mp3"},
                      CodePageCut{"JapaneseHalfWidthKatakanaIsOneByte", 932,
                                  kHalfWidthA + Repeat(kHiraganaA, 40),
                                  kHalfWidthA + Repeat(kHiraganaA, 37)},
                      CodePageCut{"JapaneseExtensionKept", 932, Repeat(kHiraganaA, 40) + ".wav",
                                  Repeat(kHiraganaA, 34) + ".wav"},
                      CodePageCut{"JapaneseExtensionCountedInCharacters", 932,
                                  Repeat("a", 40) + "." + kHiraganaA + kHiraganaA,
                                  Repeat("a", 35) + "." + kHiraganaA + kHiraganaA},
                      CodePageCut{"SimplifiedChinese", 936, "a" + Repeat(kZhong, 40) + ".txt",
                                  "a" + Repeat(kZhong, 33) + ".txt"},
                      CodePageCut{"Korean", 949, Repeat(kHan, 42), Repeat(kHan, 38)},
                      CodePageCut{"KoreanMixedWithAscii", 949, Repeat("ab" + kHan, 20) + ".wav",
                                  Repeat("ab" + kHan, 11) + "a.wav"},
                      CodePageCut{"TraditionalChinese", 950, Repeat(kZhong, 39) + ".mp3",
                                  Repeat(kZhong, 34) + ".mp3"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ShortenInCodePage, ATwoByteCharacterAtTheCutStaysWhole) {
    const std::string a37(37, 'a');
    EXPECT_EQ(ShortenDeviceName(a37 + "\x82\x60zz", 932), a37 + "\x82\x60");
    // A lead byte with nothing after it counts as one character.
    EXPECT_EQ(DeviceCharacterCount(a37 + "\x82", 932), 38u);
}

// ---- names the program's code page cannot decode ----

TEST(UndecodableNames, KeepTheirBytesThroughTheProgram) {
    // A Korean name listed to a program running in code page 1252: 0x81 means nothing there.
    const std::string wire = "\xB0\x81\xC7\xD1.mp3";
    const std::string host = FromDeviceName(wire, 1252);

    EXPECT_TRUE(HasUndecodedBytes(host));
    EXPECT_EQ(ToDeviceText(host, 1252), std::optional<std::string>(wire));
    EXPECT_EQ(ToDeviceText("D:\\MP3\\" + host, 1252),
              std::optional<std::string>("D:\\MP3\\" + wire));
    EXPECT_EQ(ShownDeviceName(host), "\xC2\xB0\xEF\xBF\xBD\xC3\x87\xC3\x91.mp3");  // °�ÇÑ.mp3
    EXPECT_EQ(EscapedBytesAsHex(host), "\xC2\xB0<81>\xC3\x87\xC3\x91.mp3");
    EXPECT_EQ(HexAsEscapedBytes(EscapedBytesAsHex(host)), host);
    EXPECT_EQ(HexBytes(wire), "B0 81 C7 D1 2E 6D 70 33");
}

TEST(UndecodableNames, ADecodableNameIsPlainText) {
    const std::string host = FromDeviceName("\xB3\xEC\xC0\xBD.wav", 949);
    EXPECT_EQ(host, "\xEB\x85\xB9\xEC\x9D\x8C.wav");  // 녹음.wav
    EXPECT_FALSE(HasUndecodedBytes(host));
}

TEST(UndecodableNames, ALeadByteWithoutAValidTrailKeepsBothBytes) {
    const std::string wire = "a\x81\x20z";  // 0x81 0x20 is no character of 932
    const std::string host = FromDeviceName(wire, 932);
    EXPECT_EQ(ToDeviceText(host, 932), std::optional<std::string>(wire));
}

TEST(DeviceTextInput, InvalidUtf8IsRefused) {
    EXPECT_FALSE(IsValidUtf8("a\xFF"));
    EXPECT_FALSE(IsValidUtf8("\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    EXPECT_FALSE(ToDeviceText("a\xFF", 1252).has_value());
}

}  // namespace
}  // namespace kemo
