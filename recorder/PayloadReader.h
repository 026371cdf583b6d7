// SPDX-License-Identifier: MIT
#pragma once

// Reads words and NUL-terminated strings out of a request payload, never past its end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "RecorderWire.h"

namespace kemo::recorder {

class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> payload) : m_payload(payload) {}

    bool Word(std::uint32_t& word) {
        if (m_payload.size() - m_at < 4) {
            return false;
        }
        word = wire::LoadWord(m_payload.data() + m_at);
        m_at += 4;
        return true;
    }

    // The bytes up to the next NUL; false when the payload ends first.
    bool Text(std::string_view& text) {
        for (std::size_t i = m_at; i < m_payload.size(); ++i) {
            if (m_payload[i] == 0) {
                text = std::string_view(reinterpret_cast<const char*>(m_payload.data() + m_at),
                                        i - m_at);
                m_at = i + 1;
                return true;
            }
        }
        return false;
    }

private:
    std::span<const std::uint8_t> m_payload;
    std::size_t m_at = 0;
};

}  // namespace kemo::recorder
