// SPDX-License-Identifier: MIT
#include "RecorderTestHost.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "link/SharedConstants.h"

namespace kemo::recorder::test {
namespace fs = std::filesystem;

// Plays the PC side of the recorder's link for tests. The helpers build requests and data streams
// as little-endian 32-bit words, each closed by a plain sum of words and filled with zeros to
// 64-byte blocks. TestHost pushes them into the emulated recorder and pulls blocks back, which
// AsStatus and ParseReplyBlocks turn into fields to compare. Link problems are recorded as
// GoogleTest failures, not thrown, so a test runs on with shortened or default values.
// RecorderTest ties recorder and host together over a temporary folder; Start must run before
// Recorder or Host is used.
std::uint32_t WordAt(const Bytes& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) {
        ADD_FAILURE() << "word at " << offset << " past " << bytes.size() << " bytes";
        return 0;
    }
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Overwrites four bytes that must already exist: the vector is not grown here, which is why
// AppendWord resizes first. 0x01020304 is stored as 04 03 02 01.
void PutWord(Bytes& bytes, std::size_t offset, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

void AppendWord(Bytes& bytes, std::uint32_t word) {
    bytes.resize(bytes.size() + 4);
    PutWord(bytes, bytes.size() - 4, word);
}

void AppendText(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// Works on a padded copy, so the caller's bytes stay as they are; length must not exceed
// bytes.size(). The sum wraps modulo 2^32. Bytes 01 00 00 00 02 with length 5 become the words 1
// and 2, sum 3.
std::uint32_t SumOfWords(const Bytes& bytes, std::size_t length) {
    Bytes padded(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    padded.resize((length + 3) / 4 * 4, 0);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < padded.size(); i += 4) {
        sum += WordAt(padded, i);
    }
    return sum;
}

// The parts are ORed, so a code must stay clear of the class bits. Class 0x80 with code 8 gives
// 0xCD750188.
std::uint32_t CommandWord(std::uint8_t cls, std::uint8_t code) {
    return kCommandBase | cls | code;
}

std::uint32_t CheckWordOf(std::uint32_t commandWord) {
    return commandWord ^ kCheckWordMask;
}

Bytes FrameRequest(std::uint32_t commandWord, std::uint32_t checkWord, std::uint32_t value,
                   const Bytes& payload) {
    Bytes message;
    AppendWord(message, commandWord);
    AppendWord(message, checkWord);
    // The length word counts the payload without its padding, so the receiver can tell data from
    // fill.
    AppendWord(message, static_cast<std::uint32_t>(payload.size()));
    AppendWord(message, value);
    message.insert(message.end(), payload.begin(), payload.end());
    message.resize((message.size() + 3) / 4 * 4, 0);
    // The sum covers header and padded payload. A 5-byte payload ends at 21, is padded to 24, gets
    // its checksum at 24 and is filled to 64 bytes.
    AppendWord(message, SumOfWords(message, message.size()));
    message.resize((message.size() + 63) / 64 * 64, 0);
    return message;
}

Bytes FrameStream(const Bytes& data) {
    Bytes stream = data;
    stream.resize((stream.size() + 3) / 4 * 4, 0);
    // Summing the unpadded data gives the same result as summing the padded stream, since
    // SumOfWords pads with zeros itself. Empty data still yields one block, whose checksum word is
    // 0.
    AppendWord(stream, SumOfWords(data, data.size()));
    stream.resize((stream.size() + 63) / 64 * 64, 0);
    return stream;
}

Bytes PatternBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(generator() | 1u);  // never zero, so padding shows
    }
    return bytes;
}

StatusReport AsStatus(const Bytes& block) {
    StatusReport report;
    if (block.size() != 64) {
        return report;
    }
    const std::uint32_t word0 = WordAt(block, 0);
    // A status block has the command base with the state in the low byte, a zero where a reply has
    // its check word, and only zeros from byte 20 on. Bytes 8 to 15 are not looked at. state and
    // count are filled in either way, so they mean something only when isStatus is true.
    report.isStatus = (word0 & 0xFFFFFF00u) == kCommandBase && WordAt(block, 4) == 0 &&
                      std::all_of(block.begin() + 20, block.end(), [](auto b) { return b == 0; });
    report.state = static_cast<std::uint8_t>(word0);
    report.count = WordAt(block, 16);
    return report;
}

// ---- TempRoot ------------------------------------------------------------------------------

TempRoot::TempRoot() {
    // The counter separates roots made within one process, the random number those of test
    // processes running side by side.
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    m_path = fs::temp_directory_path() /
             ("kemo-recorder-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    fs::create_directories(m_path);
}

TempRoot::~TempRoot() {
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void TempRoot::WriteFile(const fs::path& relative, const Bytes& contents) const {
    const fs::path full = m_path / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
}

Bytes TempRoot::ReadFile(const fs::path& relative) const {
    // A file that cannot be opened reads as empty, the same as an empty file.
    std::ifstream in(m_path / relative, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempRoot::Tree() const {
    std::vector<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(m_path)) {
        tree.push_back(fs::relative(entry.path(), m_path).string());
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

// ---- TestHost ------------------------------------------------------------------------------

void TestHost::WriteBlocks(const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        std::size_t accepted = 0;
        const std::size_t n = std::min<std::size_t>(64, bytes.size() - at);
        // A fatal assertion leaves only this function; the calling test goes on unless it checks
        // for the failure.
        ASSERT_EQ(m_recorder.HostWrite(bytes.data() + at, n, accepted), PipeResult::Data);
        ASSERT_EQ(accepted, n);
    }
}

void TestHost::WriteSliced(const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        std::size_t accepted = 0;
        const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
        ASSERT_EQ(m_recorder.HostWrite(bytes.data() + at, n, accepted), PipeResult::Data);
        ASSERT_EQ(accepted, n);
    }
}

void TestHost::Send(std::uint8_t cls, std::uint8_t code, const Bytes& payload,
                    std::uint32_t value) {
    const std::uint32_t command = CommandWord(cls, code);
    WriteBlocks(FrameRequest(command, CheckWordOf(command), value, payload));
}

Bytes TestHost::ReadBlock() {
    return ReadBytes(64);
}

Bytes TestHost::ReadBytes(std::size_t n) {
    Bytes bytes(n);
    std::size_t at = 0;
    while (at < n) {
        std::size_t delivered = 0;
        const std::size_t ask = std::min<std::size_t>(4096, n - at);
        const PipeResult result = m_recorder.HostRead(bytes.data() + at, ask, delivered);
        EXPECT_EQ(result, PipeResult::Data);
        EXPECT_EQ(delivered, ask);
        // On a short or refused read, only the bytes that arrived are returned. Callers therefore
        // can get fewer than n and must not index blindly.
        if (result != PipeResult::Data || delivered != ask) {
            bytes.resize(at + delivered);
            return bytes;
        }
        at += delivered;
    }
    return bytes;
}

StatusReport TestHost::ReadStatus() {
    const StatusReport report = AsStatus(ReadBlock());
    EXPECT_TRUE(report.isStatus) << "expected a status block";
    return report;
}

namespace {

// Takes the first block as already read, since its header is what tells how many more to fetch.
ReceivedReply ParseReplyBlocks(TestHost& host, Bytes first) {
    ReceivedReply reply;
    reply.raw = std::move(first);
    reply.commandWord = WordAt(reply.raw, 0);
    reply.checkWord = WordAt(reply.raw, 4);
    reply.length = WordAt(reply.raw, 8);
    reply.value = WordAt(reply.raw, 12);
    // Stops before a garbled length leads to a huge read.
    if (reply.length > 4096) {
        ADD_FAILURE() << "reply length " << reply.length;
        return reply;
    }
    const std::size_t words = (reply.length + 3) / 4;
    // Four header words, the payload words and one checksum word, rounded up to blocks of 16
    // words: (words + 5 + 15) / 16. A 44-byte payload has 11 words and fits one block; 45 bytes
    // make 12 words and need two.
    const std::size_t blocks = (words + 20) / 16;
    if (blocks > 1) {
        const Bytes rest = host.ReadBytes((blocks - 1) * 64);
        reply.raw.insert(reply.raw.end(), rest.begin(), rest.end());
    }
    const std::size_t checksumAt = 16 + 4 * words;
    // After a short read the payload stays empty and both flags false, with the failure already
    // recorded by ReadBytes.
    if (reply.raw.size() < checksumAt + 4) {
        return reply;
    }
    reply.payload.assign(reply.raw.begin() + 16, reply.raw.begin() + 16 + reply.length);
    reply.checksumMatches = WordAt(reply.raw, checksumAt) == SumOfWords(reply.raw, checksumAt);
    reply.zeroFilled = std::all_of(reply.raw.begin() + static_cast<std::ptrdiff_t>(checksumAt + 4),
                                   reply.raw.end(), [](auto b) { return b == 0; });
    return reply;
}

}  // namespace

ReceivedReply TestHost::ReadReply() {
    // A block read from the pipe cannot be put back, so it is handed on to the parser.
    Bytes first = ReadBlock();
    EXPECT_FALSE(AsStatus(first).isStatus) << "expected a reply, got a status block";
    return ParseReplyBlocks(*this, std::move(first));
}

ReceivedReply TestHost::AwaitReply(std::uint32_t maxWaitMs) {
    const std::uint32_t start = platform::TickCount();
    while (true) {
        Bytes block = ReadBlock();
        const StatusReport status = AsStatus(block);
        if (!status.isStatus) {
            return ParseReplyBlocks(*this, std::move(block));
        }
        // Only state 1 is waited out; another state means no reply is coming, so it fails at once.
        // The empty reply returned has ResultWord() of ~0u, which does not look like success.
        if (status.state != 1 || platform::TickCount() - start > maxWaitMs) {
            ADD_FAILURE() << "no reply; status state " << int(status.state);
            return {};
        }
        platform::SleepMs(10);
    }
}

Bytes PathPayload(std::string_view path) {
    Bytes payload;
    AppendText(payload, path);
    return payload;
}

Bytes HandshakePayload() {
    Bytes payload;
    for (const std::uint32_t word : kHandshakeWords) {
        AppendWord(payload, word);
    }
    return payload;
}

RecorderConfig RecorderTest::BaseConfig() const {
    RecorderConfig config;
    config.root = m_root.Path();
    config.pendingBusyMs = 200;
    return config;
}

EmulatedRecorder& RecorderTest::Start(RecorderConfig config) {
    // The host holds a reference to the recorder, so it goes first. A second Start in one test
    // keeps m_root, and with it the files written so far.
    m_host.reset();
    m_recorder = std::make_unique<EmulatedRecorder>(std::move(config));
    m_host = std::make_unique<TestHost>(*m_recorder);
    return *m_recorder;
}

}  // namespace kemo::recorder::test
