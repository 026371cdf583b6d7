// SPDX-License-Identifier: MIT
#include "ChannelTrace.h"

#include <string>

#include "link/DeviceLink.h"

namespace kemo {

// OpenChannel on an open channel does not call this, so the trace gets no line for it.
void ChannelTraceWriter::OnOpen(bool opened) {
    m_out << (opened ? "open ok\n" : "open fail\n");
}

void ChannelTraceWriter::OnClose() {
    m_out << "close\n";
}

void ChannelTraceWriter::OnReset(bool reset) {
    m_out << (reset ? "reset ok\n" : "reset fail\n");
}

void ChannelTraceWriter::OnWrite(const std::uint8_t* data, std::size_t reported) {
    WriteBytesLine('>', data, reported);
}

void ChannelTraceWriter::OnRead(const std::uint8_t* data, std::size_t reported) {
    WriteBytesLine('<', data, reported);
}

// The line is built whole and written in one insertion. Reading the bytes 0A FF gives "< 2 0aff";
// an empty read gives "< 0".
void ChannelTraceWriter::WriteBytesLine(char direction, const std::uint8_t* data,
                                        std::size_t reported) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    // Room for the direction, two spaces, a count of up to 20 digits and the line end, which makes
    // 24.
    line.reserve(24 + 2 * reported);
    line += direction;
    line += ' ';
    line += std::to_string(reported);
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

// The channel has a single observer slot: this replaces an earlier observer, and the destructor
// empties the slot.
ScopedChannelObserver::ScopedChannelObserver(ChannelObserver& observer) {
    TheDeviceLink().channel().SetObserver(&observer);
}

ScopedChannelObserver::~ScopedChannelObserver() {
    TheDeviceLink().channel().SetObserver(nullptr);
}

std::unique_ptr<ChannelTraceFile> ChannelTraceFile::Open(const std::filesystem::path& path) {
    // Binary mode keeps each line end a single byte on Windows.
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) {
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<ChannelTraceFile>(new ChannelTraceFile(std::move(file)));
}

// Members are built in the header's order: the writer refers to m_file, and observing starts last.
ChannelTraceFile::ChannelTraceFile(std::ofstream file)
    : m_file(std::move(file)),
      m_writer(m_file),
      m_observing(std::make_unique<ScopedChannelObserver>(m_writer)) {
    m_file << std::unitbuf;
}

ChannelTraceFile::~ChannelTraceFile() {
    // Detaches first, so no channel call reaches a destroyed writer.
    m_observing.reset();
}

}  // namespace kemo
