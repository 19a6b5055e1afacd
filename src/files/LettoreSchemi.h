#pragma once
// The reader program the wiring diagrams may open in: looked for in the folder the settings
// name ([ACROBAT] "Directory"), never searched for on the disks.
#include <QString>

namespace files {

// The reader program looked for in the folder of [ACROBAT] "Directory".
constexpr auto ProgrammaLettore = "ACRORD32.EXE";

// The reader program in the folder (trimmed; the value of [ACROBAT] "Directory") when it is
// an executable file there (its name in any letter case); "" otherwise.
QString LettoreNellaCartella(const QString &cartella);

} // namespace files
