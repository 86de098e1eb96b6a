// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the input is a HEIC or AVIF file, read through libheif
// as the game loads it and previewed as the open-picture dialog previews it.

#include "FuzzMain.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const bool read = zuv::fuzz::fuzzHeif({data, size}, zuv::fuzz::sessionOptions());
    return read ? 0 : -1; // -1: keep a left-out file out of the corpus
}
