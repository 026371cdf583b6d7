// SPDX-License-Identifier: MIT
#pragma once

// A channel trace: one line per channel call, so a run can be compared byte for byte with another.
//   open ok | open fail | close | > N HEX | < N HEX   (HEX: the N bytes the call reported)
//   reset ok | reset fail   (a reset of the recorder's USB port)

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "link/Channel.h"

namespace kemo {

class ChannelTraceWriter final : public ChannelObserver {
public:
    explicit ChannelTraceWriter(std::ostream& out) : m_out(out) {}

    void OnOpen(bool opened) override;
    void OnClose() override;
    void OnWrite(const std::uint8_t* data, std::size_t reported) override;
    void OnRead(const std::uint8_t* data, std::size_t reported) override;
    void OnReset(bool reset) override;

private:
    void WriteBytesLine(char direction, const std::uint8_t* data, std::size_t reported);

    std::ostream& m_out;
};

// Observes the process-wide link's channel while alive.
class ScopedChannelObserver {
public:
    explicit ScopedChannelObserver(ChannelObserver& observer);
    ~ScopedChannelObserver();
    ScopedChannelObserver(const ScopedChannelObserver&) = delete;
    ScopedChannelObserver& operator=(const ScopedChannelObserver&) = delete;
};

// A trace written to a file for as long as the object lives: the file is emptied first, and
// every line reaches it as soon as it is written, so a trace survives a crash of the program.
class ChannelTraceFile {
public:
    // Null when the file cannot be written.
    static std::unique_ptr<ChannelTraceFile> Open(const std::filesystem::path& path);
    ~ChannelTraceFile();
    ChannelTraceFile(const ChannelTraceFile&) = delete;
    ChannelTraceFile& operator=(const ChannelTraceFile&) = delete;

private:
    explicit ChannelTraceFile(std::ofstream file);

    std::ofstream m_file;
    ChannelTraceWriter m_writer;
    std::unique_ptr<ScopedChannelObserver> m_observing;
};

}  // namespace kemo
