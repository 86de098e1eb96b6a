// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

namespace zuv {

// The texts of the "Súgó" menu's two windows, as plain text.
QString rulesText();
QString aboutText();

// A window that shows one of those texts under a title, with a close
// button; its text can be selected and copied.
class TextDialog : public QDialog {
    Q_OBJECT
public:
    TextDialog(const QString& title, const QString& text, QWidget* parent = nullptr);
};

} // namespace zuv
