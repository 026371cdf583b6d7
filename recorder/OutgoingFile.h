// SPDX-License-Identifier: MIT
#pragma once

// A file on its way to the host, read chunk by chunk (never whole), with the checksum of the
// words sent so far.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kemo::recorder {

class OutgoingFile {
public:
    bool Open(const std::filesystem::path& file, std::uint32_t size);

    // Data bytes (the file padded to whole words) not yet sent.
    std::uint64_t Remaining() const { return m_dataBytes - m_sent; }
    // Appends the next `count` data bytes to `out`; false when the file could not be read.
    bool ReadNext(std::uint32_t count, std::vector<std::uint8_t>& out);
    std::uint32_t Checksum() const { return m_sum; }

private:
    std::ifstream m_in;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_dataBytes = 0;
    std::uint64_t m_sent = 0;
    std::uint32_t m_sum = 0;
};

}  // namespace kemo::recorder
