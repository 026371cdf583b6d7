// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Longest value a lookup returns, in bytes; a longer one is cut at a character boundary.
inline constexpr std::size_t kProfileValueLimit = 259;

// Reads one value from an INI file, the file read afresh on every call. Section and key names
// match without regard to ASCII case and surrounding blanks; the value is the rest of the line
// after '=' exactly as written (a trailing CR dropped). Empty when the file, section or key is
// missing.
std::optional<std::string> ReadProfileString(const std::string& filePath, std::string_view section,
                                             std::string_view key);

// An INI file read once and held in memory, answering lookups by the rules of
// ReadProfileString: the first entry of the key in a section of that name, in file order.
class ProfileFile {
public:
    // Empty when the file cannot be opened or is no settings file (see ReadSettingsFile).
    static std::optional<ProfileFile> Read(const std::string& filePath);

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

private:
    // Section and key trimmed and in ASCII lower case.
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> m_values;
};

// Largest configuration, profile or language file the program reads.
inline constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

// The contents of a settings file (configuration, profile, language), read only when it is a
// regular file of at most kSettingsFileLimit bytes: a pipe, a device or a file without end
// would hold the program or fill its memory. Anything else that is there is skipped and said
// once on standard error ("PROGRAM: 'PATH': not a regular file; skipped"); a missing file
// is simply empty.
std::optional<std::string> ReadSettingsFile(const std::string& filePath);
// Whether ReadSettingsFile would read the file, without reading it or saying anything.
bool IsReadableSettingsFile(const std::string& filePath);

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace platform
