// SPDX-License-Identifier: MIT
#pragma once

// The recorder's maintenance commands: SD card initialisation, system installation and the
// firmware update. Each checks the connection, asks first and sends nothing without a Yes.

namespace kemo::app {

class CZLDDoc;

void InitialiseSdCard(CZLDDoc& document);
void InstallSystem(CZLDDoc& document);
void UpdateFirmware(CZLDDoc& document);

}  // namespace kemo::app
