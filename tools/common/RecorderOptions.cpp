// SPDX-License-Identifier: MIT
#include "RecorderOptions.h"

#include <charconv>

#include "OptionValue.h"
#include "link/DeviceText.h"

namespace kemo::tools {

// Reads the recorder options shared by the tools, one argument per call. TakeRecorderOption
// recognises an option by the text before any '=', fetches its value and stores it in
// RecorderOptions. A code page goes through ParseCodePage first, which takes only a positive
// decimal number that uses up the whole text and that ToDeviceText accepts, so "1252x" and "0"
// both give nothing.
std::optional<int> ParseCodePage(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value <= 0) {
        return std::nullopt;
    }
    // The text layer knows which code pages it can convert: an empty text tells without
    // converting anything.
    if (!ToDeviceText("", value)) {
        return std::nullopt;
    }
    return value;
}

OptionTaken TakeRecorderOption(std::span<const std::string> arguments, std::size_t& i,
                               RecorderOptions& options, std::string& error) {
    const std::string& argument = arguments[i];
    const std::size_t equals = argument.find('=');
    // Without a '=' find gives npos and substr keeps the whole argument, so "--trace=log" and
    // "--trace" both yield "--trace".
    const std::string option = argument.substr(0, equals);
    if (option != "--emulated" && option != "--trace" && option != "--codepage") {
        // Returned before i, options or error is touched, so the caller can still try the argument
        // as one of its own.
        return OptionTaken::NotOurs;
    }
    const std::string value = LongOptionValue(arguments, i);
    if (value.empty()) {
        error = "option '" + option + "' needs a value";
        return OptionTaken::Failed;
    }
    if (option == "--emulated") {
        options.emulatedRoot = value;
    } else if (option == "--trace") {
        options.traceFile = value;
    } else {
        options.codePage = ParseCodePage(value);
        if (!options.codePage) {
            error = "unsupported code page '" + value + "'";
            return OptionTaken::Failed;
        }
    }
    return OptionTaken::Taken;
}

const char* RecorderOptionsHelp() {
    return "  --emulated DIR  talk to an emulated recorder kept in DIR (DIR/C, DIR/D)\n"
           "  --trace FILE    write every channel call to FILE\n"
           "  --codepage N    code page of names on the recorder (default: from the locale)\n";
}

}  // namespace kemo::tools
