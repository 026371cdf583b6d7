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

// Empty when the code page cannot hold the text or the text is not valid UTF-8. Escaped
// device bytes (FromDeviceName) go out as the bytes they stand for.
std::optional<std::string> ToDeviceText(std::string_view utf8, int codePage = WireCodePage());
// Bytes the code page cannot map come out as U+FFFD; never fails.
std::string FromDeviceText(std::string_view wire, int codePage = WireCodePage());

// A device name in UTF-8 that loses nothing: each byte the code page cannot decode becomes
// one escape character (from a private-use range no code page maps to), and ToDeviceText
// turns the result back into exactly the device's bytes. So does a backslash that follows a
// byte of 0x81 or more and that the code page does not read as part of a character: it is
// the second byte of a character in the recorder's code page, and a name never carries a
// separator. The program keeps names and paths in this form and shows them through
// ShownDeviceName.
std::string FromDeviceName(std::string_view wire, int codePage = WireCodePage());
// The name as the user sees it: every escaped byte shown as U+FFFD.
std::string ShownDeviceName(std::string_view hostName);
// True when the name holds bytes its code page could not decode.
bool HasUndecodedBytes(std::string_view hostName);
// Each escaped byte written as <HH> (two upper-case hex digits), the rest unchanged; a device
// name never holds '<' or '>', so the form reads back without ambiguity.
std::string EscapedBytesAsHex(std::string_view hostName);
// The reverse of EscapedBytesAsHex: every <HH> becomes the escape of byte HH.
std::string HexAsEscapedBytes(std::string_view text);
// "81 D1 2E 6D" for the bytes given.
std::string HexBytes(std::string_view bytes);

// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace kemo
