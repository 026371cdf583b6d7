// SPDX-License-Identifier: MIT
#pragma once

// The benchmark's cases, registered with Google Benchmark, and the figures each group prints
// once the run is over.

namespace kemo::bench {

// Files both ways on a full-speed and a high-speed port: the link alone and the window.
void RegisterTransferCases();
void PrintTransferTable();

// A click on a large device folder, and a large PC folder opened in the tree.
void RegisterFolderCases();
void PrintFolderFigures();

}  // namespace kemo::bench
