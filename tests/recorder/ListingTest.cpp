// SPDX-License-Identifier: MIT
// Folder listings: the reply, then the listing data with its checksum word and padding.

#include <gtest/gtest.h>

#include <string>

#include "RecorderTestHost.h"
#include "tests/support/TestFiles.h"

namespace kemo::recorder::test {
namespace {

using ListingTest = RecorderTest;

// Asks the emulated recorder for folder listings as a host does and checks the bytes that come
// back. ReadListing() sends the path, takes the reply, then reads and checks the data stream that
// follows a success. The tests pick names and fields out of the returned bytes by record number
// and offset. Records 0 and 1 are the dot entries, so a folder's own entries begin at record 2.
// Files are made after Start(), so a listing has to reflect the folder as it is when asked for.
constexpr std::size_t kRecord = 140;
// Record 2, the first after the dot entries, thus begins at 16 + 2 * 140 = 296.
constexpr std::size_t kPrefix = 16;

// After a refusal only the reply is filled in and data stays empty.
struct Listing {
    ReceivedReply reply;
    Bytes data;  // the listing bytes, without checksum and padding
};

// Reads the whole stream, padding included, so that the next call starts at a fresh reply. Failed
// checks in here do not stop the caller, which has to look at the result word itself.
Listing ReadListing(TestHost& host, std::string_view path) {
    Listing listing;
    listing.reply = host.Call(kFileSystem, 3, PathPayload(path));
    EXPECT_EQ(listing.reply.length, 12u);
    EXPECT_TRUE(listing.reply.checksumMatches);
    if (listing.reply.ResultWord() != 0) {
        return listing;
    }
    const std::uint32_t length = listing.reply.PayloadWord(1);
    // The data is rounded up to whole words, one checksum word is added, and the sum is rounded up
    // to blocks of 16 words. Four records give 576 bytes or 144 words; with the checksum 145,
    // hence 10 blocks or 640 bytes. The checksum is then at 576 and padding runs from 580.
    const std::size_t words = (length + 3) / 4;
    const std::size_t streamBytes = (words + 1 + 15) / 16 * 64;
    const Bytes stream = host.ReadBytes(streamBytes);
    EXPECT_EQ(WordAt(stream, 4 * words), SumOfWords(stream, length)) << "listing checksum";
    for (std::size_t i = 4 * words + 4; i < stream.size(); ++i) {
        EXPECT_EQ(stream[i], 0) << "padding byte " << i;
    }
    EXPECT_TRUE(host.ReadStatus().state == 0) << "the listing ends at its padding";
    listing.data.assign(stream.begin(), stream.begin() + length);
    return listing;
}

// Takes the bytes up to the first zero, so names must be zero-terminated. The record must lie
// within data; nothing here checks that.
std::string NameOf(const Bytes& data, std::size_t record) {
    return std::string(reinterpret_cast<const char*>(data.data() + kPrefix + record * kRecord));
}

TEST_F(ListingTest, ListsDotEntriesThenFoldersAndFilesWithSizeAndTime) {
    Start();
    std::filesystem::create_directories(m_root.Path() / "C" / "VOICE");
    m_root.WriteFile("C/memo.wav", Bytes(1234, 7));
    // The six date and time values all differ, so swapped fields would show.
    kemo::test::SetLocalModificationTime(m_root.Path() / "C" / "memo.wav", 2021, 3, 4, 5, 6, 7);

    const Listing listing = ReadListing(Host(), "C:\\");
    ASSERT_EQ(listing.reply.ResultWord(), 0u);
    ASSERT_EQ(listing.reply.PayloadWord(2), 4u);
    ASSERT_EQ(listing.reply.PayloadWord(1), kPrefix + 4 * kRecord);
    ASSERT_EQ(listing.data.size(), kPrefix + 4 * kRecord);

    EXPECT_EQ(NameOf(listing.data, 0), ".");
    EXPECT_EQ(NameOf(listing.data, 1), "..");
    EXPECT_EQ(NameOf(listing.data, 2), "VOICE");
    EXPECT_EQ(NameOf(listing.data, 3), "memo.wav");
    for (std::size_t i = 0; i < 3; ++i) {
        // 0x10 is the directory bit of Windows file attributes. Folders must have exactly this
        // value, while the file below only needs the bit clear.
        EXPECT_EQ(listing.data[kPrefix + i * kRecord + 104], 0x10) << "record " << i;
    }
    const std::size_t file = kPrefix + 3 * kRecord;
    EXPECT_EQ(listing.data[file + 104] & 0x10, 0);
    EXPECT_EQ(WordAt(listing.data, file + 112), 1234u);
    // The year is two bytes, low byte first: 2021 is 0x07E5, stored as E5 07.
    EXPECT_EQ(listing.data[file + 116] | listing.data[file + 117] << 8, 2021);
    EXPECT_EQ(listing.data[file + 118], 3);
    EXPECT_EQ(listing.data[file + 119], 4);
    EXPECT_EQ(listing.data[file + 120], 5);
    EXPECT_EQ(listing.data[file + 121], 6);
    EXPECT_EQ(listing.data[file + 122], 7);
    for (std::size_t i = file + 123; i < file + kRecord; ++i) {
        EXPECT_EQ(listing.data[i], 0) << "record byte " << i - file;
    }
}

TEST_F(ListingTest, SubfolderPathWithOrWithoutTrailingBackslashAndAnyCase) {
    Start();
    m_root.WriteFile("C/VOICE/a.wav", Bytes(10, 1));
    // The folder on disk is VOICE, so the last spelling is found only if case is ignored in both
    // drive and name.
    for (const char* path : {"C:\\VOICE\\", "C:\\VOICE", "c:\\voice\\"}) {
        const Listing listing = ReadListing(Host(), path);
        ASSERT_EQ(listing.reply.ResultWord(), 0u) << path;
        ASSERT_EQ(listing.reply.PayloadWord(2), 3u) << path;
        EXPECT_EQ(NameOf(listing.data, 2), "a.wav") << path;
    }
}

TEST_F(ListingTest, MissingFolderOrAFileIsRefusedWithoutListingData) {
    Start();
    m_root.WriteFile("C/a.wav", Bytes(10, 1));
    // In turn: a missing folder, a file named as a folder, a drive this test puts nothing in, and
    // a step above the top of C.
    for (const char* path : {"C:\\NOPE\\", "C:\\a.wav\\", "D:\\", "C:\\..\\"}) {
        const ReceivedReply reply = Host().Call(kFileSystem, 3, PathPayload(path));
        EXPECT_NE(reply.ResultWord(), 0u) << path;
        EXPECT_EQ(Host().ReadStatus().state, 0) << path << ": no data follows a refusal";
    }
}

TEST_F(ListingTest, EntriesTheHostCouldNotNameAreListedUnderAnAliasAndLinksCounted) {
    Start();
    m_root.WriteFile("C/ok.txt", Bytes(1, 1));
    m_root.WriteFile("C/" + std::string(39, 'L'), Bytes(1, 1));
    m_root.WriteFile("C/back\\slash", Bytes(1, 1));
    std::filesystem::create_symlink("/etc", m_root.Path() / "C" / "link");

    const Listing listing = ReadListing(Host(), "C:\\");
    // The link is not listed, but counted.
    ASSERT_EQ(listing.reply.PayloadWord(2), 6u);
    // 36 letters and "~1" make 38 characters, one fewer than the name on disk.
    EXPECT_EQ(NameOf(listing.data, 2), std::string(36, 'L') + "~1");
    EXPECT_EQ(NameOf(listing.data, 3), "back_slash~1");
    EXPECT_EQ(NameOf(listing.data, 4), "ok.txt");
}

TEST_F(ListingTest, CharactersTheCodePageCannotHoldAreListedReplacedOrUnderAnAlias) {
    Start();
    // Both names are two characters that each become one underscore, so both come to "__.txt".
    m_root.WriteFile("C/\xE6\x97\xA5\xE6\x9C\xAC.txt", Bytes(1, 1));  // not in code page 1252
    m_root.WriteFile("C/\xE6\x97\xA5\xE6\x97\xA5.txt", Bytes(1, 1));  // replaced the same way
    m_root.WriteFile("C/ok.txt", Bytes(1, 1));

    const Listing listing = ReadListing(Host(), "C:\\");
    // The second file would answer to the same name as the first: it is listed under an alias.
    ASSERT_EQ(listing.reply.PayloadWord(2), 5u);
    EXPECT_EQ(NameOf(listing.data, 2), "__.txt");
    // The alias mark goes before the extension, which stays intact.
    EXPECT_EQ(NameOf(listing.data, 3), "__~1.txt");
    EXPECT_EQ(NameOf(listing.data, 4), "ok.txt");
}

TEST_F(ListingTest, AFolderWithMoreEntriesThanAListingCarriesAnnouncesThemAll) {
    Start();
    // Counting from 1000 keeps the numbers at four digits, so sorting by name is sorting by
    // number.
    for (int i = 0; i < 600; ++i) {
        m_root.WriteFile("C/F" + std::to_string(1000 + i) + ".WAV", Bytes(1, 1));
    }

    const Listing listing = ReadListing(Host(), "C:\\");
    EXPECT_EQ(listing.reply.PayloadWord(2), 602u);
    EXPECT_EQ(listing.reply.PayloadWord(1), 16u + 511u * 140u);
    // The data stops after 511 records, though 602 entries are announced. Record 510 is the last;
    // less the two dot entries it is file 508, hence F1508.
    EXPECT_EQ(NameOf(listing.data, 510), "F1508.WAV");
}

TEST_F(ListingTest, NamesTravelInTheConfiguredCodePage) {
    RecorderConfig config = BaseConfig();
    config.codePage = 949;
    Start(config);
    m_root.WriteFile("C/\xEC\x9D\x8C\xEC\x84\xB1.wav", Bytes(3, 1));  // "음성" in UTF-8

    const Listing listing = ReadListing(Host(), "C:\\");
    ASSERT_EQ(listing.reply.PayloadWord(2), 3u);
    // Each of the two Korean characters shrinks from three bytes to two: EC 9D 8C becomes C0 BD,
    // and EC 84 B1 becomes BC BA.
    EXPECT_EQ(NameOf(listing.data, 2), "\xC0\xBD\xBC\xBA.wav");  // the same name in CP949
}

}  // namespace
}  // namespace kemo::recorder::test
