// SPDX-License-Identifier: MIT
#include "DriverPackage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>

namespace stack {
namespace {

// Reads a driver's installation file into a DriverPackage and answers which devices that package
// binds. ReadDriverPackage loads the text through ReadSections, takes the hardware ids from the
// models section and then follows the install section named there to its service section for the
// module. Section names and hardware ids are folded to upper case as they are stored, so lookups
// must fold their side too. On failure it returns nullopt and puts the reason in whyNot.
std::string Trim(std::string s) {
    // Takes an unsigned char because std::isspace is undefined for negative values, which a plain
    // char can hold.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    // base() of the reverse iterator points just past the last non-blank character, so the erase
    // removes the tail only.
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string Unquote(std::string s) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : s) {
        if (c == ',') {
            parts.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no comma after it. An empty string therefore yields one empty part, and
    // "a,,b" yields "a", "" and "b".
    parts.push_back(Trim(current));
    return parts;
}

using Sections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

Sections ReadSections(std::ifstream& in) {
    Sections sections;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        // The comment goes before the trim, so a line holding only a comment becomes empty and is
        // skipped below.
        if (const auto comment = line.find(';'); comment != std::string::npos) {
            line.erase(comment);
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = Upper(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        // Entries keep file order and repeated keys are all kept. A section gets a map entry only
        // with its first key, so a header with nothing under it counts as absent.
        sections[section].emplace_back(Unquote(Trim(line.substr(0, equals))),
                                       Trim(line.substr(equals + 1)));
    }
    return sections;
}

}  // namespace

bool DriverPackage::Matches(const std::string& hardwareId) const {
    // Compares the whole id, so an id with a further suffix matches only an entry that has the
    // same suffix.
    return std::find(hardwareIds.begin(), hardwareIds.end(), Upper(hardwareId)) !=
           hardwareIds.end();
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> DriverPackage::UsbIds() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids;
    for (const std::string& id : hardwareIds) {
        unsigned vendor = 0;
        unsigned product = 0;
        // Both numbers must be read for the entry to count; ids of another form are skipped. Text
        // after the product id is left unread, so "USB\VID_1209&PID_000A&MI_00" gives 0x1209 and
        // 0x000A.
        if (std::sscanf(id.c_str(), "USB\\VID_%4x&PID_%4x", &vendor, &product) == 2) {
            ids.emplace_back(static_cast<std::uint16_t>(vendor),
                             static_cast<std::uint16_t>(product));
        }
    }
    return ids;
}

std::optional<DriverPackage> ReadDriverPackage(const std::filesystem::path& installationFile,
                                               std::string& whyNot) {
    std::ifstream in(installationFile);
    if (!in) {
        whyNot = "cannot read " + installationFile.string();
        return std::nullopt;
    }
    const Sections sections = ReadSections(in);
    DriverPackage package;
    std::string installSection;
    if (auto models = sections.find("MODELS"); models != sections.end()) {
        for (const auto& [description, value] : models->second) {
            const auto parts = SplitCommas(value);
            // The first part names the install section, so a line with fewer than two parts
            // carries no id.
            if (parts.size() < 2) {
                continue;
            }
            installSection = Upper(parts[0]);
            for (std::size_t i = 1; i < parts.size(); ++i) {
                package.hardwareIds.push_back(Upper(parts[i]));
            }
        }
    }
    if (package.hardwareIds.empty()) {
        whyNot = installationFile.string() + " lists no hardware ids";
        return std::nullopt;
    }
    // An install section written as "Main" is looked up as "MAIN.SERVICE", matching the folded
    // names from ReadSections.
    const auto service = sections.find(installSection + ".SERVICE");
    if (service == sections.end()) {
        whyNot = installationFile.string() + " has no service section";
        return std::nullopt;
    }
    // A later duplicate key replaces the earlier value. Only the module is required; without a
    // service name the field stays empty.
    for (const auto& [key, value] : service->second) {
        if (Upper(key) == "SERVICENAME") {
            package.serviceName = value;
        } else if (Upper(key) == "SERVICEBINARY") {
            package.module = installationFile.parent_path() / value;
        }
    }
    if (package.module.empty()) {
        whyNot = installationFile.string() + " names no driver module";
        return std::nullopt;
    }
    return package;
}

}  // namespace stack
