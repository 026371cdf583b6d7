// SPDX-License-Identifier: MIT
#include "ImportOptions.h"

#include "tools/common/OptionValue.h"

namespace kemo::kemoctl {

// Sorts the arguments into folders and options in one pass: what does not begin with "--" is a
// folder, the rest must be a known option. The first bad argument ends the parse with an error and
// no options.
ImportOptionsParse ParseImportOptions(std::span<const std::string> arguments) {
    ImportOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0) {
            options.folders.push_back(argument);
            continue;
        }
        // Without '=' the find gives npos and substr takes the whole argument: "--to=/x" yields
        // "--to", "--yes" stays "--yes".
        const std::size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        if (option == "--to") {
            std::string value = tools::LongOptionValue(arguments, i);
            if (value.empty()) {
                return {std::nullopt, "option '--to' needs a value"};
            }
            options.destination = value;
            continue;
        }
        // Runs before the names are compared, so an unknown "--foo=1" is also reported as taking
        // no value.
        if (equals != std::string::npos) {
            return {std::nullopt, "option '" + option + "' takes no value"};
        }
        if (option == "--dry-run") {
            options.dryRun = true;
        } else if (option == "--delete-after") {
            options.deleteAfter = true;
        } else if (option == "--yes") {
            options.yes = true;
        } else if (option == "--notify") {
            options.notify = true;
        } else {
            return {std::nullopt, "unknown option '" + option + "'"};
        }
    }
    // Checked after the loop so that "--yes --delete-after" passes in either order.
    if (options.yes && !options.deleteAfter) {
        return {std::nullopt, "'--yes' answers the question of '--delete-after' only"};
    }
    return {std::move(options), {}};
}

}  // namespace kemo::kemoctl
