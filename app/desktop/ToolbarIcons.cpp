// SPDX-License-Identifier: MIT
#include "ToolbarIcons.h"

#include <QtGlobal>

#include <array>
#include <string_view>

// The pictures live in this library; a program that links it may never name them itself.
static void LoadProgramResources() {
    // The macro declares a function of the global namespace, so it has to be expanded outside any
    // namespace; that is why this helper stands above kemo::app.
    Q_INIT_RESOURCE(resources);
}

namespace kemo::app {

namespace {

struct Picture {
    // Also the base name of the program's own SVG file.
    std::string_view name;
    std::string_view themeName;  // the freedesktop icon name closest to the command
};

constexpr std::array kPictures = {
    Picture{"rename", "edit-rename"},       Picture{"folder-new", "folder-new"},
    Picture{"delete", "edit-delete"},       Picture{"folder-up", "go-up"},
    Picture{"download", "document-export"}, Picture{"upload", "document-import"},
    Picture{"sdcard", "media-flash"},       Picture{"firmware", "system-software-update"},
    Picture{"connect", "network-wired"},    Picture{"connect-off", "network-wired-disconnected"},
    Picture{"import", "folder-download"},
};

// Exact, case-sensitive match; the pointer leads into the constant table and so stays valid, and
// is null for an unknown name.
const Picture* Find(const QString& name) {
    for (const Picture& picture : kPictures) {
        if (name ==
            QLatin1String(picture.name.data(), static_cast<qsizetype>(picture.name.size()))) {
            return &picture;
        }
    }
    return nullptr;
}

}  // namespace

QIcon OwnToolbarIcon(const QString& name) {
    if (Find(name) == nullptr) {
        return QIcon();
    }
    // The static's initializer registers the resources once, on the first known name; the comma
    // expression only supplies a value to store.
    static const bool loaded = (LoadProgramResources(), true);
    Q_UNUSED(loaded);
    return QIcon(QStringLiteral(":/kemo/toolbar/%1.svg").arg(name));
}

QIcon ToolbarIcon(const QString& name) {
    const Picture* picture = Find(name);
    if (picture == nullptr) {
        return QIcon();
    }
    // The theme is asked by its own name, the fallback by ours: "folder-up" looks for "go-up" in
    // the theme, then takes :/kemo/toolbar/folder-up.svg.
    return QIcon::fromTheme(QString::fromLatin1(picture->themeName.data(),
                                                static_cast<qsizetype>(picture->themeName.size())),
                            OwnToolbarIcon(name));
}

}  // namespace kemo::app
