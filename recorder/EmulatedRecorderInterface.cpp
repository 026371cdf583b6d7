// SPDX-License-Identifier: MIT
#include "EmulatedRecorderInterface.h"

#include <atomic>
#include <string>

#include "platform/Clock.h"
#include "platform/DeviceFileTarget.h"
#include "platform/Guid.h"

namespace kemo::recorder {
namespace {

// What an open handle of the emulated recorder's interface reaches: the bulk pipes, with
// the waiting a synchronous read does.
class RecorderFileTarget final : public platform::DeviceFileTarget {
public:
    explicit RecorderFileTarget(std::shared_ptr<EmulatedRecorder> recorder)
        : m_recorder(std::move(recorder)) {}

    bool Open() override { return !m_open.exchange(true); }
    void Close() override { m_open = false; }

    platform::IoOutcome Read(std::uint8_t* buffer, std::size_t n, std::uint32_t waitMs,
                             std::size_t& transferred) override {
        transferred = 0;
        const std::uint32_t start = platform::TickCount();
        while (true) {
            std::size_t delivered = 0;
            switch (m_recorder->HostRead(buffer, n, delivered)) {
                case PipeResult::Data:
                    transferred = delivered;
                    return platform::IoOutcome::Done;
                case PipeResult::Gone:
                    return platform::IoOutcome::Failed;
                case PipeResult::NoData:
                    break;
            }
            if (platform::TickCount() - start >= waitMs) {
                return platform::IoOutcome::TimedOut;
            }
            platform::SleepMs(1);
        }
    }

    platform::IoOutcome Write(const std::uint8_t* buffer, std::size_t n,
                              std::size_t& transferred) override {
        transferred = 0;
        std::size_t accepted = 0;
        if (m_recorder->HostWrite(buffer, n, accepted) == PipeResult::Gone) {
            return platform::IoOutcome::Failed;
        }
        transferred = accepted;
        return platform::IoOutcome::Done;
    }

private:
    std::shared_ptr<EmulatedRecorder> m_recorder;
    std::atomic<bool> m_open{false};
};

std::string NextReferenceName() {
    static std::atomic<unsigned> counter{0};
    return "emulated" + std::to_string(counter.fetch_add(1));
}

}  // namespace

AttachedRecorder::AttachedRecorder(RecorderConfig config)
    : m_recorder(std::make_shared<EmulatedRecorder>(std::move(config))),
      m_registration(
          platform::RegisterDeviceInterface(platform::kKemoInterfaceClass, NextReferenceName(),
                                            std::make_shared<RecorderFileTarget>(m_recorder))) {}

AttachedRecorder::~AttachedRecorder() {
    Detach();
}

EmulatedRecorder& AttachedRecorder::Recorder() {
    return *m_recorder;
}

void AttachedRecorder::Detach() {
    m_registration.Reset();
    m_recorder->Unplug();
}

}  // namespace kemo::recorder
