// SPDX-License-Identifier: MIT
#pragma once

// A device that a test scripts block by block: it records every write and answers each read
// from a queue of answers, or from a default answer when the queue is empty.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceInterfaces.h"

namespace kemo::test {

using Bytes = std::vector<std::uint8_t>;

struct ReadAnswer {
    enum class Kind { Data, Silence, Gone } kind = Kind::Data;
    Bytes data;  // delivered as is; what a read does not take stays for the next read
};

class FakeDevice : public platform::DeviceFileTarget {
public:
    bool Open() override;
    void Close() override;
    platform::IoOutcome Read(std::uint8_t* buffer, std::size_t n, std::uint32_t waitMs,
                             std::size_t& transferred) override;
    platform::IoOutcome Write(const std::uint8_t* buffer, std::size_t n,
                              std::size_t& transferred) override;

    void Queue(Bytes block) { answers.push_back({ReadAnswer::Kind::Data, std::move(block)}); }
    void QueueSilence() { answers.push_back({ReadAnswer::Kind::Silence, {}}); }

    std::deque<ReadAnswer> answers;
    // Used when the queue is empty; an idle status block unless a test says otherwise.
    std::function<ReadAnswer(std::size_t)> fallback;
    std::vector<Bytes> writes;
    std::vector<std::size_t> readSizes;
    // Writes report this many bytes at most (to fake a short write); unlimited by default.
    std::size_t writeLimit = SIZE_MAX;
    int opens = 0;
    bool isOpen = false;
};

// Registers a fake device under the recorder's interface class for the test's lifetime.
struct AttachedFake {
    AttachedFake();
    std::shared_ptr<FakeDevice> device;
    platform::InterfaceRegistration registration;
};

// Block builders.
Bytes StatusBlock(std::uint8_t state, std::uint32_t bufferCount = 0);
// A framed reply to (class, code) with the given payload; blocks as the wire carries them.
Bytes Reply(std::uint8_t cls, std::uint8_t code, const Bytes& payload,
            std::uint32_t checkXor = 0);
Bytes Words(std::initializer_list<std::uint32_t> words);
std::uint32_t WordAt(const Bytes& bytes, std::size_t index);
// Splits bytes into 64-byte blocks.
std::vector<Bytes> Blocks(const Bytes& bytes);
std::string Hex(const Bytes& bytes);

}  // namespace kemo::test
