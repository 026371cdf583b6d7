// SPDX-License-Identifier: MIT
#pragma once

// The table of calls libfuse makes, each handed to the MountFileSystem that fuse_new was
// given as its private data.

struct fuse_operations;

namespace kemo::mount {

const fuse_operations& FuseOperations();

}  // namespace kemo::mount
