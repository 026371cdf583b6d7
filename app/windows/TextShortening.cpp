// SPDX-License-Identifier: MIT
#include "TextShortening.h"

#include <QByteArray>

#include <algorithm>

namespace kemo::app {
namespace {

// Bytes of the UTF-8 character that begins with `lead`; a stray continuation byte counts as one
// so that the walk always moves on.
int CharacterLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

}  // namespace

QString ShortenToBytes(const QString& text, int maxBytes) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes) {
        return text;
    }
    qsizetype cut = 0;
    while (cut < maxBytes) {
        cut += CharacterLength(static_cast<unsigned char>(bytes[cut]));
    }
    // Only a malformed last character could reach past the end.
    cut = std::min(cut, bytes.size());
    return QString::fromUtf8(bytes.left(cut)) + QStringLiteral("...");
}

}  // namespace kemo::app
