// SPDX-License-Identifier: MIT
#pragma once

// The recorder's maintenance commands: SD card initialisation, system installation and the
// firmware update. Each checks the connection, asks first and sends nothing without a Yes.

#include "app/frame/CommandRouter.h"

namespace kemo::app {

class CZLDDoc;

void InitialiseSdCard(CZLDDoc& document);
void InstallSystem(CZLDDoc& document);
void UpdateFirmware(CZLDDoc& document);

// Carries the three commands out for the document, which enables them.
class CMaintenanceCommands : public CommandTarget {
public:
    explicit CMaintenanceCommands(CZLDDoc& document) : m_doc(document) {}

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int, CommandState&) override { return false; }

private:
    CZLDDoc& m_doc;
};

}  // namespace kemo::app
