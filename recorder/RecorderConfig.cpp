// SPDX-License-Identifier: MIT
#include "RecorderConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "WireText.h"
#include "platform/ProfileStrings.h"

namespace kemo::recorder {
namespace {

// Decimal or 0x-prefixed hexadecimal; blanks around the number are allowed.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    // from_chars skips no leading blanks and the check below refuses trailing ones, so both ends
    // are trimmed first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    int base = 10;
    // "0x40" gives 64. A bare "0x" is too short for this test, is read as decimal and fails
    // because the x is left over.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be the number: "12ms" stops at the m and is refused, as are "-1", an
    // empty text and a value beyond 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The type of the field sets the upper limit, compared before the cast: 4294967296 for a 32-bit
// unsigned field leaves it alone, where a cast would store 0. The field must hold its default
// before the call, because a missing key returns without writing it.
template <typename T>
void ReadNumber(const std::string& file, std::string_view section, std::string_view key, T& field) {
    const auto text = platform::ReadProfileString(file, section, key);
    if (!text) {
        return;
    }
    // A value that is not a number, or does not fit, leaves the default.
    if (const auto value = ParseNumber(*text); value && *value <= std::numeric_limits<T>::max()) {
        field = static_cast<T>(*value);
    }
}

// Names compared without regard to ASCII case; anything else leaves the default.
std::optional<usb::BusSpeed> ParseBusSpeed(std::string_view text) {
    // Blanks are dropped wherever they stand and only A to Z are folded, independent of the
    // locale: " High" becomes "high".
    std::string name;
    for (const char c : text) {
        if (c != ' ' && c != '\t') {
            name.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        }
    }
    if (name == "full") {
        return usb::BusSpeed::Full;
    }
    if (name == "high") {
        return usb::BusSpeed::High;
    }
    if (name == "unlimited") {
        return usb::BusSpeed::Unlimited;
    }
    return std::nullopt;
}

// Takes a line with its line ending still on. After trimming, it must be the bracketed name and
// nothing else: "[text]\r\n" matches "Text", "[ Text ]" does not.
bool IsSectionLine(std::string_view line, std::string_view section) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                             line.back() == '\n')) {
        line.remove_suffix(1);
    }
    // The length test comes first: it guarantees the two characters front and back need, and keeps
    // line[i + 1] in the loop within the line.
    if (line.size() != section.size() + 2 || line.front() != '[' || line.back() != ']') {
        return false;
    }
    for (std::size_t i = 0; i < section.size(); ++i) {
        const auto fold = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        };
        if (fold(line[i + 1]) != fold(section[i])) {
            return false;
        }
    }
    return true;
}

// Replaces the contents of file (of the file a symbolic link names) with text, through a new
// file beside it that takes its place only once complete: a full disk or a crash leaves the
// old contents whole. The reason when it fails.
std::optional<std::string> ReplaceContents(const std::filesystem::path& file,
                                           const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = file;
    // Links are followed by hand because a rename onto a link would replace the link and leave the
    // file it names unchanged. The limit of 40 ends the walk in a ring of links.
    for (int hop = 0; hop < 40 && fs::is_symlink(target, error); ++hop) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) {
            return error.message();
        }
        // A relative link counts from the folder that holds it: /a/recorder.ini pointing to
        // conf/r.ini gives /a/conf/r.ini.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // The new file must be in the target's own folder, since rename cannot cross file systems. A
    // bare file name has no parent path, hence ".".
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the name it chose over the XXXXXX in this string, which rename and unlink use
    // later.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    struct stat existing {};
    // mkstemp creates the file for its owner alone, so the permissions of the old file are copied
    // over. With no old file, stat fails, which counts as success here, and the owner-only mode
    // stays.
    bool ok = ::stat(target.c_str(), &existing) != 0 || ::fchmod(fd, existing.st_mode & 07777) == 0;
    // write may take only part of the text, so the loop goes on from what was taken. An
    // interrupted call is repeated from the same place; any other error, or 0 bytes written, ends
    // the loop as a failure.
    for (std::size_t at = 0; ok && at < text.size();) {
        const ssize_t written = ::write(fd, text.data() + at, text.size() - at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        ok = written > 0;
        at += ok ? static_cast<std::size_t>(written) : 0;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on a
    // file with incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    const int writeError = errno;
    // close stands first in the expression so that the descriptor is closed even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    const int closeError = errno;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) {
        return std::nullopt;
    }
    // If ok still holds, it was the rename that failed and errno is its own; it has to be read
    // before unlink can change it.
    const int failure = ok ? errno : (writeError != 0 ? writeError : closeError);
    ::unlink(temporary.c_str());
    return std::string(std::strerror(failure));
}

// Puts CodePage=N into the [Text] section, adding the section when the file has none.
std::optional<std::string> WriteCodePage(const std::filesystem::path& file, int codePage) {
    std::string text;
    {
        // A missing file leaves text empty, and the code below then creates one with just the
        // section and its entry.
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream content;
            content << in.rdbuf();
            text = content.str();
        }
    }
    const std::string entry = "CodePage=" + std::to_string(codePage) + "\n";
    std::size_t at = 0;
    bool inserted = false;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (IsSectionLine(std::string_view(text).substr(at, next - at), "Text")) {
            if (end == std::string::npos) {
                text += '\n';
            }
            // The entry goes directly below the section line. If that line ends the file without a
            // newline, one has just been added, so "[Text]" becomes "[Text]", newline,
            // "CodePage=1252", newline.
            text.insert(end == std::string::npos ? text.size() : next, entry);
            inserted = true;
            break;
        }
        at = next;
    }
    if (!inserted) {
        // An unfinished last line is closed first; otherwise "[Text]" would be glued to it and not
        // be a section line.
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        text += "[Text]\n" + entry;
    }
    return ReplaceContents(file, text);
}

}  // namespace

// Starts from the defaults of RecorderConfig and overwrites only what recorder.ini supplies in a
// usable form; it does not write to the file. defaultCodePage is taken unchecked and stays unless
// the file names a supported page.
RecorderConfig LoadRecorderConfig(const std::filesystem::path& root, int defaultCodePage) {
    RecorderConfig config;
    config.root = root;
    config.codePage = defaultCodePage;
    const std::string file = (root / "recorder.ini").string();

    if (auto name = platform::ReadProfileString(file, "Firmware", "Name")) {
        config.firmwareName = *name;
    }
    ReadNumber(file, "Firmware", "FirstVersion", config.firstVersion);
    ReadNumber(file, "Firmware", "SecondVersion", config.secondVersion);
    ReadNumber(file, "Storage", "SystemTotalBytes", config.systemTotalBytes);
    ReadNumber(file, "Storage", "SdCardTotalBytes", config.sdCardTotalBytes);
    ReadNumber(file, "Timing", "PendingBusyMs", config.pendingBusyMs);
    ReadNumber(file, "Timing", "ReceiveBufferBytes", config.receiveBufferBytes);
    ReadNumber(file, "Timing", "DrainBytesPerMs", config.drainBytesPerMs);
    config.busSpeed = usb::BusSpeed::High;
    if (const auto speed = platform::ReadProfileString(file, "Bus", "Speed")) {
        // A missing Speed line and an unknown name both end at High.
        config.busSpeed = ParseBusSpeed(*speed).value_or(config.busSpeed);
    }
    std::uint64_t unplugAfter = 0;
    ReadNumber(file, "Faults", "UnplugAfterBytes", unplugAfter);
    // A 0 in the file means the same as no line: the config's own value is left as it is.
    if (unplugAfter > 0) {
        config.unplugAfterBytes = unplugAfter;
    }
    std::uint32_t codePage = 0;
    ReadNumber(file, "Text", "CodePage", codePage);
    // The page is read into a local so that it replaces the default only after passing this test.
    if (IsSupportedCodePage(static_cast<int>(codePage))) {
        config.codePage = static_cast<int>(codePage);
    }
    return config;
}

// Loads the settings, then writes the opener's code page into a recorder.ini that has no CodePage
// line, so a later opener with another default gets the same page. A failed write does not stop
// the opening: the config is returned anyway, and problem, which may be null, is set only in that
// case.
RecorderConfig OpenRecorderConfig(const std::filesystem::path& root, int openerCodePage,
                                  std::string* problem) {
    RecorderConfig config = LoadRecorderConfig(root, openerCodePage);
    const std::filesystem::path file = root / "recorder.ini";
    // A line that is there but names no code page we know is the user's to mend; so is a
    // recorder.ini that is no settings file (a pipe, a device, a file far too large).
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and must pass the settings file test below.
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(file, error));
    // A missing file may be created. The last condition keeps an unsupported page given by the
    // opener from being written down.
    if ((!present || platform::IsReadableSettingsFile(file.string())) &&
        !platform::ReadProfileString(file.string(), "Text", "CodePage") &&
        IsSupportedCodePage(config.codePage)) {
        if (const auto failed = WriteCodePage(file, config.codePage); failed && problem) {
            *problem = "the code page could not be written into " + file.string() + ": " + *failed;
        }
    }
    return config;
}

}  // namespace kemo::recorder
