// SPDX-License-Identifier: MIT
#include "OutgoingFile.h"

#include <algorithm>
#include <span>

#include "RecorderWire.h"

namespace kemo::recorder {

// Streams a file in chunks of whole words while summing them. Open fixes the length, and each
// successful ReadNext advances the sent count and the checksum together, so Checksum covers the
// bytes delivered so far.
bool OutgoingFile::Open(const std::filesystem::path& file, std::uint32_t size) {
    m_in.open(file, std::ios::binary);
    m_fileSize = size;
    m_dataBytes = 4 * wire::WordCount(size);
    m_sent = 0;
    m_sum = 0;
    return static_cast<bool>(m_in);
}

bool OutgoingFile::ReadNext(std::uint32_t count, std::vector<std::uint8_t>& out) {
    if (count % 4 != 0 || count > Remaining()) {
        return false;
    }
    const std::size_t at = out.size();
    out.resize(at + count, 0);
    // A 10-byte file has 12 data bytes: the read takes 10 and the zeros from resize stay as
    // padding.
    const auto fromFile = static_cast<std::streamsize>(
        std::min<std::uint64_t>(count, m_fileSize > m_sent ? m_fileSize - m_sent : 0));
    if (fromFile > 0 && !m_in.read(reinterpret_cast<char*>(out.data() + at), fromFile)) {
        return false;  // the file shrank under us
    }
    m_sum += wire::WordSum(std::span<const std::uint8_t>(out.data() + at, count));
    m_sent += count;
    return true;
}

}  // namespace kemo::recorder
