// SPDX-License-Identifier: MIT
#pragma once

// The language file and the lookup of every text the program shows. The file is chosen once,
// from the system's language. Its texts are held in memory and read again whenever the file
// has changed (its size or modification time, looked at by every lookup), so an edit still
// shows at the next lookup.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProfileStrings.h"

namespace kemo::app {

inline constexpr const char* kNotFoundText = "NotFoundText";

// The language index (0-13) of a Windows language id; 0 for every id the table does not list.
std::uint8_t LanguageIndexForLanguageId(int languageId);
// "KEMO_def.txt", "KEMO_kor.txt", ... by language index.
const char* LanguageFileName(std::uint8_t languageIndex);

class TextCatalog {
public:
    void ChooseLanguage(int systemLanguageId);
    // Looks in the working directory, then in the folder the language files are installed in
    // (so a start from the desktop menu finds them): first the language's own file, then the
    // default one. With none found the path names the default file in the working directory.
    void ResolveLanguageFile(const std::filesystem::path& workingDirectory,
                             const std::filesystem::path& installedFolder);
    // The value, cut to 259 bytes at a character boundary, or "NotFoundText".
    std::string LookupText(std::string_view section, std::string_view key) const;

    std::uint8_t LanguageIndex() const { return m_languageIndex; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    // What the file looked like when it was read; a file that was missing has no stamp.
    struct FileStamp {
        std::int64_t size = -1;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    const platform::ProfileFile* CurrentFile() const;

    std::uint8_t m_languageIndex = 0;
    std::filesystem::path m_path;
    mutable std::optional<FileStamp> m_stamp;
    mutable std::optional<platform::ProfileFile> m_file;
};

}  // namespace kemo::app
