// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zuv {

template <typename F> void reportingErrors(F&& handler) {
    try {
        handler();
    } catch (...) {
        auto* app = dynamic_cast<Application*>(QCoreApplication::instance());
        if (!app)
            throw;
        app->reportError(std::current_exception());
    }
}

} // namespace zuv
