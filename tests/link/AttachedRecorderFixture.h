// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "link/DeviceLink.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::test {

// A link test against the emulated recorder on the device stack, its storage (C and D) in a
// folder of the test's own; the one process-wide link is left closed and idle after it.
class AttachedRecorderFixture : public ::testing::Test {
protected:
    // Attaches a recorder with `config`, its root the test's folder ("PREFIX-TESTNAME").
    void Attach(const std::string& prefix, recorder::RecorderConfig config) {
        m_root = std::filesystem::temp_directory_path() /
                 (prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "C");
        std::filesystem::create_directories(m_root / "D");
        config.root = m_root;
        m_recorder = std::make_unique<recorder::AttachedRecorder>(config);
    }
    void TearDown() override {
        TheDeviceLink().EndTransfer();
        TheDeviceLink().channel().CloseChannel();
        m_recorder.reset();
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path m_root;
    std::unique_ptr<recorder::AttachedRecorder> m_recorder;
};

}  // namespace kemo::test
