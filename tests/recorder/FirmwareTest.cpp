// SPDX-License-Identifier: MIT
// Firmware images: parameters, the data stream without a buffer limit, the image stored
// under a name of the recorder's choosing.

#include <gtest/gtest.h>

#include "RecorderTestHost.h"

namespace kemo::recorder::test {
namespace {

namespace fs = std::filesystem;

// The same number under kFileSystem starts a download, so the kDevice argument of the call is what
// selects the firmware command.
constexpr std::uint8_t kFirmware = 7;

class FirmwareTest : public RecorderTest {
protected:
    // The image size is the second of seven words, and it has to match the value in the request
    // header.
    static Bytes Parameters(std::uint32_t size) {
        Bytes payload;
        for (const std::uint32_t word : {0x1u, size, 0x100000u, 0x2u, 0u, 0u, 0u}) {
            AppendWord(payload, word);
        }
        return payload;
    }

    // Sends the image stream, then waits out the transfer status blocks for the reply.
    ReceivedReply SendImage(const Bytes& stream) {
        Host().WriteSliced(stream);
        // Blocks in state 3 are read past, and the first block that is no status is the reply. Any
        // other state ends the loop as a failure, since no reply would follow it.
        while (true) {
            Bytes block = Host().ReadBlock();
            const StatusReport status = AsStatus(block);
            if (!status.isStatus) {
                // Only the command word, the result and the checksum outcome are filled in, so a
                // caller cannot test the length or check word of this reply.
                ReceivedReply reply;
                reply.commandWord = WordAt(block, 0);
                reply.payload.assign(block.begin() + 16, block.begin() + 20);
                reply.checksumMatches = WordAt(block, 20) == SumOfWords(block, 20);
                return reply;
            }
            if (status.state != 3) {
                ADD_FAILURE() << "state " << int(status.state);
                return {};
            }
        }
    }

    std::vector<fs::path> Images() const {
        std::vector<fs::path> images;
        const fs::path folder = m_root.Path() / "firmware";
        // A missing folder means that no image was stored, and iterating over it would throw.
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                images.push_back(entry.path());
            }
        }
        return images;
    }
};

TEST_F(FirmwareTest, ImageIsStoredWholeInTheFirmwareFolder) {
    RecorderConfig config = BaseConfig();
    config.receiveBufferBytes = 4096;  // no limit applies to an image
    Start(config);
    // The size is far beyond the 4096-byte buffer and one byte over a multiple of 4, so the last
    // word is padded and the stored file must come out without the padding.
    const Bytes image = PatternBytes(70001, 8);
    const ReceivedReply start = Host().Call(kDevice, kFirmware, Parameters(70001), 70001);
    ASSERT_EQ(start.length, 4u);
    ASSERT_EQ(start.ResultWord(), 0u);
    const StatusReport status = Host().ReadStatus();
    EXPECT_EQ(status.state, 3);
    // The free count stays at 16777216 or more although the buffer was configured as 4096, so a
    // host that paces itself by this count is not held back.
    EXPECT_GE(status.count, 1u << 24);

    const ReceivedReply done = SendImage(FrameStream(image));
    EXPECT_EQ(done.commandWord, CommandWord(kDevice, kFirmware));
    EXPECT_TRUE(done.checksumMatches);
    EXPECT_EQ(done.ResultWord(), 0u);
    const auto images = Images();
    // The recorder picks the file name, so the image is found by listing the folder and not by a
    // fixed path.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(m_root.ReadFile(fs::relative(images[0], m_root.Path())), image);
    EXPECT_EQ(Host().ReadStatus().state, 0);
}

TEST_F(FirmwareTest, ImageWithAWrongChecksumIsNotStored) {
    Start();
    Bytes stream = FrameStream(PatternBytes(1000, 9));
    ASSERT_EQ(Host().Call(kDevice, kFirmware, Parameters(1000), 1000).ResultWord(), 0u);
    // The 1000 image bytes are 250 whole words, so byte 1000 is the first byte of the checksum and
    // the image itself stays intact.
    stream[1000] ^= 0x01;
    EXPECT_NE(SendImage(stream).ResultWord(), 0u);
    EXPECT_TRUE(Images().empty());
}

TEST_F(FirmwareTest, ParametersThatDisagreeWithTheSizeAreRefused) {
    Start();
    EXPECT_NE(Host().Call(kDevice, kFirmware, Parameters(1000), 999).ResultWord(), 0u);
    // Here the two sizes agree, but an image of no bytes is refused as well.
    EXPECT_NE(Host().Call(kDevice, kFirmware, Parameters(0), 0).ResultWord(), 0u);
    // Neither refusal may leave the recorder waiting for an image stream.
    EXPECT_EQ(Host().ReadStatus().state, 0);
}

}  // namespace
}  // namespace kemo::recorder::test
