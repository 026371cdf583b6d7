// SPDX-License-Identifier: MIT
#include "RecorderResultText.h"

#include "recorder/ResultCodes.h"

namespace kemo::kemoctl {
namespace {

using recorder::Result;

// Turns a result word and the path it concerns into one failure text. RecorderRefusal words
// NotFound itself, since that depends on what the path stood for; other results get their text
// from Cause, with the path appended. For an entry still to be made the missing thing is its
// folder, so FolderOf cuts the path back to that.
std::string_view Cause(std::uint32_t result) {
    switch (static_cast<Result>(result)) {
        case Result::BadFrame:
            return "the recorder could not read the request";
        case Result::UnknownCommand:
            return "the recorder does not know the request";
        case Result::BadParameter:
            return "the recorder refused the request's parameters";
        case Result::BadName:
            return "the recorder refuses the name";
        case Result::AlreadyExists:
            return "already exists on the recorder";
        case Result::FolderFull:
            return "the folder on the recorder holds its 256 entries already";
        case Result::NotEmpty:
            return "the folder on the recorder is not empty";
        case Result::NoSpace:
            return "not enough free space on the recorder";
        case Result::NoCard:
            return "no SD card in the recorder";
        case Result::Busy:
            return "the recorder is busy";
        case Result::BadChecksum:
            return "the recorder received damaged data";
        case Result::Overflow:
            return "the recorder received more data than it had room for";
        case Result::StorageError:
            return "the recorder's storage failed";
        case Result::WrongState:
            return "the recorder was not in a transfer";
        // Ok is no refusal and NotFound is worded by RecorderRefusal, so both share the general
        // text with values outside the enumeration. Having no default label lets a compiler warn
        // when a new Result is not handled here.
        case Result::Ok:
        case Result::NotFound:
            break;
    }
    return "the recorder refused the request";
}

// The folder part of a device path, without its last backslash: "C:\A" of "C:\A\B.WAV".
std::string_view FolderOf(std::string_view path) {
    // Trailing backslashes go first, so that "C:\A\B\" gives "C:\A" just as "C:\A\B" does;
    // otherwise the cut below would only take off the last backslash.
    while (path.size() > 1 && path.back() == '\\') {
        path.remove_suffix(1);
    }
    const std::size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos) {
        return path;
    }
    // An area's root keeps its backslash: "C:\".
    return path.substr(0, cut == 2 && path[1] == ':' ? cut + 1 : cut);
}

}  // namespace

std::string RecorderRefusal(std::uint32_t result, std::string_view subject, RecorderSubject kind) {
    std::string text;
    if (static_cast<Result>(result) == Result::NotFound) {
        switch (kind) {
            case RecorderSubject::File:
                text = "no such file on the recorder: ";
                break;
            case RecorderSubject::Folder:
                text = "no such folder on the recorder: ";
                break;
            case RecorderSubject::NewEntry:
                // Returns at once, because the full path must not be appended: "D:\A\X.WAV" is
                // reported as "D:\A", and "D:\X.WAV" as "D:\".
                return "no such folder on the recorder: " + std::string(FolderOf(subject));
            case RecorderSubject::Entry:
                text = "no such file or folder on the recorder: ";
                break;
            case RecorderSubject::Other:
                text = "not found on the recorder: ";
                break;
        }
    } else {
        text = std::string(Cause(result)) + ": ";
    }
    return text + std::string(subject);
}

}  // namespace kemo::kemoctl
