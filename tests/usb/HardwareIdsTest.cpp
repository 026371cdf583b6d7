// SPDX-License-Identifier: MIT
#include "platform/usb/HardwareIds.h"

#include <gtest/gtest.h>

namespace usb {
namespace {

// Checks both directions between a vendor and product pair and its hardware id text, then the
// filter that looks a pair up in a list. Formatting is pinned to upper-case, zero-padded digits,
// while parsing takes either case and gives an empty result for text of the wrong shape. The last
// test joins the two by handing parsed ids to the filter.
TEST(HardwareIds, FormatsUpperCaseFourDigitHex) {
    EXPECT_EQ(FormatHardwareId(0x1209, 0x000a), "USB\\VID_1209&PID_000A");
    EXPECT_EQ(FormatHardwareId(0xabcd, 0x0001), "USB\\VID_ABCD&PID_0001");
}

TEST(HardwareIds, ParsesWhatItFormatsInAnyCase) {
    EXPECT_EQ(ParseHardwareId("USB\\VID_1209&PID_000A"), (UsbIdPair{0x1209, 0x000A}));
    EXPECT_EQ(ParseHardwareId("usb\\vid_abcd&pid_ef01"), (UsbIdPair{0xABCD, 0xEF01}));
    // The product 0x0BA9 has a leading zero: without padding it would be written as three digits,
    // which the parser refuses.
    const auto roundTrip = ParseHardwareId(FormatHardwareId(0xFEDC, 0x0BA9));
    EXPECT_EQ(roundTrip, (UsbIdPair{0xFEDC, 0x0BA9}));
}

TEST(HardwareIds, IgnoresNarrowerPartsAfterTheProductId) {
    EXPECT_EQ(ParseHardwareId("USB\\VID_1209&PID_000A&REV_0100"), (UsbIdPair{0x1209, 0x000A}));
    EXPECT_EQ(ParseHardwareId("USB\\VID_1209&PID_000A&MI_00"), (UsbIdPair{0x1209, 0x000A}));
}

TEST(HardwareIds, RejectsMalformedIds) {
    EXPECT_FALSE(ParseHardwareId(""));
    EXPECT_FALSE(ParseHardwareId("VID_1209&PID_000A"));
    EXPECT_FALSE(ParseHardwareId("USB\\VID_129&PID_000A"));
    EXPECT_FALSE(ParseHardwareId("USB\\VID_12G9&PID_000A"));
    EXPECT_FALSE(ParseHardwareId("USB\\VID_1209&PID_000"));
    // A fifth digit must fail rather than be cut off to give 0x000A; the suffixes accepted above
    // start with their own '&'.
    EXPECT_FALSE(ParseHardwareId("USB\\VID_1209&PID_000AB"));
    EXPECT_FALSE(ParseHardwareId("USB\\VID_1209_PID_000A"));
    EXPECT_FALSE(ParseHardwareId("USB\\PID_000A&VID_1209"));
}

TEST(HardwareIdFilter, MatchesExactlyTheListedPairs) {
    // The first pair is listed twice, so a duplicate has to be accepted and must not change what
    // matches.
    const HardwareIdFilter filter({{0x1209, 0x000A}, {0x1209, 0x000B}, {0x1209, 0x000A}});
    EXPECT_TRUE(filter.Matches(0x1209, 0x000A));
    EXPECT_TRUE(filter.Matches(0x1209, 0x000B));
    EXPECT_FALSE(filter.Matches(0x1209, 0x000C));
    // Vendor and product are matched as a pair, not each on its own.
    EXPECT_FALSE(filter.Matches(0x000A, 0x1209));
    EXPECT_FALSE(filter.Matches(0x1208, 0x000A));
}

TEST(HardwareIdFilter, EmptyListMatchesNothing) {
    const HardwareIdFilter filter({});
    EXPECT_TRUE(filter.Empty());
    // The zero pair would slip through if an empty list behaved like one default-initialised
    // entry.
    EXPECT_FALSE(filter.Matches(0x0000, 0x0000));
    EXPECT_FALSE(filter.Matches(0x1209, 0x000A));
}

TEST(HardwareIdFilter, TakesTheIdsOfAnInstallationFileEntryList) {
    // The hardware ids an installation file names, turned into the pairs the backend binds.
    std::vector<UsbIdPair> ids;
    for (const char* entry :
         {"USB\\VID_1209&PID_000A", "USB\\VID_1209&PID_0B0B&REV_0002", "not an id"}) {
        // The third entry parses to an empty result and is skipped, so three entries leave two
        // pairs.
        if (const auto id = ParseHardwareId(entry)) {
            ids.push_back(*id);
        }
    }
    const HardwareIdFilter filter(ids);
    EXPECT_TRUE(filter.Matches(0x1209, 0x000A));
    EXPECT_TRUE(filter.Matches(0x1209, 0x0B0B));
    EXPECT_EQ(ids.size(), 2u);
}

}  // namespace
}  // namespace usb
