// SPDX-License-Identifier: GPL-3.0-or-later
// The "Súgó" menu: the rules and the about box.
#include "FormZuvendel.h"
#include "HelpDialogs.h"

namespace zuv {

void TFormZuvendel::mmRulesClick(QObject*) {
    TextDialog dialog(QStringLiteral("Játékszabályok"), rulesText(), this);
    platform_.showDialog(&dialog);
}

void TFormZuvendel::mmAboutClick(QObject*) {
    TextDialog dialog(QStringLiteral("Névjegy"), aboutText(), this);
    platform_.showDialog(&dialog);
}

} // namespace zuv
