// SPDX-License-Identifier: MIT
#include "ChannelTraceWriter.h"

#include <string>

#include "link/DeviceLink.h"

namespace kemo::kemoctl {

// Turns channel callbacks into text lines on the stream the writer was given. Opening and closing
// write fixed words, while writes and reads share WriteBytesLine and differ only in the direction
// mark. ScopedChannelObserver hooks an observer to the process-wide link's channel and unhooks it
// when it goes out of scope.
void ChannelTraceWriter::OnOpen(bool opened) {
    m_out << (opened ? "open ok\n" : "open fail\n");
}

void ChannelTraceWriter::OnClose() {
    m_out << "close\n";
}

void ChannelTraceWriter::OnWrite(const std::uint8_t* data, std::size_t reported) {
    WriteBytesLine('>', data, reported);
}

void ChannelTraceWriter::OnRead(const std::uint8_t* data, std::size_t reported) {
    WriteBytesLine('<', data, reported);
}

void ChannelTraceWriter::WriteBytesLine(char direction, const std::uint8_t* data,
                                        std::size_t reported) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    // The 24 covers the mark, two spaces, the newline and the 20 digits of the largest 64-bit
    // count; each byte then adds two hex digits.
    line.reserve(24 + 2 * reported);
    line += direction;
    line += ' ';
    line += std::to_string(reported);
    // With no bytes or no data the line ends after the count, as in "> 0".
    if (reported > 0 && data != nullptr) {
        line += ' ';
        for (std::size_t i = 0; i < reported; ++i) {
            line += kDigits[data[i] >> 4];
            line += kDigits[data[i] & 0x0F];
        }
    }
    line += '\n';
    m_out << line;
}

ScopedChannelObserver::ScopedChannelObserver(ChannelObserver& observer) {
    TheDeviceLink().channel().SetObserver(&observer);
}

// Sets null and not an earlier observer, so two of these must not overlap: the first to end would
// silence the other.
ScopedChannelObserver::~ScopedChannelObserver() {
    TheDeviceLink().channel().SetObserver(nullptr);
}

}  // namespace kemo::kemoctl
