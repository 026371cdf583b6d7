// SPDX-License-Identifier: MIT
#pragma once

// The one door from the window to the recorder. The panes, the document, the dialogs and the
// maintenance commands ask here, never the link. An operation holds the channel from the moment
// it is handed over until its chain of steps has ended (a rename being polled included), and a
// request holds it while it is exchanged (a listing with its consumers). While either holds the
// door is shut: every request answers LinkStatus::Busy and sends nothing, and every command that
// would reach the recorder is disabled and refused. What the frame's own steps ask on the way
// (and what they have the panes ask) belongs to the operation and passes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/LinkStatus.h"
#include "link/LinkTypes.h"

namespace kemo::app {

class CMainFrame;

// What a command may reach, for the door's command gate.
enum class CommandReach {
    Nothing,                  // the window or the PC only: never shut
    Recorder,                 // shut while the door is shut
    RecorderFromDevicePanes,  // shut while the door is, when a device pane has the focus
};

class CDeviceDoor {
public:
    explicit CDeviceDoor(const CMainFrame& frame) : m_frame(frame) {}
    CDeviceDoor(const CDeviceDoor&) = delete;
    CDeviceDoor& operator=(const CDeviceDoor&) = delete;

    // No operation runs and no request is in flight.
    bool IsOpen() const;

    // Every command the program has, with what it reaches; none for an unknown number.
    static std::optional<CommandReach> ReachOf(int id);
    // A command that must not run now: disabled in menus, toolbar and keys, refused when fired.
    bool CommandBlocked(int id) const;

    // ---- requests: LinkStatus::Busy, and nothing sent, while the door is shut ----
    LinkStatus CheckConnection();
    LinkStatus ReadDeviceInfo(DeviceInfo& info);
    LinkStatus ReadDeviceState(DeviceStateBlock& state);
    LinkStatus ReadDriveInfo(DeviceArea area, DriveInfo& info);
    LinkStatus ReadListing(std::string_view folder, std::uint32_t& entryCount,
                           ListingBuffer& destination);
    LinkStatus SendFirmware(const std::string& imagePath, std::uint32_t& imageSize,
                            std::uint32_t parameter0, std::uint32_t parameter3);

    // Marks a request in flight for its lifetime (nests): the door is shut to everyone else,
    // and what is asked meanwhile is the request's own.
    class InFlight {
    public:
        explicit InFlight(CDeviceDoor& door) : m_door(door) {
            ++m_door.m_nInFlight;
            ++m_door.m_nOwnSteps;
        }
        ~InFlight() {
            --m_door.m_nOwnSteps;
            --m_door.m_nInFlight;
        }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        CDeviceDoor& m_door;
    };

    // Marks one of the frame's own steps for its lifetime (nests): what is asked meanwhile is
    // the operation's.
    class OwnStep {
    public:
        explicit OwnStep(CDeviceDoor& door) : m_door(door) { ++m_door.m_nOwnSteps; }
        ~OwnStep() { --m_door.m_nOwnSteps; }
        OwnStep(const OwnStep&) = delete;
        OwnStep& operator=(const OwnStep&) = delete;

    private:
        CDeviceDoor& m_door;
    };

private:
    // The door is open, or the asker is the operation or the request that holds it.
    bool Admits() const { return m_nOwnSteps > 0 || IsOpen(); }

    const CMainFrame& m_frame;
    int m_nInFlight = 0;
    int m_nOwnSteps = 0;
};

}  // namespace kemo::app
