// SPDX-License-Identifier: MIT
#pragma once

// The windows' texts in a few languages of different widths, with paths typical for each, to
// check that nothing is clipped.

#include <QString>

#include <vector>

#include "FakeTexts.h"

namespace kemo::app::testing {

struct LanguageSample {
    const char* name;
    TextTable texts;
    QString pcPath;
    QString devicePath;
};

const std::vector<LanguageSample>& LanguageSamples();

}  // namespace kemo::app::testing
