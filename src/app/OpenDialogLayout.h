// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QFileDialog;

namespace zuv {

// Sizes and dates shown as the application's locale writes them (Hungarian:
// "1,37 MiB", "2026. 12. 18. 21:42"), where Qt's file list would take the
// system's. Call before anything takes the dialog's views' selection
// models: it replaces them.
void useLocaleSizes(QFileDialog& dialog);

// Opens the dialog wide enough for its side bar, its columns and the preview
// pane (about 900 × 560, less on a smaller screen). The side bar is widened
// where its entries would be cut; the list's columns are fitted to what they
// show, the name taking the rest, as the folder's details come in, until
// the player sizes a column by hand.
void fitDialogLayout(QFileDialog& dialog);

} // namespace zuv
