// SPDX-License-Identifier: MIT
#pragma once

// The names a recorder refuses to store, whatever the code page: known before anything is
// sent, so that the user is told why and nothing is asked of the recorder.

#include <string_view>

namespace kemo {

// A name (UTF-8) holding one of \ / : * ? " < > | or a control character, or ending in a dot
// or a space. An empty name is not refused here; callers ask for a name first.
bool IsNameRefusedByRecorder(std::string_view utf8Name);

}  // namespace kemo
