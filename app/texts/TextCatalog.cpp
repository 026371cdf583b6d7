// SPDX-License-Identifier: MIT
#include "TextCatalog.h"

#include <sys/stat.h>

#include <fstream>
#include <initializer_list>

namespace kemo::app {
namespace {

// Turns a Windows language id into an index, the index into a file name and that file into texts.
// ChooseLanguage has to run before ResolveLanguageFile, which uses the index to set the path. Each
// lookup then goes through CurrentFile, which rereads the file only when its stamp differs from
// the cached one. That cache changes inside const methods without a lock, so one catalog must not
// be used from two threads at once.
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
    return platform::IsReadableSettingsFile(path.string());
}

}  // namespace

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
        // Different indexes can share a file: 1034 gives 4 and 1055 gives 8, yet both read
        // KEMO_eng.TXT.
        return 4;
    }
    if (id == 1049) {
        return 5;
    }
    if (Contains({1046, 2070}, id)) {
        return 6;
    }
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
    // An index of 14 or more would run past the table, so it takes the default name.
    return languageIndex < 14 ? kFileNames[languageIndex] : kFileNames[0];
}

void TextCatalog::ChooseLanguage(int systemLanguageId) {
    m_languageIndex = LanguageIndexForLanguageId(systemLanguageId);
}

void TextCatalog::ResolveLanguageFile(const std::filesystem::path& workingDirectory,
                                      const std::filesystem::path& installedFolder) {
    const std::string own = LanguageFileName(m_languageIndex);
    const std::string fallback = LanguageFileName(0);
    // Names are the outer loop, so the language's own file in the installed folder wins over a
    // default file in the working directory.
    for (const std::string& name : {own, fallback}) {
        for (const std::filesystem::path& folder : {workingDirectory, installedFolder}) {
            if (folder.empty()) {
                continue;
            }
            if (Readable(folder / name)) {
                m_path = folder / name;
                // Another file could have the same size and time, so the cache is dropped with the
                // old path.
                m_stamp.reset();
                m_file.reset();
                return;
            }
        }
    }
    m_path = workingDirectory / fallback;
    m_stamp.reset();
    m_file.reset();
}

const platform::ProfileFile* TextCatalog::CurrentFile() const {
    struct stat info {};
    std::optional<FileStamp> stamp;
    if (::stat(m_path.c_str(), &info) == 0) {
        stamp = FileStamp{
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }
    // A file that has vanished also clears the cache, so lookups stop serving its old texts.
    if (!stamp) {
        m_stamp.reset();
        m_file.reset();
        return nullptr;
    }
    // After a reset m_stamp is empty and differs from any real stamp, which forces a read.
    if (stamp != m_stamp) {
        m_file = platform::ProfileFile::Read(m_path.string());
        // A file that could not be read is tried again at the next lookup.
        m_stamp = m_file ? stamp : std::nullopt;
    }
    // The pointer refers to the cached m_file and holds only until a later call rereads or clears
    // it.
    return m_file ? &*m_file : nullptr;
}

std::string TextCatalog::LookupText(std::string_view section, std::string_view key) const {
    const platform::ProfileFile* file = CurrentFile();
    auto value = file != nullptr ? file->Value(section, key) : std::nullopt;
    return value ? *value : std::string(kNotFoundText);
}

}  // namespace kemo::app
