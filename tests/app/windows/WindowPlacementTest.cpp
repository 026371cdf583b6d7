// SPDX-License-Identifier: MIT
#include "app/windows/WindowPlacement.h"

#include <gtest/gtest.h>

namespace kemo::app {
namespace {

// Feeds CentredOrigin a table of screen areas and window sizes and compares the top left corner it
// returns, axis by axis centred or held at the area's edge.
struct PlacementCase {
    const char* name;
    QRect area;
    QSize size;
    QPoint expected;
};

class CentredOriginTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CentredOriginTest, CentresWhereItFitsAndStartsAtTheEdgeWhereNot) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(CentredOrigin(c.area, c.size), c.expected);
}

// The area's own origin is added: on the second screen x is 1920 + (1280 - 360) / 2 = 2380. An
// axis that is too small falls back alone, so TooWide still centres y at (600 - 320) / 2 = 140.
INSTANTIATE_TEST_SUITE_P(
    Table, CentredOriginTest,
    ::testing::Values(PlacementCase{"FitsOnTheScreen", {0, 0, 800, 600}, {512, 320}, {144, 140}},
                      PlacementCase{
                          "AreaBelowATopPanel", {0, 32, 1920, 1048}, {512, 320}, {704, 396}},
                      PlacementCase{"SecondScreen", {1920, 0, 1280, 1024}, {360, 120}, {2380, 452}},
                      PlacementCase{"TooWide", {0, 0, 400, 600}, {512, 320}, {0, 140}},
                      PlacementCase{"TooTall", {0, 0, 800, 240}, {512, 320}, {144, 0}},
                      PlacementCase{"LargerThanTheArea", {0, 32, 480, 272}, {512, 320}, {0, 32}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return row.param.name; });

}  // namespace
}  // namespace kemo::app
