// SPDX-License-Identifier: MIT
#include "IncomingData.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "RecorderWire.h"

namespace kemo::recorder {
namespace fs = std::filesystem;
namespace {

// Receives a data stream into a scratch file and sums it on the way. Open creates the file and
// works out the stream's lengths, Take uses each byte's stream position to tell data, padding and
// checksum apart, and Commit renames the file into place. Discard removes a scratch file whose
// transfer is still open. Commit tests neither AllArrived nor ChecksumMatches, so its caller has
// to.
constexpr int kNameAttempts = 1000;
constexpr char kScratchSuffix[] = ".part";

}  // namespace

void RemoveScratchFiles(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == kScratchSuffix && it->is_regular_file(ec)) {
            // A separate error code, because a failed removal stored in ec would end the loop.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

IncomingData::~IncomingData() {
    Discard();
}

bool IncomingData::CreateScratch(const fs::path& folder, const std::string& stem) {
    static std::uint64_t s_serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path candidate = folder / (stem + "-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(++s_serial) + kScratchSuffix);
        // O_EXCL: the name belongs to this transfer and no other.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_scratch = candidate;
            return true;
        }
        // Only a name already taken is worth another serial number; other errors are reported at
        // once.
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool IncomingData::Open(const fs::path& folder, const std::string& stem, std::uint32_t fileSize) {
    Discard();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!CreateScratch(folder, stem)) {
        return false;
    }
    m_out.open(m_scratch, std::ios::binary | std::ios::trunc);
    if (!m_out) {
        fs::remove(m_scratch, ec);
        return false;
    }
    m_open = true;
    m_fileSize = fileSize;
    // A 5-byte file fills 2 words, so m_dataBytes is 8: bytes 5 to 7 are padding and the checksum
    // word takes bytes 8 to 11.
    m_dataBytes = 4 * wire::WordCount(fileSize);
    m_streamBytes = wire::DataStreamBytes(fileSize);
    m_received = 0;
    m_sum = 0;
    m_receivedChecksum = 0;
    m_writeFailed = false;
    return true;
}

std::size_t IncomingData::Take(const std::uint8_t* data, std::size_t n) {
    const auto taken =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, m_streamBytes - m_received));
    std::size_t i = 0;
    const auto addByte = [this, data](std::size_t index) {
        const std::uint64_t at = m_received + index;
        // The stream position, not the index in this piece, sets the shift, so a word split
        // between two calls still sums correctly: position 6 shifts by 16.
        const auto shift = 8 * static_cast<unsigned>(at % 4);
        if (at < m_dataBytes) {
            m_sum += static_cast<std::uint32_t>(data[index]) << shift;
        } else if (at < m_dataBytes + 4) {
            m_receivedChecksum |= static_cast<std::uint32_t>(data[index]) << shift;
        }
    };
    // Byte by byte up to a word boundary of the stream, then whole data words at a time.
    for (; i < taken && (m_received + i) % 4 != 0; ++i) {
        addByte(i);
    }
    for (; i + 4 <= taken && m_received + i + 4 <= m_dataBytes; i += 4) {
        m_sum += wire::LoadWord(data + i);
    }
    for (; i < taken; ++i) {
        addByte(i);
    }
    // Padding and checksum stay out of the file: with 3 of 5 file bytes received and 8 taken now,
    // 2 are written.
    if (m_received < m_fileSize && m_open) {
        const auto fileBytes =
            static_cast<std::streamsize>(std::min<std::uint64_t>(taken, m_fileSize - m_received));
        if (!m_out.write(reinterpret_cast<const char*>(data), fileBytes)) {
            m_writeFailed = true;
        }
    }
    m_received += taken;
    return taken;
}

std::size_t IncomingData::Skip(std::size_t n) {
    const auto skipped =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, m_streamBytes - m_received));
    m_received += skipped;
    return skipped;
}

Result IncomingData::Commit(const fs::path& destination) {
    if (!m_open) {
        return Result::StorageError;
    }
    m_out.close();
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (m_out.fail() || m_writeFailed) {
        Discard();
        return Result::StorageError;
    }
    std::error_code ec;
    // A rename cannot cross file systems, so the scratch folder and destination must share one.
    fs::rename(m_scratch, destination, ec);
    if (ec) {
        Discard();
        return Result::StorageError;
    }
    // Ends the transfer: Discard now does nothing, and a second Commit returns StorageError.
    m_open = false;
    return Result::Ok;
}

void IncomingData::Discard() {
    if (!m_open) {
        return;
    }
    m_out.close();
    std::error_code ec;
    fs::remove(m_scratch, ec);
    m_open = false;
}

}  // namespace kemo::recorder
