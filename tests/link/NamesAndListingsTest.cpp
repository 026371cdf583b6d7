// SPDX-License-Identifier: MIT
// Name shortening, the code-page crossing and the parsing of listing data.
#include <gtest/gtest.h>

#include <cstring>

#include "link/DeviceText.h"
#include "link/ListingFormat.h"
#include "link/NameShortening.h"
#include "link/WireFormat.h"

namespace kemo {
namespace {

// Checks how names and folder listings cross between the recorder's bytes and the program's text.
// Shortening is tested on plain strings, conversion in both directions through code pages, and
// parsing on listings built byte by byte with Listing. The later tests join these: a name is
// parsed out of a listing, turned into host text, and must return to the very bytes it came from.
// The code page of the wire is state shared by the whole process, so tests that change it restore
// it.
struct ShortenCase {
    const char* name;
    std::string input;
    std::string expected;
    int codePage = 1252;
};

class ShortenTest : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenTest, CutsTheBaseNeverTheExtension) {
    EXPECT_EQ(ShortenDeviceName(GetParam().input, GetParam().codePage), GetParam().expected);
}

// The lengths are chosen to exceed the 38 bytes to which the expected names are cut.
const std::string k40(40, 'b');
const std::string k42(42, 'a');
// 37 single-byte characters and then a two-byte one: the cut falls after the whole pair.
const std::string kTwoByteAtCut = std::string(37, 'x') + "\xB0\xA1" + "yyyy";

// The last component is cut to 38 bytes with its extension counted in: 40 letters and ".wav"
// become 34 letters and ".wav". A two-byte character that starts at byte 38 is kept whole, so that
// name ends up with 39 bytes. A dot in first place starts no extension, so the name is cut at its
// end like one without a dot. Folders before the last separator keep their length, however long
// they are.
INSTANTIATE_TEST_SUITE_P(
    Names, ShortenTest,
    ::testing::Values(
        ShortenCase{"FortyTwoCharactersNoDot", "C:\\" + k42, "C:\\" + std::string(38, 'a')},
        ShortenCase{"FortyPlusExtension", "D:\\VOICE\\" + k40 + ".wav",
                    "D:\\VOICE\\" + std::string(34, 'b') + ".wav"},
        ShortenCase{"TwoByteCharacterAtTheCut", "C:\\" + kTwoByteAtCut,
                    "C:\\" + std::string(37, 'x') + "\xB0\xA1", 949},
        ShortenCase{"LeadingDotIsNoExtension", "C:\\." + std::string(45, 'h'),
                    "C:\\." + std::string(37, 'h')},
        ShortenCase{"ShortNameUnchanged", "C:\\VOICE\\a.mp3", "C:\\VOICE\\a.mp3"},
        ShortenCase{"TrailingBackslashesDropped", "C:\\NEW\\\\", "C:\\NEW"},
        ShortenCase{"BareName", k42 + ".txt", std::string(34, 'a') + ".txt"},
        ShortenCase{"OnlyTheLastComponent", "C:\\" + k42 + "\\x", "C:\\" + k42 + "\\x"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DeviceText, RoundTripsThroughTheKoreanCodePage) {
    const std::string utf8 = "\xEB\x85\xB9\xEC\x9D\x8C.wav";  // "녹음.wav"
    // Each Korean syllable takes three bytes in UTF-8 and two in code page 949, so the name
    // shrinks from ten bytes to eight. Lengths must therefore be measured on the side they are
    // meant for.
    const auto wire = ToDeviceText(utf8, 949);
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(*wire, "\xB3\xEC\xC0\xBD.wav");
    EXPECT_EQ(FromDeviceText(*wire, 949), utf8);
}

TEST(DeviceText, ANameTheCodePageCannotHoldIsRefused) {
    // Conversion towards the device gives no value instead of a substitute character, since a
    // changed name would point at another file.
    EXPECT_FALSE(ToDeviceText("\xEB\x85\xB9", 1252).has_value());
    EXPECT_EQ(ToDeviceText("caf\xC3\xA9", 1252), std::optional<std::string>("caf\xE9"));
}

TEST(DeviceText, BytesTheCodePageCannotMapShowAsReplacementCharacters) {
    // The direction from the device is lenient: 0x81 has no character in code page 1252 and
    // becomes U+FFFD, three bytes in UTF-8. Text with such a replacement no longer tells which
    // byte it stood for.
    EXPECT_EQ(FromDeviceText("a\x81z", 1252), "a\xEF\xBF\xBDz");
}

// The numbers are Windows language identifiers, with the primary language in the low ten bits. For
// Chinese that part is not enough: 2052 (0x0804) and 1028 (0x0404) share it and need 936 and 950.
// The last one, 16394 (0x400A), has high sublanguage bits and still has to give 1252.
TEST(DeviceText, LanguagesPickTheirCodePages) {
    EXPECT_EQ(CodePageForLanguage(1042), 949);
    EXPECT_EQ(CodePageForLanguage(1041), 932);
    EXPECT_EQ(CodePageForLanguage(2052), 936);
    EXPECT_EQ(CodePageForLanguage(1028), 950);
    EXPECT_EQ(CodePageForLanguage(1049), 1251);
    EXPECT_EQ(CodePageForLanguage(1045), 1250);
    EXPECT_EQ(CodePageForLanguage(1055), 1254);
    EXPECT_EQ(CodePageForLanguage(1031), 1252);
    EXPECT_EQ(CodePageForLanguage(16394), 1252);
}

// ---- listing data ----

struct RecordSpec {
    std::string name;
    // 0x20 makes a plain file; rows that stand for folders pass 0x10.
    std::uint8_t attributes = 0x20;
    std::uint32_t size = 0;
};

std::vector<std::uint8_t> Listing(const std::vector<RecordSpec>& records) {
    // Zero-filled, so a shorter name gets its terminating NUL for nothing and the fields not set
    // below read as zero.
    std::vector<std::uint8_t> data(kListingPrefixBytes + records.size() * kListingRecordBytes, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint8_t* r = data.data() + kListingPrefixBytes + i * kListingRecordBytes;
        // The name field has 104 bytes. A name of exactly that length fills it and leaves no NUL,
        // which is how a malformed record is made.
        std::memcpy(r, records[i].name.data(), std::min<std::size_t>(records[i].name.size(), 104));
        r[104] = records[i].attributes;
        wire::StoreWord(r + 112, records[i].size);
        // The year is stored low byte first: 2007 is 0x07D7, so 0xD7 and then 0x07. Month, day,
        // hour, minute and second follow with one byte each, all different so that swapped fields
        // show up.
        r[116] = 2007 & 0xFF;
        r[117] = 2007 >> 8;
        r[118] = 7;
        r[119] = 17;
        r[120] = 9;
        r[121] = 5;
        r[122] = 3;
    }
    return data;
}

TEST(ListingParse, ReadsEveryField) {
    const auto data =
        Listing({{".", 0x10}, {"..", 0x10}, {"VOICE", 0x10, 999}, {"a.mp3", 0x20, 1234}});
    std::vector<ListingRecord> records;
    // The record count is passed separately from the data, as the two can disagree; the next test
    // makes them do so.
    ASSERT_EQ(ParseListing(data, 4, records), ListingParse::Ok);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(IsDotEntry(records[0].name));
    EXPECT_TRUE(records[2].IsFolder());
    EXPECT_EQ(records[3].name, "a.mp3");
    EXPECT_FALSE(records[3].IsFolder());
    EXPECT_EQ(records[3].size, 1234u);
    EXPECT_EQ(records[3].year, 2007);
    EXPECT_EQ(records[3].month, 7);
    EXPECT_EQ(records[3].day, 17);
    EXPECT_EQ(records[3].hour, 9);
    EXPECT_EQ(records[3].minute, 5);
    EXPECT_EQ(records[3].second, 3);
}

TEST(ListingParse, ACountBeyondTheDataIsCutToTheRecordsPresent) {
    const auto data = Listing({{"a"}, {"b"}});
    std::vector<ListingRecord> records;
    // 600 records are claimed and two are present: both are delivered, and Cut tells the caller
    // that the list is incomplete.
    EXPECT_EQ(ParseListing(data, 600, records), ListingParse::Cut);
    EXPECT_EQ(records.size(), 2u);
    // Ten bytes hold no whole record. The vector still has two entries from the call before, so
    // finding it empty also proves that each call starts by clearing it.
    EXPECT_EQ(ParseListing(std::span<const std::uint8_t>(data.data(), 10), 1, records),
              ListingParse::Cut);
    EXPECT_TRUE(records.empty());
}

TEST(ListingParse, ANameWithoutItsNulIsRefused) {
    // The first record is good, yet nothing is delivered: a missing NUL condemns the whole
    // listing, unlike an unsafe name, which costs just its own record.
    const auto data = Listing({{"ok"}, {std::string(104, 'z')}});
    std::vector<ListingRecord> records;
    EXPECT_EQ(ParseListing(data, 2, records), ListingParse::Malformed);
    EXPECT_TRUE(records.empty());
}

// ---- names a device may list ----

// Listed around the name under test: the entries that must survive it.
std::vector<RecordSpec> AroundName(const std::string& name) {
    // The name under test is always record 3, and the sizes 11, 22 and 33 differ so that a record
    // read at a wrong offset is noticed.
    return {{".", 0x10},
            {"..", 0x10},
            {"keep.wav", 0x20, 11},
            {name, 0x20, 22},
            {"after.wav", 0x20, 33}};
}

std::vector<std::string> NamesOf(const std::vector<ListingRecord>& records) {
    std::vector<std::string> names;
    for (const ListingRecord& record : records) {
        names.push_back(record.name);
    }
    return names;
}

class UnsafeNameTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UnsafeNameTest, IsLeftOutAndTheOthersAreListed) {
    const auto data = Listing(AroundName(GetParam()));
    std::vector<ListingRecord> records;

    EXPECT_FALSE(IsSafeEntryName(GetParam()));
    // LeftOut is separate from Ok so that a caller can tell that the folder holds more than it was
    // given.
    EXPECT_EQ(ParseListing(data, 5, records), ListingParse::LeftOut);
    EXPECT_EQ(NamesOf(records), (std::vector<std::string>{".", "..", "keep.wav", "after.wav"}));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].size, 33u) << "the records after it are read at their own places";
}

// These names would change the path they are put into: separators of either kind, a drive colon,
// control bytes. After a plain letter such as 'a' a backslash can only be a separator, while after
// a byte such as 0x95 it may be half of a character. That second kind is accepted in the suite
// further below, but not when a dot entry follows it.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeNameTest,
    ::testing::Values("a\\..\\b", "a\\..", "a\\b", "\\x", "../etc", "a/b", "C:x", "a:b",
                      std::string("tab\tname"), std::string("\x01", 1), "end\x1F",
                      // A backslash after a byte that is the second of a character already.
                      "\x81\x81\\x",
                      // No code page has '/', ':' or a control byte as a second byte.
                      "\x83/x", "\x83:x", std::string("\x83\x0A", 2),
                      // Read in a single-byte code page the backslash separates: no way up
                      // may follow it.
                      "\x95\\..", "\x95\\.", "\xE9\\..", std::string()));

// The two dot entries fail the name check but are kept, and the result is Ok rather than LeftOut.
// Code that walks the records has to skip them with IsDotEntry.
TEST(ListingParse, DotEntriesAreKeptForTheCallersToSkip) {
    EXPECT_FALSE(IsSafeEntryName("."));
    EXPECT_FALSE(IsSafeEntryName(".."));
    const auto data = Listing({{"."}, {".."}, {"a"}});
    std::vector<ListingRecord> records;
    EXPECT_EQ(ParseListing(data, 3, records), ListingParse::Ok);
    EXPECT_EQ(NamesOf(records), (std::vector<std::string>{".", "..", "a"}));
}

// Nine records are claimed, three are present and one of those is unsafe. Only one result can be
// returned and Cut wins, so Cut does not mean that every name present was delivered.
TEST(ListingParse, ACutListingWithAnUnsafeNameIsCut) {
    const auto data = Listing({{"a"}, {"b/c"}, {"d"}});
    std::vector<ListingRecord> records;
    EXPECT_EQ(ParseListing(data, 9, records), ListingParse::Cut);
    EXPECT_EQ(NamesOf(records), (std::vector<std::string>{"a", "d"}));
}

// A backslash that can only be the second byte of a two-byte character, in the recorder's
// code page, whatever the program's own.
struct TrailBackslashCase {
    const char* name;
    // The bytes as the recorder stores them, which the round trip must reproduce exactly.
    std::string wire;
    int programCodePage;
    std::string shown;  // as the panes show the name
};

// GoogleTest prints parameters through this operator; without it a failing row would show as a
// dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const TrailBackslashCase& row) {
    return out << row.name;
}

class TrailBackslashTest : public ::testing::TestWithParam<TrailBackslashCase> {};

TEST_P(TrailBackslashTest, IsListedWithoutASeparatorAndGoesBackAsItsBytes) {
    const TrailBackslashCase& row = GetParam();
    const auto data = Listing(AroundName(row.wire));
    std::vector<ListingRecord> records;

    ASSERT_EQ(ParseListing(data, 5, records), ListingParse::Ok);
    ASSERT_EQ(records.size(), 5u);
    // The parser hands out the device's bytes unchanged; conversion is a separate step, below.
    EXPECT_EQ(records[3].name, row.wire);
    EXPECT_EQ(records[3].size, 22u);

    // The host form must hold no backslash, since code that splits paths would take it for a
    // folder boundary. The byte is carried as an escape instead, which is why the way back can
    // restore it.
    const std::string host = FromDeviceName(records[3].name, row.programCodePage);
    EXPECT_EQ(host.find('\\'), std::string::npos) << EscapedBytesAsHex(host);
    // The shown form replaces escapes with U+FFFD and is for display only; the conversions back
    // start from host, which still knows the bytes.
    EXPECT_EQ(ShownDeviceName(host), row.shown);
    EXPECT_EQ(ToDeviceText(host, row.programCodePage), std::optional<std::string>(row.wire));
    // Within a full path the real separators stay backslashes while the escape becomes byte 0x5C
    // again, so both kinds can stand in one string.
    EXPECT_EQ(ToDeviceText("D:\\VOICE\\" + host, row.programCodePage),
              std::optional<std::string>("D:\\VOICE\\" + row.wire));
    // The hex spelling of the escapes is a second form of the same name and must lead back to the
    // same bytes.
    EXPECT_EQ(ToDeviceText(HexAsEscapedBytes(EscapedBytesAsHex(host)), row.programCodePage),
              std::optional<std::string>(row.wire));
}

const std::string kBullet = "\xE2\x80\xA2";      // 0x95 in 1252
const std::string kReplaced = "\xEF\xBF\xBD";    // U+FFFD
const std::string kHyou = "\xE8\xA1\xA8";        // 表, 0x95 0x5C in 932
const std::string kHalfWidthA = "\xEF\xBD\xB1";  // ｱ, 0xB1 in 932
const std::string kKou = "\xE5\x8A\x9F";         // 功, 0xA5 0x5C in 950

// The same bytes are read under several program code pages. 0x95 0x5C is one character in 932, but
// in 1252 it is a bullet followed by a byte that has to be escaped. 0xB1 is a whole half-width
// character in 932, so the pair starts only after it. 0xA5 leads a pair in 950 but not in 932, so
// accepting a name cannot depend on a single code page.
INSTANTIATE_TEST_SUITE_P(
    Names, TrailBackslashTest,
    ::testing::Values(
        TrailBackslashCase{"JapaneseReadInWestern", "\x95\x5C.wav", 1252,
                           kBullet + kReplaced + ".wav"},
        TrailBackslashCase{"JapaneseAloneReadInWestern", "\x95\x5C", 1252, kBullet + kReplaced},
        TrailBackslashCase{"JapaneseAfterHalfWidthKatakanaReadInWestern", "\xB1\x95\x5C.wav", 1252,
                           "\xC2\xB1" + kBullet + kReplaced + ".wav"},
        TrailBackslashCase{"JapaneseTwiceReadInWestern", "\x95\x5C\x95\x5C", 1252,
                           kBullet + kReplaced + kBullet + kReplaced},
        TrailBackslashCase{"JapaneseReadInJapanese", "\x95\x5C.wav", 932, kHyou + ".wav"},
        TrailBackslashCase{"KatakanaReadInJapanese", "\x83\x5C.txt", 932,
                           "\xE3\x82\xBD.txt"},  // ソ
        TrailBackslashCase{"JapaneseAfterHalfWidthKatakanaReadInJapanese", "\xB1\x95\x5C.wav", 932,
                           kHalfWidthA + kHyou + ".wav"},
        // 0x85 leads a row Shift-JIS leaves empty: both bytes stay escapes.
        TrailBackslashCase{"UnassignedPairReadInJapanese", "\x85\x5C.wav", 932,
                           kReplaced + kReplaced + ".wav"},
        TrailBackslashCase{"TraditionalChineseReadInWestern", "\xA5\x5C.mp3", 1252,
                           "\xC2\xA5" + kReplaced + ".mp3"},
        TrailBackslashCase{"TraditionalChineseReadInTraditionalChinese", "\xA5\x5C.mp3", 950,
                           kKou + ".mp3"},
        TrailBackslashCase{"JapaneseReadInCyrillic", "\x95\x5C.wav", 1251,
                           kBullet + kReplaced + ".wav"}),
    [](const auto& row) { return std::string(row.param.name); });

// The code page of the wire for one test.
class ScopedWireCodePage {
public:
    // The old value is read in the initialiser, before the body replaces it; the other way round
    // the destructor would restore the new one.
    explicit ScopedWireCodePage(int codePage) : m_saved(WireCodePage()) {
        SetWireCodePage(codePage);
    }
    // Runs on every way out of the test, including a failed ASSERT, so later tests do not inherit
    // the code page.
    ~ScopedWireCodePage() { SetWireCodePage(m_saved); }

private:
    int m_saved;
};

TEST(ShortenDoubleByte, ATrailByteBackslashIsNoSeparator) {
    ScopedWireCodePage japanese(932);
    // No code page is passed here, so the call falls back on the wire's. In 932 the bytes 0x83
    // 0x5C are one character, and the name does not end in a separator.
    EXPECT_EQ(ShortenDeviceName("C:\\\x83\x5C"), "C:\\\x83\x5C");
    // The third byte after the drive prefix is a backslash of its own and is dropped; stripping
    // one more would break the character before it.
    EXPECT_EQ(ShortenDeviceName("C:\\\x83\x5C\\"), "C:\\\x83\x5C");
    // The string has separators at 2 and 4, and the byte 0x5C at index 6 belongs to a character,
    // so the last separator is 4.
    EXPECT_EQ(LastSeparator("C:\\A\\\x83\x5C"), 4u);
}

TEST(ShortenDoubleByte, InASingleByteCodePageTheBackslashSeparates) {
    ScopedWireCodePage western(1252);
    // The same bytes as in the test above: in 1252 no byte leads a pair, so 0x5C is a trailing
    // separator and goes, leaving 0x83 alone.
    EXPECT_EQ(ShortenDeviceName("C:\\\x83\x5C"), "C:\\\x83");
}

}  // namespace
}  // namespace kemo
