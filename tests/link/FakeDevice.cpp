// SPDX-License-Identifier: MIT
#include "FakeDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/WireFormat.h"
#include "platform/DeviceInterfaces.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/usb/SimulatedUsbBus.h"

namespace kemo::test {

namespace {

// Implements the scripted recorder and the helpers that build and read its blocks. A bulk read
// takes its answer from the queue, else from the fallback, else gets an idle status block, while a
// bulk write is recorded whole. A silent answer puts the device in a state where reads get nothing
// until a transfer is cancelled. AttachedFake ties a device to the process-wide simulated bus,
// which is where the link finds it.
usb::DeviceDescription RecorderDescriptors() {
    usb::DeviceDescription d;
    d.vendorId = 0x1209;
    d.productId = 0x000A;
    // In USB endpoint addresses the top bit gives the direction: 0x81 is the IN endpoint the host
    // reads from, 0x01 the OUT endpoint it writes to.
    d.endpoints = {{0x81, 512}, {0x01, 512}};
    return d;
}

}  // namespace

FakeDevice::FakeDevice() : SimulatedUsbDevice(RecorderDescriptors()) {}

bool FakeDevice::IsOpen() {
    // Counts the handles of the whole process, so with two fakes attached it cannot tell which of
    // them is open.
    return platform::OpenHandleCount() > 0;
}

usb::DeviceAnswer FakeDevice::OnBulkIn(std::uint8_t, std::uint8_t* buffer, std::size_t n,
                                       std::size_t& transferred) {
    transferred = 0;
    // A silent device neither logs the read nor uses up an answer, so repeated attempts at the
    // same read leave the script and readSizes as they were.
    if (m_silent) {
        return usb::DeviceAnswer::Nak;
    }
    readSizes.push_back(n);
    ReadAnswer answer;
    if (!answers.empty()) {
        // Taken out of the queue before it is delivered, so an unread rest can go back to the
        // front below.
        answer = std::move(answers.front());
        answers.pop_front();
    } else if (fallback) {
        answer = fallback(n);
    } else {
        answer = {ReadAnswer::Kind::Data, StatusBlock(0)};
    }
    switch (answer.kind) {
        case ReadAnswer::Kind::Silence:
            m_silent = true;
            return usb::DeviceAnswer::Nak;
        case ReadAnswer::Kind::Gone:
            // The disconnect is requested first and the stall then ends the read in flight.
            RequestDisconnect();
            return usb::DeviceAnswer::Stall;
        case ReadAnswer::Kind::Data:
            break;
    }
    // An answer shorter than the read makes a short read. A longer one is split: 128 bytes read 64
    // at a time give 64 now, and the other 64 return to the front, ahead of later answers.
    transferred = std::min(n, answer.data.size());
    std::memcpy(buffer, answer.data.data(), transferred);
    if (transferred < answer.data.size()) {
        // A longer answer is a stream: the rest waits for the next read.
        answers.push_front(
            {ReadAnswer::Kind::Data,
             Bytes(answer.data.begin() + static_cast<long>(transferred), answer.data.end())});
    }
    return usb::DeviceAnswer::Done;
}

usb::DeviceAnswer FakeDevice::OnBulkOut(std::uint8_t, const std::uint8_t* buffer, std::size_t n,
                                        std::size_t& transferred) {
    // Only the reported count is limited. With writeLimit 10 a 64-byte block reports 10, yet all
    // 64 bytes are recorded for the test to inspect.
    transferred = std::min(n, writeLimit);
    writes.emplace_back(buffer, buffer + n);
    return usb::DeviceAnswer::Done;
}

void FakeDevice::CancelBulk(std::uint64_t id) {
    // Ends the silence, so the read after the cancelled one is answered from the script again.
    m_silent = false;
    SimulatedUsbDevice::CancelBulk(id);
}

AttachedFake::AttachedFake() : device(std::make_shared<FakeDevice>()) {
    stack::DeviceRuntime::Instance().SimulatedBus().Attach(device);
    attached = true;
}

AttachedFake::~AttachedFake() {
    Unplug();
}

void AttachedFake::Unplug() {
    // The flag makes a second call harmless, as when a test has pulled the cable and the
    // destructor runs afterwards.
    if (attached) {
        stack::DeviceRuntime::Instance().SimulatedBus().Detach(device);
        attached = false;
    }
}

Bytes StatusBlock(std::uint8_t state, std::uint32_t bufferCount) {
    Bytes block(64, 0);
    // The state is merged into the low bits of the status word; the buffer count goes into word 4,
    // at byte 16.
    wire::StoreWord(block.data(), wire::kStatusBase | state);
    wire::StoreWord(block.data() + 16, bufferCount);
    return block;
}

Bytes Reply(std::uint8_t cls, std::uint8_t code, const Bytes& payload, std::uint32_t checkXor) {
    const std::uint32_t command = wire::CommandWord(cls, code);
    Bytes message(wire::MessageBlocks(payload.size()) * 64, 0);
    wire::StoreWord(message.data(), command);
    // A nonzero checkXor spoils the check word alone. The sum below is taken afterwards and
    // matches, so a refusal can only come from the check word.
    wire::StoreWord(message.data() + 4, wire::CheckWord(command) ^ checkXor);
    wire::StoreWord(message.data() + 8, static_cast<std::uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), message.begin() + 16);
    // Must come last, as the sum covers the header and the payload rounded up to words. A 68-byte
    // payload gives 17 + 4 = 21 words, so the sum lands at byte 84.
    const std::size_t words = wire::WordCount(payload.size()) + 4;
    wire::StoreWord(message.data() + 4 * words, wire::WordSum(message.data(), words));
    return message;
}

Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes bytes(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) {
        wire::StoreWord(bytes.data() + 4 * i++, w);
    }
    return bytes;
}

std::uint32_t WordAt(const Bytes& bytes, std::size_t index) {
    // Counts in words, not bytes; the caller must make sure that the buffer holds index + 1 of
    // them.
    return wire::LoadWord(bytes.data() + 4 * index);
}

std::vector<Bytes> Blocks(const Bytes& bytes) {
    std::vector<Bytes> blocks;
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        blocks.emplace_back(bytes.begin() + static_cast<long>(at),
                            bytes.begin() + static_cast<long>(std::min(at + 64, bytes.size())));
    }
    return blocks;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    char two[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
        // Tested before the group of four, because the sixteenth byte also ends a group and would
        // otherwise get a space instead of the line break.
        if (i % 16 == 15) {
            text += '\n';
        } else if (i % 4 == 3) {
            text += ' ';
        }
    }
    return text;
}

}  // namespace kemo::test
