// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

class QWidget;

namespace kemo::app::testing {

// Every visible, non-empty label of the window shows its whole text inside the window.
::testing::AssertionResult EveryLineFits(QWidget& window);

}  // namespace kemo::app::testing
