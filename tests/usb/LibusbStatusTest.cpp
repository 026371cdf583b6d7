// SPDX-License-Identifier: MIT
#include "platform/usb/LibusbStatus.h"

#include <gtest/gtest.h>
#include <libusb.h>

namespace usb {
namespace {

// Pins how libusb's codes become the program's own statuses and messages. Transfer completions and
// the return codes of synchronous calls are separate sets of numbers, so each has its own mapping
// onto the shared status type. Failures the user can act on get a fixed sentence, and others start
// with the action that failed.
TEST(LibusbStatus, MapsBulkCompletions) {
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_COMPLETED), TransferStatus::Completed);
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_STALL), TransferStatus::Stalled);
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_CANCELLED), TransferStatus::Cancelled);
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_NO_DEVICE), TransferStatus::NoDevice);
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_ERROR), TransferStatus::Error);
    // Timeout and overflow are folded into Error, so code that sees the status cannot tell them
    // from a general failure.
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_TIMED_OUT), TransferStatus::Error);
    EXPECT_EQ(StatusFromTransferResult(LIBUSB_TRANSFER_OVERFLOW), TransferStatus::Error);
}

TEST(LibusbStatus, MapsSynchronousErrors) {
    // A synchronous call reports a stalled endpoint as a pipe error, the counterpart of
    // LIBUSB_TRANSFER_STALL, so both mappings meet in Stalled.
    EXPECT_EQ(StatusFromError(LIBUSB_ERROR_PIPE), TransferStatus::Stalled);
    EXPECT_EQ(StatusFromError(LIBUSB_ERROR_NO_DEVICE), TransferStatus::NoDevice);
    // A recorder held elsewhere or out of reach is an error, not a missing device.
    EXPECT_EQ(StatusFromError(LIBUSB_ERROR_BUSY), TransferStatus::Error);
    EXPECT_EQ(StatusFromError(LIBUSB_ERROR_ACCESS), TransferStatus::Error);
    EXPECT_EQ(StatusFromError(LIBUSB_ERROR_TIMEOUT), TransferStatus::Error);
}

TEST(LibusbStatus, ExplainsWhatTheUserCanFix) {
    // The comparison is exact, which also shows that the action text "could not claim" is dropped
    // for such codes.
    EXPECT_EQ(DescribeFailure("could not claim", LIBUSB_ERROR_BUSY),
              "the recorder is in use by another program");
    EXPECT_EQ(DescribeFailure("could not open", LIBUSB_ERROR_ACCESS),
              "no permission to open the recorder: install the udev rule");
    EXPECT_EQ(DescribeFailure("could not open", LIBUSB_ERROR_NO_DEVICE),
              "the recorder was disconnected");
}

TEST(LibusbStatus, NamesTheActionForOtherFailures) {
    const std::string reason = DescribeFailure("could not configure the recorder", LIBUSB_ERROR_IO);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    EXPECT_EQ(reason.rfind("could not configure the recorder: ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), std::string("could not configure the recorder: ").size());
}

}  // namespace
}  // namespace usb
