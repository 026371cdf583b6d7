// SPDX-License-Identifier: MIT
#include "TextCatalog.h"

#include <fstream>
#include <initializer_list>

#include "platform/ProfileStrings.h"

namespace kemo::app {
namespace {

// Chooses a language's text file from a numeric system language id and looks texts up in it. The
// calls build on each other: ChooseLanguage stores an index into this table, ResolveLanguageFile
// turns that index into m_path, and LookupText reads from m_path. A language chosen later takes
// effect only once the file is resolved again.
constexpr const char* kFileNames[14] = {
    "KEMO_def.txt", "KEMO_kor.txt", "KEMO_eng.TXT", "KEMO_jpn.TXT", "KEMO_eng.TXT",
    "KEMO_rus.TXT", "KEMO_eng.TXT", "KEMO_eng.TXT", "KEMO_eng.TXT", "KEMO_eng.TXT",
    "KEMO_eng.TXT", "KEMO_eng.TXT", "KEMO_eng.TXT", "KEMO_eng.TXT",
};

bool Contains(std::initializer_list<int> ids, int id) {
    for (int candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

bool Readable(const std::filesystem::path& path) {
    std::ifstream in(path);
    return static_cast<bool>(in);
}

}  // namespace

// Ids are matched whole, so an unlisted one such as 1033 gives 0, the default file.
std::uint8_t LanguageIndexForLanguageId(int id) {
    if (id == 1042) {
        return 1;
    }
    if (Contains({1028, 2052, 3076, 4100}, id)) {
        return 2;
    }
    if (id == 1041) {
        return 3;
    }
    // Nineteen Spanish ids: Bolivia's 16394 is not among them.
    if (Contains({1034, 2058, 3082, 4106, 5130, 6154, 7178, 8202, 9226, 10250, 11274, 12298, 13322,
                  14346, 15370, 17418, 18442, 19466, 20490},
                 id)) {
        return 4;
    }
    if (id == 1049) {
        return 5;
    }
    if (Contains({1046, 2070}, id)) {
        return 6;
    }
    // No id leads to index 7, though the table has a slot for it.
    if (id == 1055) {
        return 8;
    }
    if (id == 1058) {
        return 9;
    }
    if (id == 1045) {
        return 10;
    }
    if (id == 1051) {
        return 11;
    }
    if (id == 1038) {
        return 12;
    }
    if (id == 1029) {
        return 13;
    }
    return 0;
}

const char* LanguageFileName(std::uint8_t languageIndex) {
    return languageIndex < 14 ? kFileNames[languageIndex] : kFileNames[0];
}

void TextCatalog::ChooseLanguage(int systemLanguageId) {
    m_languageIndex = LanguageIndexForLanguageId(systemLanguageId);
}

void TextCatalog::ResolveLanguageFile(const std::filesystem::path& workingDirectory,
                                      const std::filesystem::path& installedFolder) {
    const std::string own = LanguageFileName(m_languageIndex);
    const std::string fallback = LanguageFileName(0);
    // The name is the outer loop: the language's own file in the installed folder wins over the
    // default file in the working directory.
    for (const std::string& name : {own, fallback}) {
        for (const std::filesystem::path& folder : {workingDirectory, installedFolder}) {
            if (folder.empty()) {
                continue;
            }
            if (Readable(folder / name)) {
                m_path = folder / name;
                return;
            }
        }
    }
    // Nothing was readable, yet m_path is set so that no earlier path lingers.
    m_path = workingDirectory / fallback;
}

std::string TextCatalog::LookupText(std::string_view section, std::string_view key) const {
    auto value = platform::ReadProfileString(m_path.string(), section, key);
    // Only a missing value is replaced; an empty one is returned as it is.
    return value ? *value : std::string(kNotFoundText);
}

}  // namespace kemo::app
