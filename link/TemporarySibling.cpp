// SPDX-License-Identifier: MIT
#include "TemporarySibling.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace kemo {
namespace {

constexpr int kNameAttempts = 64;

std::string RandomSuffix(std::mt19937_64& generator) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string suffix(16, '0');
    for (char& c : suffix) {
        c = kDigits[value & 0x0F];
        value >>= 4;
    }
    return suffix;
}

}  // namespace

std::optional<TemporarySibling> TemporarySibling::Create(const std::filesystem::path& target,
                                                         std::string& reason) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::random_device entropy;
    std::mt19937_64 generator((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // A name of its own (not derived from the target) never runs past the name limit.
        std::filesystem::path candidate = folder / (".kemo-part-" + RandomSuffix(generator));
        // O_EXCL makes the name ours alone; mode 0666 lets the umask decide, as for any file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return TemporarySibling(std::move(candidate), target);
        }
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return std::nullopt;
        }
    }
    reason = "no unused temporary name";
    return std::nullopt;
}

TemporarySibling::TemporarySibling(std::filesystem::path path, std::filesystem::path target)
    : m_path(std::move(path)), m_target(std::move(target)) {}

TemporarySibling::TemporarySibling(TemporarySibling&& other) noexcept
    : m_path(std::move(other.m_path)), m_target(std::move(other.m_target)), m_owned(other.m_owned) {
    other.m_owned = false;
}

TemporarySibling::~TemporarySibling() {
    if (m_owned) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

bool TemporarySibling::ReplaceTarget(std::string& reason) {
    std::error_code error;
    std::filesystem::rename(m_path, m_target, error);
    if (error) {
        reason = error.message();
        return false;
    }
    m_owned = false;
    return true;
}

}  // namespace kemo
