// SPDX-License-Identifier: MIT
// The link and the emulated recorder each keep their own definition of the wire, as the
// program and the recorder's firmware do: the recorder is the peer the link is tested against,
// so one shared definition would let a wrong command word or record offset pass every test of
// the two together. Here the two definitions are held against each other and against the
// protocol's numbers: every command word, the block and stream layouts, the listing record.
#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "link/LinkTypes.h"
#include "link/ListingFormat.h"
#include "link/RequestPayload.h"
#include "link/WireFormat.h"
#include "recorder/FolderListing.h"
#include "recorder/RecorderStorage.h"
#include "recorder/RecorderWire.h"
#include "recorder/WireText.h"
#include "tests/support/TestFiles.h"

namespace kemo {
namespace {

namespace lw = kemo::wire;
namespace rw = kemo::recorder::wire;

// Holds lw, the link's definitions, against rw, the recorder's. Constants and command words are
// compared directly; messages, status blocks and data streams are built by rw functions and taken
// apart by lw functions at fixed offsets, so a shift on either side shows. The listing fixture
// goes one step further: it makes real files in a temporary folder, lets the recorder code list
// them and hands the bytes to ParseListing. The byte patterns come from a size and a seed, which
// makes a failing case repeatable.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
    const std::string bytes = test::PatternBytes(size, seed);
    return {bytes.begin(), bytes.end()};
}

// Each side's class and code sit in fields of their own, so a row cannot pass by comparing one
// side's constant with itself. The label ends up in the test's name, where GoogleTest takes
// letters, digits and underscores and wants no two alike.
struct CommandCase {
    const char* label;
    std::uint8_t linkClass;
    std::uint8_t linkCode;
    std::uint8_t recorderClass;
    std::uint8_t recorderCode;
    std::uint32_t word;  // as the protocol numbers it
};

class CommandWordTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandWordTest, BothSidesFrameTheSameWords) {
    const CommandCase& c = GetParam();
    const std::uint32_t linkWord = lw::CommandWord(c.linkClass, c.linkCode);

    // Each side is held against the literal and not against the other, so a mistake made alike on
    // both sides still fails.
    EXPECT_EQ(linkWord, c.word);
    EXPECT_EQ(rw::CommandWord(c.recorderClass, c.recorderCode), c.word);
    EXPECT_EQ(lw::CheckWord(linkWord), rw::CheckWord(c.word));
}

// The words share the upper half 0xCD75 and the byte 0x01 below it; the lowest byte tells the
// commands apart. Nothing ties this list to the constants, so a new command is checked once it
// gets a row here.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandWordTest,
    ::testing::Values(CommandCase{"NextChunk", lw::kClassTransfer, lw::kCodeNextChunk,
                                  rw::kClassTransfer, rw::kCodeNextChunk, 0xCD750105u},
                      CommandCase{"Handshake", lw::kClassDevice, lw::kCodeHandshake,
                                  rw::kClassDevice, rw::kCodeHandshake, 0xCD750140u},
                      CommandCase{"DeviceInfo", lw::kClassDevice, lw::kCodeDeviceInfo,
                                  rw::kClassDevice, rw::kCodeDeviceInfo, 0xCD750141u},
                      CommandCase{"Firmware", lw::kClassDevice, lw::kCodeFirmware, rw::kClassDevice,
                                  rw::kCodeFirmware, 0xCD750147u},
                      CommandCase{"DeviceState", lw::kClassDevice, lw::kCodeDeviceState,
                                  rw::kClassDevice, rw::kCodeDeviceState, 0xCD75014Cu},
                      CommandCase{"DriveInfo", lw::kClassFileSystem, lw::kCodeDriveInfo,
                                  rw::kClassFileSystem, rw::kCodeDriveInfo, 0xCD750180u},
                      CommandCase{"Format", lw::kClassFileSystem, lw::kCodeFormat,
                                  rw::kClassFileSystem, rw::kCodeFormat, 0xCD750181u},
                      CommandCase{"Listing", lw::kClassFileSystem, lw::kCodeListing,
                                  rw::kClassFileSystem, rw::kCodeListing, 0xCD750183u},
                      CommandCase{"MakeFolder", lw::kClassFileSystem, lw::kCodeMakeFolder,
                                  rw::kClassFileSystem, rw::kCodeMakeFolder, 0xCD750184u},
                      CommandCase{"DeleteFolder", lw::kClassFileSystem, lw::kCodeDeleteFolder,
                                  rw::kClassFileSystem, rw::kCodeDeleteFolder, 0xCD750185u},
                      CommandCase{"Rename", lw::kClassFileSystem, lw::kCodeRename,
                                  rw::kClassFileSystem, rw::kCodeRename, 0xCD750186u},
                      CommandCase{"Download", lw::kClassFileSystem, lw::kCodeDownload,
                                  rw::kClassFileSystem, rw::kCodeDownload, 0xCD750187u},
                      CommandCase{"Upload", lw::kClassFileSystem, lw::kCodeUpload,
                                  rw::kClassFileSystem, rw::kCodeUpload, 0xCD750188u},
                      CommandCase{"DeleteFile", lw::kClassFileSystem, lw::kCodeDeleteFile,
                                  rw::kClassFileSystem, rw::kCodeDeleteFile, 0xCD750189u}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(WireAgreementTest, BlocksAndHeadersHaveOneSize) {
    EXPECT_EQ(lw::kBlockSize, rw::kBlockBytes);
    EXPECT_EQ(lw::kBlockSize, 64u);
    EXPECT_EQ(lw::kHeaderPayloadBytes, rw::kBlockBytes - rw::kHeaderBytes);
    EXPECT_EQ(lw::kMagic, rw::kMagic);
    EXPECT_EQ(lw::kStatusBase, rw::kCommandBase);
    // Goes one byte at a time, from an empty payload to twice the recorder's limit, so an
    // off-by-one at a block edge cannot slip between samples.
    for (std::size_t length = 0; length <= 2 * rw::kMaxRequestPayload; ++length) {
        ASSERT_EQ(lw::MessageBlocks(length), rw::MessageBlocks(length)) << length << " bytes";
    }
    // Every request the link builds is one the recorder takes.
    EXPECT_LE(kPathRequestLimit, rw::kMaxRequestPayload);
    EXPECT_LE(kRenameRequestLimit, rw::kMaxRequestPayload);
}

// The recorder frames a message; the link reads every field of it where it looks for them.
TEST(WireAgreementTest, AFramedMessageReadsBackFieldByField) {
    // The lengths sit around the edges. With 16 header bytes and a 4-byte checksum, 44 payload
    // bytes fill one block exactly (16 + 44 + 4 = 64); 45 are padded to 48 and make 68, so a
    // second block starts.
    for (const std::size_t length : {0u, 1u, 4u, 43u, 44u, 45u, 48u, 49u, 100u, 1024u}) {
        SCOPED_TRACE(std::to_string(length) + " payload bytes");
        const std::uint32_t command = rw::CommandWord(rw::kClassFileSystem, rw::kCodeListing);
        const std::vector<std::uint8_t> payload = Pattern(length, static_cast<unsigned>(length));
        // 0x01020304 has four different bytes, so a swapped byte order or a read at a wrong offset
        // cannot give the same number.
        const std::vector<std::uint8_t> message =
            rw::FrameMessage(command, rw::CheckWord(command), 0x01020304u, payload);

        // The reads below go by raw pointer and check no bounds, so a message of the wrong size
        // has to end the test here.
        ASSERT_EQ(message.size(), lw::MessageBlocks(length) * lw::kBlockSize);
        EXPECT_EQ(lw::LoadWord(message.data()),
                  lw::CommandWord(lw::kClassFileSystem, lw::kCodeListing));
        EXPECT_EQ(lw::LoadWord(message.data() + 4), lw::CheckWord(command));
        EXPECT_EQ(lw::LoadWord(message.data() + 8), length);
        EXPECT_EQ(lw::LoadWord(message.data() + 12), 0x01020304u);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), message.begin() + 16));
        // Four header words and the padded payload come under the checksum, which follows them.
        // For 45 bytes that is 12 + 4 = 16 words, which puts the checksum at byte 64, the start of
        // the second block.
        const std::size_t words = lw::WordCount(length) + 4;
        EXPECT_EQ(lw::LoadWord(message.data() + 4 * words), lw::WordSum(message.data(), words));
        // What is left of the last block must be zero. At 43 and 44 bytes the checksum ends the
        // block, the range is empty and all_of holds.
        EXPECT_TRUE(std::all_of(message.begin() + 4 * words + 4, message.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(WireAgreementTest, AStatusBlockIsWhatTheLinkTakesForOne) {
    for (const auto& [recorderState, linkState] :
         {std::pair{rw::kStateIdle, lw::kStateIdle},
          std::pair{rw::kStateTransfer, lw::kStateTransfer}}) {
        // 0x00012345 needs more than 16 bits, so a count read too narrowly would differ.
        const std::vector<std::uint8_t> block = rw::StatusBlock(recorderState, 0x00012345u);

        ASSERT_EQ(block.size(), lw::kBlockSize);
        const std::uint32_t word = lw::LoadWord(block.data());
        EXPECT_TRUE(lw::IsStatusWord(word));
        EXPECT_EQ(lw::StateOf(word), linkState);
        // The buffer count, where the link reads it before sending more.
        EXPECT_EQ(lw::LoadWord(block.data() + 16), 0x00012345u);
    }
    // Busy is checked just for not reading as idle. The block is a temporary that lives until the
    // comparison is done, so the pointer into it holds.
    EXPECT_NE(lw::StateOf(lw::LoadWord(rw::StatusBlock(rw::kStateBusy, 0).data())), lw::kStateIdle);
}

// Listing data and uploaded files cross as a raw stream: the data, its checksum word, whole
// blocks.
TEST(WireAgreementTest, ADataStreamEndsWhereTheLinkStopsReading) {
    // There is no header here, so the edge moves: 60 bytes are 15 words, and with the checksum 16
    // words or 64 bytes, one block. 61 bytes are padded to 16 words, make 68 bytes and take 128.
    for (const std::size_t size : {1u, 3u, 4u, 59u, 60u, 61u, 64u, 1000u, 4096u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::vector<std::uint8_t> data = Pattern(size, 7);
        const std::vector<std::uint8_t> framed = rw::FrameData(data);

        ASSERT_EQ(framed.size(), lw::RoundUp(4 * (lw::WordCount(size) + 1), lw::kBlockSize));
        // Padded after FrameData has run, so that the recorder's own padding is under test. The
        // sum goes over whole words, and the padded size is also the checksum's offset in the
        // stream.
        data.resize(4 * lw::WordCount(size), 0);
        EXPECT_EQ(lw::LoadWord(framed.data() + data.size()),
                  lw::WordSum(data.data(), lw::WordCount(size)));
    }
}

TEST(WireAgreementTest, TheListingLayoutHasOneShape) {
    EXPECT_EQ(kListingPrefixBytes, recorder::kListingPrefixBytes);
    EXPECT_EQ(kListingRecordBytes, recorder::kListingRecordBytes);
    EXPECT_EQ(kListingNameBytes, recorder::kListingNameBytes);
    EXPECT_EQ(kAttributeFolder, recorder::kAttributeFolder);
    // The longest listing the recorder sends fits the program's buffer whole.
    EXPECT_GE(ListingBuffer::kCapacity,
              recorder::kListingPrefixBytes +
                  recorder::kMaxListingRecords * recorder::kListingRecordBytes);
}

// The recorder lists a folder; the link reads each record field back as it was on disk.
class ListingAgreementTest : public ::testing::Test {
protected:
    ~ListingAgreementTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path m_root = std::filesystem::temp_directory_path() /
                                         ("kemo-wire-agreement-" + std::to_string(::getpid()));
};

TEST_F(ListingAgreementTest, EveryRecordFieldReadsBack) {
    const std::filesystem::path c = m_root / "C";
    std::filesystem::create_directories(c / "VOICE");
    test::WriteBytes(c / "MEMO.WAV", test::PatternBytes(123456));
    // Set after the write, which gives the file a new time. Each field differs from the others, so
    // two swapped ones would show, and the odd second would expose rounding to even ones.
    test::SetLocalModificationTime(c / "MEMO.WAV", 2021, 3, 4, 5, 6, 7);
    // Nothing may be created in VOICE after this, since that would move the folder's time.
    test::SetLocalModificationTime(c / "VOICE", 2007, 12, 31, 23, 59, 58);
    recorder::WireText text(1252);
    const recorder::RecorderStorage storage(m_root, &text);

    const recorder::FolderListing listing = recorder::ListFolder(c, c, storage, text);
    std::vector<ListingRecord> records;
    ASSERT_EQ(ParseListing(listing.bytes, listing.recordCount, records), ListingParse::Ok);

    // The places below are fixed: the two dot entries, then the file, then the folder. ASSERT,
    // because a shorter list would be indexed past its end.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].name, ".");
    EXPECT_EQ(records[1].name, "..");
    const ListingRecord& file = records[2];
    EXPECT_EQ(file.name, "MEMO.WAV");
    EXPECT_FALSE(file.IsFolder());
    EXPECT_EQ(file.attributes, recorder::kAttributeFile);
    EXPECT_EQ(file.size, 123456u);
    EXPECT_EQ(
        std::vector<int>({file.year, file.month, file.day, file.hour, file.minute, file.second}),
        std::vector<int>({2021, 3, 4, 5, 6, 7}));
    const ListingRecord& folder = records[3];
    EXPECT_EQ(folder.name, "VOICE");
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_EQ(std::vector<int>({folder.year, folder.month, folder.day, folder.hour, folder.minute,
                                folder.second}),
              std::vector<int>({2007, 12, 31, 23, 59, 58}));
}

}  // namespace
}  // namespace kemo
