// SPDX-License-Identifier: MIT
#pragma once

// The options every tool takes to choose and watch its recorder: --emulated DIR, --trace FILE
// and --codepage N, each as "--option VALUE" or "--option=VALUE".

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace kemo::tools {

struct RecorderOptions {
    std::optional<std::string> emulatedRoot;
    std::optional<std::string> traceFile;
    std::optional<int> codePage;  // from the locale when not given
};

enum class OptionTaken { NotOurs, Taken, Failed };

// Takes the recorder option at arguments[i], moving i onto a separate value it used; error
// says why when it fails.
OptionTaken TakeRecorderOption(std::span<const std::string> arguments, std::size_t& i,
                               RecorderOptions& options, std::string& error);

// A code page number the text layer can convert, or nothing.
std::optional<int> ParseCodePage(const std::string& text);

// The lines of a usage text that describe the three options.
const char* RecorderOptionsHelp();

}  // namespace kemo::tools
