// SPDX-License-Identifier: MIT
#pragma once

// A tiny host for driving an emulated recorder straight through its pipes: it frames
// requests by hand (independently of the recorder's own framing) and reads what comes back.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "recorder/EmulatedRecorder.h"

namespace kemo::recorder::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kCommandBase = 0xCD750100u;
inline constexpr std::uint8_t kTransfer = 0x00;
inline constexpr std::uint8_t kDevice = 0x40;
inline constexpr std::uint8_t kFileSystem = 0x80;

std::uint32_t WordAt(const Bytes& bytes, std::size_t offset);
void PutWord(Bytes& bytes, std::size_t offset, std::uint32_t word);
void AppendWord(Bytes& bytes, std::uint32_t word);
void AppendText(Bytes& bytes, std::string_view text);  // with its NUL
// Sum of the words of bytes[0, length), the last one zero-padded.
std::uint32_t SumOfWords(const Bytes& bytes, std::size_t length);

std::uint32_t CommandWord(std::uint8_t cls, std::uint8_t code);
std::uint32_t CheckWordOf(std::uint32_t commandWord);
// A request as the link frames it: header, payload, checksum word, whole blocks.
Bytes FrameRequest(std::uint32_t commandWord, std::uint32_t checkWord, std::uint32_t value,
                   const Bytes& payload);
// Raw download data: bytes, zero padding to a word, checksum word, zeros to a block.
Bytes FrameStream(const Bytes& data);
Bytes PatternBytes(std::size_t n, std::uint32_t seed);

struct ReceivedReply {
    std::uint32_t commandWord = 0;
    std::uint32_t checkWord = 0;
    std::uint32_t length = 0;
    std::uint32_t value = 0;
    Bytes payload;
    Bytes raw;  // every block as it came
    bool checksumMatches = false;
    bool zeroFilled = false;  // nothing but zeros after the checksum word

    std::uint32_t ResultWord() const { return payload.size() >= 4 ? WordAt(payload, 0) : ~0u; }
    std::uint32_t PayloadWord(std::size_t index) const { return WordAt(payload, 4 * index); }
};

struct StatusReport {
    bool isStatus = false;
    std::uint8_t state = 0;
    std::uint32_t count = 0;
};

StatusReport AsStatus(const Bytes& block);

// A fresh DIR under the system temp folder, removed with everything in it afterwards.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    void WriteFile(const std::filesystem::path& relative, const Bytes& contents) const;
    Bytes ReadFile(const std::filesystem::path& relative) const;
    // Every path below DIR, relative, sorted.
    std::vector<std::string> Tree() const;

private:
    std::filesystem::path m_path;
};

class TestHost {
public:
    explicit TestHost(EmulatedRecorder& recorder) : m_recorder(recorder) {}

    // Writes the bytes one 64-byte block per write.
    void WriteBlocks(const Bytes& bytes);
    // Writes the bytes in writes of up to 4096 bytes.
    void WriteSliced(const Bytes& bytes);
    void Send(std::uint8_t cls, std::uint8_t code, const Bytes& payload, std::uint32_t value = 0);

    Bytes ReadBlock();
    Bytes ReadBytes(std::size_t n);
    StatusReport ReadStatus();
    // Reads one framed reply; the first block must be a reply header.
    ReceivedReply ReadReply();
    // Reads past busy status blocks (time moving on while it waits) up to the reply.
    ReceivedReply AwaitReply(std::uint32_t maxWaitMs = 5000);

    ReceivedReply Call(std::uint8_t cls, std::uint8_t code, const Bytes& payload,
                       std::uint32_t value = 0) {
        Send(cls, code, payload, value);
        return AwaitReply();
    }

private:
    EmulatedRecorder& m_recorder;
};

Bytes PathPayload(std::string_view path);
// The handshake request's payload: the handshake words, in order.
Bytes HandshakePayload();

// Every recorder test runs on the virtual clock, on a fresh DIR.
class RecorderTest : public ::testing::Test {
protected:
    RecorderConfig BaseConfig() const;
    EmulatedRecorder& Start(RecorderConfig config);
    EmulatedRecorder& Start() { return Start(BaseConfig()); }
    EmulatedRecorder& Recorder() { return *m_recorder; }
    TestHost& Host() { return *m_host; }

    platform::ScopedVirtualClock m_clock;
    TempRoot m_root;

private:
    std::unique_ptr<EmulatedRecorder> m_recorder;
    std::unique_ptr<TestHost> m_host;
};

}  // namespace kemo::recorder::test
