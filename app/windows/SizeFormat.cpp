// SPDX-License-Identifier: MIT
#include "SizeFormat.h"

namespace kemo::app {

// Stateless helpers that turn a byte count into short text and a file name into an icon index, and
// give a fixed version code.
QString FormatSize(std::uint64_t n) {
    constexpr std::uint64_t kKb = 1024;
    constexpr std::uint64_t kMb = kKb * 1024;
    constexpr std::uint64_t kGb = kMb * 1024;
    if (n < kKb) {
        return QStringLiteral("%1 byte").arg(n);
    }
    if (n < kMb) {
        return QStringLiteral("%1 KB").arg(n / kKb);
    }
    if (n < kGb) {
        // The KB left over become tenths: 1600000 bytes are 1562 KB, 538 above one MB, and 538 *
        // 10 / 1024 is 5, so "1.5 MB".
        return QStringLiteral("%1.%2 MB").arg(n / kMb).arg((n / kKb) % 1024 * 10 / 1024);
    }
    return QStringLiteral("%1.%2 GB").arg(n / kGb).arg((n / kMb) % 1024 * 10 / 1024);
}

int IconIndexForName(const QString& name) {
    return name.left(255).toLower().contains(QStringLiteral("mp3")) ? 7 : 0;
}

int WindowsVersionCode() {
    // An NT system after 5.0: the code every current desktop gets.
    return 6;
}

}  // namespace kemo::app
