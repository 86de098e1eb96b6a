// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpCursor.h"

namespace zuv {

void throwBmpReadError() {
    throw Error(kStreamReadError);
}

} // namespace zuv
