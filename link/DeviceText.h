// SPDX-License-Identifier: MIT
#pragma once

// The one crossing between the host's UTF-8 and the device's code page. Everything the link
// sends or receives as a name is code-page bytes; everything the program shows is UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// Windows code page number of the device's text (1252 until set).
void SetWireCodePage(int codePage);
int WireCodePage();

// The wire code page that goes with a Windows language id (1042 Korean -> 949, ...).
int CodePageForLanguage(int languageId);

// True when the byte starts a two-byte character in the code page (the double-byte code pages
// 932, 936, 949 and 950); their second byte may be any value, a backslash included.
bool IsLeadByte(unsigned char byte, int codePage = WireCodePage());

// Empty when the code page cannot hold the text.
std::optional<std::string> ToDeviceText(std::string_view utf8, int codePage = WireCodePage());
// Bytes the code page cannot map come out as U+FFFD; never fails.
std::string FromDeviceText(std::string_view wire, int codePage = WireCodePage());

}  // namespace kemo
