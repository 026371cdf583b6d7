// SPDX-License-Identifier: MIT
// libFuzzer's entry into one target; which one is set when the fuzzer is built.
#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return KEMO_FUZZ_ENTRY(data, size);
}
