#pragma once
// The predefined map files of both self-adaptivity screens: whole map files (848 lines of 8
// characters) kept in the model's predefined-maps folder, PercorsoApp \ CartellaMappeBase \,
// listed as "*.A93" in every edition, any letter case. The box that chooses one belongs to
// the screens' shared frame (TelaioArricchim); the checks of a choice and the online load are
// here, the offline load is the offline editor's (a later load of its reader, then its
// display).
#include "files/FileTaratura.h"
#include "screens/adaptivity/VistaArricchim.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace screens {

constexpr auto FiltroMappePredefinite = "*.A93";
constexpr qint64 LunghezzaMappaPredefinita = 6784;

// The predefined-maps folder as a real path, ending in "/".
QString CartellaMappePredefinite();

// The key, in the screen's section, of the box's line for a choice that cannot be loaded;
// nullopt when cartella + nome may be read. One name serves every check: "SEGNALAZIONE2.0"
// nothing chosen (blank after trimming); "SEGNALAZIONE2.1" not a plain file name (a path, "."
// or "..", a control character), not one of the names listed, or no such file;
// "SEGNALAZIONE2.2" not 6784 bytes long; "SEGNALAZIONE2.3" a line that is not a whole number of
// a word, "SEGNALAZIONE2.4" records that fail the file's own checksum (files::ControlloMappe),
// told in danno. An enrichment cell outside -50..+50 % is no refusal: it is shown as 0 % and
// keeps its word.
std::optional<QString> ControlloMappaPredefinita(const QString &cartella, const QString &nome, const QStringList &elencati,
                                                 files::DannoSet *danno = nullptr);

// The online load of a checked file, the answer time-out held off from the read until the
// planes are taken: the reader fills the grids (the file's words with them), the enable
// flags, boxes, grids and tabs; MappePredefiniteCaricate; each map's undo plane takes its
// last-written plane and that plane the grid; the undo button enabled; ModificheVideata; then
// all three maps and the enable byte written at once (MandoMappe 0, 0, true, 206), as the
// file's words. A file the reader refuses is told ("SEGNALAZIONE.0" of the screen's section)
// and stops the load: the grids shown again from the last-written planes with their words,
// the flags as they were, nothing sent. False then.
bool CaricoMappePredefiniteOnline(VistaArricchim &vista, const QString &percorso);

} // namespace screens
