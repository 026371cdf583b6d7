// SPDX-License-Identifier: MIT
#include "app/windows/TextShortening.h"

#include <gtest/gtest.h>

namespace kemo::app {
namespace {

struct ShorteningCase {
    const char* name;
    QString text;
    int maxBytes;
    QString expected;
};

void PrintTo(const ShorteningCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortenToBytesTest : public ::testing::TestWithParam<ShorteningCase> {};

TEST_P(ShortenToBytesTest, CutsAfterTheCharacterThatReachesTheLimit) {
    const ShorteningCase& c = GetParam();
    EXPECT_EQ(ShortenToBytes(c.text, c.maxBytes).toStdString(), c.expected.toStdString());
}

const QString k60 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567");
const QString k36 = k60.left(36);
const QString k35 = k60.left(35);

INSTANTIATE_TEST_SUITE_P(
    Table, ShortenToBytesTest,
    ::testing::Values(
        ShorteningCase{"SixtySingleByteCharactersToFortyFive", k60, 45,
                       k60.left(45) + QStringLiteral("...")},
        ShorteningCase{"FiftySingleByteCharactersToThirtySix", k60.left(50), 36,
                       k36 + QStringLiteral("...")},
        ShorteningCase{"ShortTextUntouched", QStringLiteral("C:\\VOICE\\A.wav"), 36,
                       QStringLiteral("C:\\VOICE\\A.wav")},
        ShorteningCase{"ExactlyTheLimitUntouched", k36, 36, k36},
        ShorteningCase{"EmptyUntouched", QString(), 36, QString()},
        // 35 bytes, then a two-byte character on bytes 36 and 37: it stays whole.
        ShorteningCase{"TwoByteCharacterOnTheLastByteKeptWhole",
                       k35 + QStringLiteral("\u00e9tude.wav"), 36,
                       k35 + QStringLiteral("\u00e9...")},
        // Korean syllables take three bytes: 34 bytes, then one on bytes 35 to 37.
        ShorteningCase{"ThreeByteCharacterAcrossTheLimitKeptWhole",
                       k60.left(34) + QStringLiteral("\ud68c\uc758.wav"), 36,
                       k60.left(34) + QStringLiteral("\ud68c...")},
        // Twelve syllables are exactly 36 bytes; the thirteenth is cut off.
        ShorteningCase{"KoreanOnlyCutOnACharacterBoundary", QString(14, QChar(0xd68c)), 36,
                       QString(12, QChar(0xd68c)) + QStringLiteral("...")},
        ShorteningCase{"FourByteCharacterKeptWhole",
                       k60.left(44) + QString::fromUtf8("\xF0\x9F\x8E\xA4") + QStringLiteral("x"),
                       45, k60.left(44) + QString::fromUtf8("\xF0\x9F\x8E\xA4...")},
        // Longer than the limit only by its last character's tail: the whole text stays, and
        // the dots still say it was over the limit.
        ShorteningCase{"LastCharacterEndsPastTheLimit", k35 + QStringLiteral("\u00e9"), 36,
                       k35 + QStringLiteral("\u00e9...")}),
    [](const ::testing::TestParamInfo<ShorteningCase>& row) { return row.param.name; });

}  // namespace
}  // namespace kemo::app
