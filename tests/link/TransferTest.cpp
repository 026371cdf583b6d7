// SPDX-License-Identifier: MIT
// Staged transfers byte for byte against a scripted device.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "LinkTestFixture.h"
#include "link/LinkFacade.h"
#include "link/WireFormat.h"

namespace kemo::test {
namespace {

namespace fs = std::filesystem;

// Runs downloads, uploads, listings and firmware sends against a device whose answers are
// scripted, and checks statuses, step sizes and the bytes on the wire. Answers are read in the
// order they were queued, so a test has to queue them as the link will ask: ready status, the
// command's reply, then the status blocks and data of each chunk, and a final reply where the
// command has one. The first write is the request and what follows is data. PC files live in a
// folder of their own for each test.
class TransferTest : public LinkTest {
protected:
    void SetUp() override {
        m_dir =
            fs::temp_directory_path() /
            ("kemo-transfer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterized test contains a slash, so the path can be more than one
        // level deep and the parents must be created too.
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // The base fixture finishes first; the PC files are removed only after that.
        LinkTest::TearDown();
        fs::remove_all(m_dir);
    }

    // The bytes run 3, 10, 17 and so on and repeat only after 256, so shifted or swapped data
    // would show in a comparison. The file is closed on return.
    std::string PcFile(const std::string& name, std::size_t size) {
        const fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i) {
            out.put(static_cast<char>((i * 7 + 3) & 0xFF));
        }
        return path.string();
    }
    // A file that does not exist reads as empty, so a test that cares about the difference has to
    // check for existence as well.
    static Bytes FileBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Bytes written after the request's own blocks.
    Bytes DataWrites(std::size_t requestBlocks) const {
        // Each entry of writes is one write to the device. Joining them makes the checks
        // independent of how the data was cut up.
        Bytes data;
        for (std::size_t i = requestBlocks; i < m_fake.device->writes.size(); ++i) {
            data.insert(data.end(), m_fake.device->writes[i].begin(),
                        m_fake.device->writes[i].end());
        }
        return data;
    }
    // One download step reads two status blocks: the first may be stale and is drained, the second
    // gives the free space that counts. The default of 1 MiB is more than any chunk needs.
    void QueueSpace(std::uint32_t count = 1u << 20) {
        device().Queue(StatusBlock(3, count));
        device().Queue(StatusBlock(3, count));
    }

    fs::path m_dir;
};

// ---- downloads ----

struct DownloadCase {
    // Also serves as the name of the test instance, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::size_t size;
    std::vector<std::uint32_t> stepBytes;  // bytes on the wire per step
    std::size_t checksumWord;              // where the checksum sits in the data written
};

class DownloadTest : public TransferTest, public ::testing::WithParamInterface<DownloadCase> {};

// Checks the layout of the data: the file, zeros up to a whole word, the sum of those words, then
// padding up to a whole 64-byte block.
TEST_P(DownloadTest, ChunksAndChecksumLandWhereTheDeviceExpectsThem) {
    const DownloadCase& c = GetParam();
    const std::string pc = PcFile("data.bin", c.size);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 7, Words({0})));
    // One pair of status blocks for each step; a missing pair would leave the step without an
    // answer.
    for (std::size_t i = 0; i < c.stepBytes.size(); ++i) {
        QueueSpace();
    }
    // Read once, after the last chunk and the checksum have gone out.
    device().Queue(Reply(0x80, 7, Words({0})));

    ASSERT_EQ(LinkBeginDownload(pc, "C:\\data.bin"), LinkStatus::Running);
    std::vector<std::uint32_t> steps;
    LinkStatus s = LinkStatus::Running;
    while (s == LinkStatus::Running) {
        std::uint32_t sent = 0;
        s = LinkContinueDownload(sent);
        steps.push_back(sent);
    }
    EXPECT_EQ(s, LinkStatus::Ok);
    EXPECT_EQ(steps, c.stepBytes);

    const Bytes data = DataWrites(1);
    const Bytes file = FileBytes(pc);
    ASSERT_GE(data.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), data.begin()));
    // Rounds up to whole words: 100 bytes make 25, and 32769 make 8193 with three bytes of
    // padding.
    const std::size_t words = (c.size + 3) / 4;
    EXPECT_EQ(c.checksumWord, words);
    EXPECT_EQ(WordAt(data, c.checksumWord), wire::WordSum(data.data(), words));
    for (std::size_t i = c.size; i < 4 * words; ++i) {
        EXPECT_EQ(data[i], 0) << "padding of the last word";
    }
    EXPECT_EQ(data.size() % 64, 0u);
    // Words plus one for the sum, rounded up to blocks of 16 words. For 100 bytes, (25 + 1 + 15) /
    // 16 is 2 blocks, or 128 bytes; for 32768 it is 513 blocks, or 32832 bytes.
    EXPECT_EQ(data.size(), (words + 1 + 15) / 16 * 64);
    // However large the step, no single write may exceed 4096 bytes.
    for (const Bytes& w : device().writes) {
        EXPECT_LE(w.size(), 4096u);
    }
}

// The sizes sit around the chunk limit of 32768. At exactly that size the checksum needs a block
// of its own, which goes out in the same step but is not counted in its bytes: 32832 are written
// and 32768 reported. One byte more takes a second step, whose 64 bytes hold that byte, its
// padding and the sum.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DownloadTest,
    ::testing::Values(DownloadCase{"HundredBytesInOneBlockPair", 100, {128}, 25},
                      DownloadCase{"ExactlyOneChunkThenAChecksumBlock", 32768, {32768}, 8192},
                      DownloadCase{"OneByteMoreTakesASecondStep", 32769, {32768, 64}, 8193}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TransferTest, ADownloadTheDeviceRefusesAtTheEndIs5) {
    const std::string pc = PcFile("a.bin", 100);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 7, Words({0})));
    QueueSpace();
    // A result other than 0 in the final reply turns the download into a failure although all data
    // was taken.
    device().Queue(Reply(0x80, 7, Words({9})));
    ASSERT_EQ(LinkBeginDownload(pc, "C:\\a.bin"), LinkStatus::Running);
    std::uint32_t sent = 0;
    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::BadReply);
}

TEST_F(TransferTest, ADownloadWhoseFinalReplyNeverComesIs8) {
    const std::string pc = PcFile("a.bin", 100);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 7, Words({0})));
    // Nothing is queued after the space blocks, so the data goes out and the wait for the final
    // reply runs dry.
    QueueSpace();
    ASSERT_EQ(LinkBeginDownload(pc, "C:\\a.bin"), LinkStatus::Running);
    std::uint32_t sent = 0;
    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::TimedOut);
}

TEST_F(TransferTest, FreeSpaceEqualToTheChunkMakesTheDownloadWait) {
    const std::string pc = PcFile("a.bin", 100);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 7, Words({0})));
    // Answers the reads that come after the queued blocks, so the device reports the same 128 free
    // bytes however often it is asked.
    device().fallback = [](std::size_t) {
        return ReadAnswer{ReadAnswer::Kind::Data, StatusBlock(3, 128)};
    };
    ASSERT_EQ(LinkBeginDownload(pc, "C:\\a.bin"), LinkStatus::Running);
    const std::uint32_t start = Now();
    std::uint32_t sent = 0;
    // 100 bytes take 128 on the wire, and the free space must be greater than that, not equal. The
    // step gives up after 2000 ms with nothing sent.
    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::TimedOut);
    EXPECT_EQ(Now() - start, 2000u);
    EXPECT_EQ(sent, 0u);
}

// The device's free space before each read of the space wait, and the pauses the wait takes:
// none while the fresh count allows the chunk, then 1 ms growing to 10 ms while it does not.
struct SpaceWaitCase {
    const char* name;
    std::vector<std::uint32_t> counts;  // the first is the stale block the wait drains
    // The virtual time of the whole step, which equals the pauses because the scripted answers
    // take none.
    std::uint32_t pausedMs;
};

class SpaceWaitTest : public TransferTest, public ::testing::WithParamInterface<SpaceWaitCase> {};

// The chunk is 128 bytes on the wire, so 129 is the smallest count that lets it go.
TEST_P(SpaceWaitTest, PausesOnlyWhileTheFreshCountRefusesTheChunk) {
    const std::string pc = PcFile("a.bin", 100);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 7, Words({0})));
    for (const std::uint32_t count : GetParam().counts) {
        device().Queue(StatusBlock(3, count));
    }
    device().Queue(Reply(0x80, 7, Words({0})));
    ASSERT_EQ(LinkBeginDownload(pc, "C:\\a.bin"), LinkStatus::Running);
    // Taken after the begin call, whose own reads must not be counted.
    const std::size_t readsBefore = device().readSizes.size();
    const std::uint32_t start = Now();
    std::uint32_t sent = 0;
    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::Ok);
    EXPECT_EQ(sent, 128u);
    EXPECT_EQ(Now() - start, GetParam().pausedMs);
    // Every status block offered was read before the data went out, then the final reply.
    EXPECT_EQ(device().readSizes.size() - readsBefore, GetParam().counts.size() + 1);
    EXPECT_EQ(DataWrites(1).size(), 128u);
}

// The first count is never believed, not even 65536. With 128 fresh there is one pause of 1 ms
// before 129 arrives. In the last case six fresh zeros follow the stale one, and the pauses are 1,
// 2, 4, 8, 10 and 10 ms, 35 in all.
INSTANTIATE_TEST_SUITE_P(
    Counts, SpaceWaitTest,
    ::testing::Values(SpaceWaitCase{"RoomAtOnceTakesNoPause", {0, 129}, 0},
                      SpaceWaitCase{"StaleBlockIsNotBelieved", {65536, 128, 129}, 1},
                      SpaceWaitCase{"PausesDoubleUpToTenMs", {0, 0, 0, 0, 0, 0, 0, 129}, 35}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TransferTest, ADeviceOutOfTransferStateStopsTheDownloadWith15) {
    const std::string pc = PcFile("a.bin", 100);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 7, Words({0})));
    // The state is 1 where the other tests have 3 during a transfer. No second block is queued, so
    // the first one read must already end the step.
    device().Queue(StatusBlock(1));
    ASSERT_EQ(LinkBeginDownload(pc, "C:\\a.bin"), LinkStatus::Running);
    std::uint32_t sent = 0;
    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::NotInTransfer);
}

// ---- uploads ----

// The device's side of an upload of `content`, queued block by block.
void QueueUpload(FakeDevice& device, const Bytes& content, std::uint32_t checksumXor = 0) {
    device.Queue(StatusBlock(0));
    // The reply gives the size without padding; the link needs it to know how many of the padded
    // bytes belong in the file.
    device.Queue(Reply(0x80, 8, Words({0, static_cast<std::uint32_t>(content.size())})));
    Bytes padded = content;
    padded.resize((content.size() + 3) / 4 * 4, 0);
    // The sum covers the padded words of the whole content, not of one chunk. A checksumXor other
    // than 0 spoils it.
    const std::uint32_t sum = wire::WordSum(padded.data(), padded.size() / 4) ^ checksumXor;
    // Chunks are cut from the padded bytes. Empty content queues no chunk at all, and so no
    // checksum.
    for (std::size_t at = 0; at < padded.size(); at += 16384) {
        const std::size_t b = std::min<std::size_t>(16384, padded.size() - at);
        const bool last = at + b == padded.size();
        // The stale status block, then the fresh one with the bytes on offer.
        device.Queue(StatusBlock(3, static_cast<std::uint32_t>(b)));
        device.Queue(StatusBlock(3, static_cast<std::uint32_t>(b)));
        device.Queue(Reply(0x00, 5, Words({0})));
        Bytes chunk(padded.begin() + static_cast<long>(at),
                    padded.begin() + static_cast<long>(at + b));
        // Only the last chunk carries the sum. For 40001 bytes, padded to 40004, that chunk is
        // 7236 bytes plus 4 for the sum, filled up to 7296.
        if (last) {
            const Bytes s = Words({sum});
            chunk.insert(chunk.end(), s.begin(), s.end());
        }
        chunk.resize((chunk.size() + 63) / 64 * 64, 0);
        device.Queue(chunk);
    }
}

TEST_F(TransferTest, AnUploadOf16384BytesAsksFor16388AndReads16448) {
    Bytes content(16384);
    std::iota(content.begin(), content.end(), std::uint8_t{0});
    QueueUpload(device(), content);
    const fs::path pc = m_dir / "up.bin";
    ASSERT_EQ(LinkBeginUpload(pc.string(), "C:\\up.bin"), LinkStatus::Running);
    EXPECT_EQ(LinkUploadSize(), 16384u);
    // Forgets the reads of the begin call, so that index 0 is the first read of the step.
    device().readSizes.clear();
    std::uint32_t received = 0;
    EXPECT_EQ(LinkContinueUpload(received), LinkStatus::Ok);
    EXPECT_EQ(received, 16384u);
    const Bytes& ask = device().writes.back();
    EXPECT_EQ(WordAt(ask, 0), wire::CommandWord(0x00, 5));
    // 16384 bytes of data and 4 for the sum are asked for in one request.
    EXPECT_EQ(WordAt(ask, 4), 16388u);
    std::size_t dataRead = 0;
    // The first three reads are two status blocks and the acknowledgement. The data comes in whole
    // blocks, so 16388 bytes are read as 257 blocks, or 16448.
    for (std::size_t i = 3; i < device().readSizes.size() && dataRead < 16448; ++i) {
        dataRead += device().readSizes[i];
    }
    EXPECT_EQ(dataRead, 16448u);
    EXPECT_EQ(FileBytes(pc), content);
}

TEST_F(TransferTest, AnUploadAcrossChunksArrivesWhole) {
    Bytes content(40001);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<std::uint8_t>(i * 13);
    }
    QueueUpload(device(), content);
    const fs::path pc = m_dir / "up.bin";
    ASSERT_EQ(LinkBeginUpload(pc.string(), "C:\\up.bin"), LinkStatus::Running);
    std::vector<std::uint32_t> steps;
    LinkStatus s = LinkStatus::Running;
    while (s == LinkStatus::Running) {
        std::uint32_t received = 0;
        s = LinkContinueUpload(received);
        steps.push_back(received);
    }
    EXPECT_EQ(s, LinkStatus::Ok);
    // The last step reports padded bytes: 7233 of content and 3 of padding. The file must still
    // end at 40001 bytes, which the comparison below checks.
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{16384, 16384, 7236}));
    EXPECT_EQ(FileBytes(pc), content);
}

TEST_F(TransferTest, AnUploadThatDoesNotMatchTheChecksumIs16AndLeavesNoFile) {
    // One flipped bit in the sum; the content itself arrives as sent.
    QueueUpload(device(), Bytes(100, 0x5A), 0x1);
    const fs::path pc = m_dir / "up.bin";
    ASSERT_EQ(LinkBeginUpload(pc.string(), "C:\\up.bin"), LinkStatus::Running);
    std::uint32_t received = 0;
    EXPECT_EQ(LinkContinueUpload(received), LinkStatus::ChecksumMismatch);
    EXPECT_FALSE(fs::exists(pc));
}

TEST_F(TransferTest, AFailedUploadKeepsTheFileItWouldHaveReplacedAndLeavesNothingElse) {
    const fs::path pc = m_dir / "up.bin";
    { std::ofstream(pc, std::ios::binary) << "older"; }
    QueueUpload(device(), Bytes(100, 0x5A), 0x1);
    ASSERT_EQ(LinkBeginUpload(pc.string(), "C:\\up.bin"), LinkStatus::Running);
    std::uint32_t received = 0;
    EXPECT_EQ(LinkContinueUpload(received), LinkStatus::ChecksumMismatch);
    // The new data may not touch the old file until the checksum has matched.
    EXPECT_EQ(FileBytes(pc), (Bytes{'o', 'l', 'd', 'e', 'r'}));
    // Only up.bin itself is in the folder, so the failed upload left no temporary file either.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// ---- the upload's PC file ----

Bytes Content(std::size_t size) {
    Bytes content(size);
    for (std::size_t i = 0; i < size; ++i) {
        content[i] = static_cast<std::uint8_t>(i * 29 + 1);
    }
    return content;
}

// When the begin call fails, its status is returned as it is and no step is run.
LinkStatus UploadTo(const fs::path& pc) {
    LinkStatus s = LinkBeginUpload(pc.string(), "C:\\up.bin");
    while (s == LinkStatus::Running) {
        std::uint32_t received = 0;
        s = LinkContinueUpload(received);
    }
    return s;
}

// Replaces whatever the file held. The stream is a temporary, so the file is closed when the
// statement ends.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(TransferTest, AnUploadOverAnExistingFileKeepsItsMode) {
    const fs::path pc = m_dir / "up.bin";
    WriteText(pc, "older");
    // A mode that a newly created file would not usually get, so it can only come from the older
    // file.
    fs::permissions(pc, fs::perms(0640));
    const Bytes content = Content(20000);
    QueueUpload(device(), content);
    EXPECT_EQ(UploadTo(pc), LinkStatus::Ok);
    EXPECT_EQ(FileBytes(pc), content);
    EXPECT_EQ(fs::status(pc).permissions(), fs::perms(0640));
}

TEST_F(TransferTest, AnUploadOverAFileWithTwoNamesReachesBoth) {
    const fs::path pc = m_dir / "up.bin";
    const fs::path other = m_dir / "other-name.bin";
    WriteText(pc, "older");
    fs::create_hard_link(pc, other);
    const Bytes content = Content(300);
    QueueUpload(device(), content);
    EXPECT_EQ(UploadTo(pc), LinkStatus::Ok);
    EXPECT_EQ(FileBytes(pc), content);
    // Renaming a new file over pc would leave the other name with the old content and a link count
    // of 1. Both names see the data only when it goes into the existing file.
    EXPECT_EQ(FileBytes(other), content);
    EXPECT_EQ(fs::hard_link_count(pc), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(TransferTest, AnUploadThroughASymbolicLinkReplacesTheFileItNames) {
    fs::create_directories(m_dir / "music");
    const fs::path real = m_dir / "music" / "real.bin";
    const fs::path link = m_dir / "up.bin";
    WriteText(real, "older");
    // The target is relative to the folder of the link, not to the working directory, and has to
    // be resolved that way.
    fs::create_symlink("music/real.bin", link);
    const Bytes content = Content(100);
    QueueUpload(device(), content);
    EXPECT_EQ(UploadTo(link), LinkStatus::Ok);
    // Renaming onto the link's own path would put a plain file in its place and leave the real one
    // unchanged.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "music/real.bin");
    EXPECT_EQ(FileBytes(real), content);
}

TEST_F(TransferTest, AnUploadIntoAFifoIsRefusedBeforeTheRecorderIsAsked) {
    const fs::path fifo = m_dir / "pipe";
    // A plain open of a FIFO for writing blocks until a reader appears, so the kind of file
    // matters before any transfer starts.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LinkBeginUpload(fifo.string(), "C:\\up.bin"), LinkStatus::FileError);
    EXPECT_FALSE(device().Reached()) << "nothing may be read from the recorder";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(TransferTest, AnUploadRemovesHiddenFilesThatNoUploadHoldsAnyLonger) {
    const fs::path abandoned = m_dir / ".kemo-part-77-0123456789abcdef";
    const fs::path held = m_dir / ".kemo-part-78-fedcba9876543210";
    WriteText(abandoned, "left by a killed upload");
    WriteText(held, "an upload in another program");
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // The lock belongs to this open file and not to the process, so the link's own attempt to lock
    // the file conflicts with it just as if another program held it.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    QueueUpload(device(), Content(10));
    EXPECT_EQ(UploadTo(m_dir / "up.bin"), LinkStatus::Ok);
    // Both names have the same form; the lock alone decides which file is removed.
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(held));
    ::close(holder);
}

TEST_F(TransferTest, AnEmptyUploadEndsAtOnceWithAnEmptyFile) {
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 8, Words({0, 0})));
    const fs::path pc = m_dir / "empty.bin";
    ASSERT_EQ(LinkBeginUpload(pc.string(), "C:\\empty.bin"), LinkStatus::Running);
    const std::size_t writes = device().writes.size();
    // Starts at 1 to show that the step sets it to 0.
    std::uint32_t received = 1;
    EXPECT_EQ(LinkContinueUpload(received), LinkStatus::Ok);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(device().writes.size(), writes) << "no chunk is asked for";
    EXPECT_TRUE(fs::exists(pc));
    EXPECT_EQ(fs::file_size(pc), 0u);
}

TEST_F(TransferTest, AChunkTheDeviceNeverOffersFailsTheUploadWith3) {
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 8, Words({0, 100})));
    // The device stays in the transfer state but offers 0 bytes each time. The upload gives up
    // with ReadFailed, where a download waiting for space ends with TimedOut.
    device().fallback = [](std::size_t) {
        return ReadAnswer{ReadAnswer::Kind::Data, StatusBlock(3, 0)};
    };
    const fs::path pc = m_dir / "up.bin";
    ASSERT_EQ(LinkBeginUpload(pc.string(), "C:\\up.bin"), LinkStatus::Running);
    std::uint32_t received = 0;
    EXPECT_EQ(LinkContinueUpload(received), LinkStatus::ReadFailed);
}

// ---- listings ----

Bytes ListingStream(const Bytes& data, std::uint32_t checksumXor = 0) {
    Bytes stream = data;
    // Padding to whole words comes before the sum, and padding to whole blocks after it. 300 bytes
    // need no word padding, become 304 with the sum and 320 as blocks.
    stream.resize((data.size() + 3) / 4 * 4, 0);
    const Bytes sum = Words({wire::WordSum(stream.data(), stream.size() / 4) ^ checksumXor});
    stream.insert(stream.end(), sum.begin(), sum.end());
    stream.resize((stream.size() + 63) / 64 * 64, 0);
    return stream;
}

TEST_F(TransferTest, AnEmptyListingStillCarriesItsChecksumBlock) {
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 3, Words({0, 0, 0})));
    // The sum over no words is 0, so a block of zeros is the correct checksum block. Left unread,
    // it would be taken for the answer to the next request.
    device().Queue(Bytes(64, 0));
    ListingBuffer buffer;
    std::uint32_t count = 99;
    EXPECT_EQ(LinkReadListing("C:\\", count, buffer), LinkStatus::Ok);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_EQ(WordAt(device().writes.at(0), 2), 4u) << "the folder path with its NUL";
}

TEST_F(TransferTest, AListingLargerThanItsBufferKeepsOnlyWhatFits) {
    Bytes data(80000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i);
    }
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 3, Words({0, 80000, 571})));
    device().Queue(ListingStream(data));
    auto buffer = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    EXPECT_EQ(LinkReadListing("C:\\", count, *buffer), LinkStatus::Ok);
    // Data beyond the buffer's capacity is dropped without an error. The sum still covers all
    // 80000 bytes, so the link has to read and add up the part it does not keep.
    EXPECT_EQ(buffer->length, ListingBuffer::kCapacity);
    EXPECT_TRUE(std::equal(buffer->bytes.begin(), buffer->bytes.end(), data.begin()));
}

TEST_F(TransferTest, ADamagedListingLeavesTheDestinationUntouched) {
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 3, Words({0, 300, 2})));
    device().Queue(ListingStream(Bytes(300, 0x11), 0x4));
    auto buffer = std::make_unique<ListingBuffer>();
    // A marker that would be overwritten if data were copied before its checksum was known to
    // match.
    buffer->bytes[0] = 0xEE;
    std::uint32_t count = 0;
    EXPECT_EQ(LinkReadListing("C:\\", count, *buffer), LinkStatus::BadReply);
    EXPECT_EQ(buffer->bytes[0], 0xEE);
    EXPECT_EQ(buffer->length, 0u);
}

TEST_F(TransferTest, AListingTooLargeToAcceptIsReadOffTheChannelBeforeItIsRefused) {
    // 140 bytes over 1 MiB.
    const std::uint32_t size = (1u << 20) + 140;
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 3, Words({0, size, 7491})));
    device().Queue(ListingStream(Bytes(size, 0x5A)));
    auto buffer = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    EXPECT_EQ(LinkReadListing("C:\\", count, *buffer), LinkStatus::BadReply);
    EXPECT_EQ(buffer->length, 0u);
    // Blocks left behind would be read as the status and reply of the next request, so a refused
    // listing has to be drained first.
    EXPECT_TRUE(device().answers.empty()) << "the listing's data is left on the channel";

    // The next request reads its own answers: the ready wait, then its reply.
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 3, Words({0, 0, 0})));
    device().Queue(Bytes(64, 0));
    EXPECT_EQ(LinkReadListing("C:\\", count, *buffer), LinkStatus::Ok);
    EXPECT_EQ(count, 0u);
}

TEST_F(TransferTest, AListingTheDeviceRefusesLeavesTheCountUntouched) {
    device().Queue(StatusBlock(0));
    // The reply is refused for its result of 2. Its size and count look plausible but may not be
    // used, and no data follows.
    device().Queue(Reply(0x80, 3, Words({2, 100, 3})));
    ListingBuffer buffer;
    std::uint32_t count = 42;
    EXPECT_EQ(LinkReadListing("C:\\X\\", count, buffer), LinkStatus::BadReply);
    EXPECT_EQ(count, 42u);
}

// ---- firmware ----

TEST_F(TransferTest, AFirmwareImageGoesOutWithItsParametersAndChecksum) {
    const std::string image = PcFile("fw.img", 20000);
    device().Queue(StatusBlock(0));
    // The first reply accepts the command, the second judges the image after it has been sent.
    device().Queue(Reply(0x40, 7, Words({0})));
    device().Queue(Reply(0x40, 7, Words({0})));
    std::uint32_t size = 0;
    ASSERT_EQ(LinkSendFirmware(image, size, 0x200000, 0), LinkStatus::Ok);
    EXPECT_EQ(size, 20000u);
    const Bytes& header = device().writes.at(0);
    EXPECT_EQ(WordAt(header, 3), 20000u);
    EXPECT_EQ(WordAt(header, 4), 0x200000u);
    EXPECT_EQ(WordAt(header, 5), 20000u);
    EXPECT_EQ(WordAt(header, 6), 0x100000u);
    EXPECT_EQ(WordAt(header, 7), 0u);
    const Bytes data = DataWrites(1);
    EXPECT_EQ(data.size(), 16384u + 3648u);
    // 20000 bytes are 5000 words, so the sum is word 5000. With it the data is 20004 bytes, filled
    // up to 313 blocks or 20032 bytes.
    EXPECT_EQ(WordAt(data, 5000), wire::WordSum(data.data(), 5000));
    // After a successful send the link closes the channel by itself.
    EXPECT_FALSE(device().IsOpen());
}

TEST_F(TransferTest, AFirmwareImageTheDeviceRejectsIs5) {
    const std::string image = PcFile("fw.img", 64);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x40, 7, Words({0})));
    // The image is sent in full before this result refuses it, as the write count below shows.
    device().Queue(Reply(0x40, 7, Words({1})));
    std::uint32_t size = 0;
    EXPECT_EQ(LinkSendFirmware(image, size, 0x200000, 0), LinkStatus::BadReply);
    EXPECT_EQ(DataWrites(1).size(), 128u) << "64 data bytes fill a block: the sum goes alone";
}

}  // namespace
}  // namespace kemo::test
