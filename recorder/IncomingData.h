// SPDX-License-Identifier: MIT
#pragma once

// The raw data stream of a download or firmware image: the file's bytes zero-padded to whole
// words, their checksum word, zeros to a whole block. The bytes go to a scratch file of this
// transfer alone, which becomes the real file only through Commit; anything else removes it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ResultCodes.h"

namespace kemo::recorder {

class IncomingData {
public:
    IncomingData() = default;
    ~IncomingData();
    IncomingData(const IncomingData&) = delete;
    IncomingData& operator=(const IncomingData&) = delete;

    // A new scratch file in folder, named after stem ("download", "firmware").
    bool Open(const std::filesystem::path& folder, const std::string& stem, std::uint32_t fileSize);

    // Takes stream bytes up to the end of the stream; returns how many it took.
    std::size_t Take(const std::uint8_t* data, std::size_t n);
    // Counts bytes that arrive but are not kept (a download already doomed by an overflow).
    std::size_t Skip(std::size_t n);

    std::uint64_t FileSize() const { return m_fileSize; }
    std::uint64_t Outstanding() const { return m_streamBytes - m_received; }
    bool AllArrived() const { return m_received == m_streamBytes; }
    bool ChecksumMatches() const { return m_sum == m_receivedChecksum; }
    bool WriteFailed() const { return m_writeFailed; }

    // Moves the scratch file into place (replacing a file there); StorageError when it fails.
    Result Commit(const std::filesystem::path& destination);

private:
    void Discard();
    bool CreateScratch(const std::filesystem::path& folder, const std::string& stem);

    std::filesystem::path m_scratch;
    std::ofstream m_out;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_dataBytes = 0;  // file bytes padded to whole words
    std::uint64_t m_streamBytes = 0;
    std::uint64_t m_received = 0;
    std::uint32_t m_sum = 0;
    std::uint32_t m_receivedChecksum = 0;
    bool m_writeFailed = false;
    bool m_open = false;
};

// Removes every scratch file in folder: what transfers of an earlier holder left behind.
void RemoveScratchFiles(const std::filesystem::path& folder);

}  // namespace kemo::recorder
