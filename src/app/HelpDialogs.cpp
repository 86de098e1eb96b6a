// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpDialogs.h"

#include "picture/LibraryVersions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

namespace zuv {

// Supplies the Hungarian wording of the rules and about windows, and the dialog that shows either.
// Both functions return plain text with line breaks, and the dialog takes any such string without
// knowing which it got. The rules are one fixed literal: the keys, grid size and block sizes in it
// are typed by hand, so a change to those in the game must be repeated here.
QString rulesText() {
    return QStringLiteral(
        "A cél: a kép újra egész legyen. A játék 15 × 15 cellás rácsot tesz a képre, a rácsot "
        "téglalap alakú blokkokra vágja, és a blokkok tartalmát összekeveri.\n"
        "\n"
        "Kattints egy blokkra, majd egy másikra: a kettő tartalma helyet cserél. A pár első "
        "blokkját piros keret jelöli; bármelyik egérgomb számít. Az óra az első kattintással "
        "indul. Ha minden blokk a saját képrészletét mutatja, nyertél.\n"
        "\n"
        "Billentyűk:\n"
        "F1 – Segítség: egy másodpercre megmutatja a kész képet\n"
        "F2 – új játék egy véletlen képpel a program mappájából\n"
        "F3 – új játék egy tallózva választott képpel\n"
        "F4 – Keverés: új játék ugyanazzal a képpel\n"
        "F11 – teljes képernyő, és vissza (az Esc is kilép belőle)\n"
        "Ctrl+Z – visszavonás: az utolsó csere, a nehézségi fok váltása vagy az új játék\n"
        "Ctrl+Shift+Z vagy Ctrl+Y – a visszavont lépés újra\n"
        "Ctrl+I – Legjobb idők\n"
        "Ctrl+Q – Kilépés\n"
        "\n"
        "Egér nélkül: a nyílbillentyűk keretet mutatnak, és blokkról blokkra léptetik; a Szóköz "
        "vagy az Enter kiválasztja a keretezett blokkot.\n"
        "\n"
        "Nehézségi fok: Kezdő, Középhaladó, Haladó, Profi és Mágus; a legnagyobb blokk oldala "
        "18, 10, 8, 4, illetve 1 cella. Az új fok a következő játéktól érvényes.");
}

// ZUV_VERSION has to be a string literal, since QStringLiteral works at compile time; qVersion()
// instead reports the Qt library loaded at run time.
QString aboutText() {
    QString text = QStringLiteral("Zuvendel kirakó\nVáltozat: ") + QStringLiteral(ZUV_VERSION) +
                   QStringLiteral("\n\nLicenc: GNU General Public License, 3. vagy (választásod "
                                  "szerint) későbbi változat (GPL-3.0-or-later)\n\n"
                                  "Könyvtárak:\nQt ") +
                   QString::fromLatin1(qVersion());
    // Each library starts its own line, name then version, so the text ends without a trailing
    // break.
    for (const auto& [name, version] : pictureLibraries())
        text += QLatin1Char('\n') + QString::fromStdString(name) + QLatin1Char(' ') +
                QString::fromStdString(version);
    return text;
}

TextDialog::TextDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    // Without this, QLabel guesses the format and could take text with tags for rich text, losing
    // the line breaks.
    label->setTextFormat(Qt::PlainText);
    // Each paragraph of the rules is one long line; unwrapped, the longest would set the window's
    // width.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setMinimumWidth(420);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
}

} // namespace zuv
