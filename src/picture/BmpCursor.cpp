#include "BmpCursor.h"

namespace zuv {

void throwBmpReadError() {
    throw Error(kBmpReadError);
}

} // namespace zuv
