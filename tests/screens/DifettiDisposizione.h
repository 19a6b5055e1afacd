#pragma once
// The layout check of the screens' offscreen tests, and the language they lay out in.
#include <QStringList>

class QWidget;

namespace testsupport {
class TempFolder;
}

namespace provaschermi {

// The language file of the data folder ("INGLESE", "ITALIANO") copied into the program folder
// and made the language of the texts.
void Lingua(const testsupport::TempFolder &cartella, const QString &lingua);

// What a shown control of the screen does wrong: a caption wider than its control (labels
// that wrap excepted), two controls of one container on each other, or two shown, enabled
// buttons with the same Alt letter. One line each, naming the controls; empty when none.
QStringList DifettiDisposizione(QWidget &radice);

} // namespace provaschermi
