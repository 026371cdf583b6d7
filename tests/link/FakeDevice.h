// SPDX-License-Identifier: MIT
#pragma once

// A recorder that a test scripts block by block: it records every write and answers each read
// from a queue of answers, or from a default answer when the queue is empty. It is a USB
// device on the process's simulated bus, so the link reaches it through kestrel.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/SimulatedUsbDevice.h"

namespace kemo::test {

using Bytes = std::vector<std::uint8_t>;

struct ReadAnswer {
    enum class Kind { Data, Silence, Gone } kind = Kind::Data;
    Bytes data;  // delivered as is; what a read does not take stays for the next read
};

class FakeDevice : public usb::SimulatedUsbDevice {
public:
    FakeDevice();

    void Queue(Bytes block) { answers.push_back({ReadAnswer::Kind::Data, std::move(block)}); }
    void QueueSilence() { answers.push_back({ReadAnswer::Kind::Silence, {}}); }

    // Whether any read or write reached the device.
    bool Reached() const { return !readSizes.empty() || !writes.empty(); }
    // Whether a handle of the program is open on a recorder.
    static bool IsOpen();

    std::deque<ReadAnswer> answers;
    // Used when the queue is empty; an idle status block unless a test says otherwise.
    std::function<ReadAnswer(std::size_t)> fallback;
    std::vector<Bytes> writes;
    std::vector<std::size_t> readSizes;
    // Writes report this many bytes at most (to fake a short write); unlimited by default.
    std::size_t writeLimit = SIZE_MAX;

    void CancelBulk(std::uint64_t id) override;

protected:
    usb::DeviceAnswer OnBulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t n,
                                std::size_t& accepted) override;
    usb::DeviceAnswer OnBulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t n,
                               std::size_t& delivered) override;

private:
    bool m_silent = false;  // the read in flight gets no answer until it is cancelled
};

// Plugs a fake recorder into the process's simulated bus for the test's lifetime.
struct AttachedFake {
    AttachedFake();
    ~AttachedFake();
    AttachedFake(const AttachedFake&) = delete;
    AttachedFake& operator=(const AttachedFake&) = delete;

    // Pulls the cable.
    void Unplug();

    std::shared_ptr<FakeDevice> device;
    bool attached = false;
};

// Block builders.
Bytes StatusBlock(std::uint8_t state, std::uint32_t bufferCount = 0);
// A framed reply to (class, code) with the given payload; blocks as the wire carries them.
Bytes Reply(std::uint8_t cls, std::uint8_t code, const Bytes& payload, std::uint32_t checkXor = 0);
Bytes Words(std::initializer_list<std::uint32_t> words);
std::uint32_t WordAt(const Bytes& bytes, std::size_t index);
// Splits bytes into 64-byte blocks.
std::vector<Bytes> Blocks(const Bytes& bytes);
std::string Hex(const Bytes& bytes);

}  // namespace kemo::test
