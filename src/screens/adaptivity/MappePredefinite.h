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

// Why a choice of the box cannot be loaded. One kind serves every check of its cause.
enum class RifiutoMappaPredefinita {
    NessunaScelta,    // nothing chosen (blank after trimming)
    NomeNonValido,    // not a plain file name (a path, "." or "..", a control character), not
                      // one of the names listed, or no such file
    Lunghezza,        // not 6784 bytes long
    RigaGuasta,       // a line that is not a whole number of a word
    MappaNonIntera,   // records that fail the file's own checksum (files::ControlloMappe)
};

// The refusal of cartella + nome, nullopt when it may be read; the two kinds of a damaged file
// tell their line and cause in danno. An enrichment cell outside -50..+50 % is no refusal: it
// is shown as 0 % and keeps its word.
std::optional<RifiutoMappaPredefinita> ControlloMappaPredefinita(const QString &cartella, const QString &nome,
                                                                 const QStringList &elencati,
                                                                 files::DannoSet *danno = nullptr);

// The key of the box's line for a refusal, in the screen's section ("SEGNALAZIONE2.0" to
// "SEGNALAZIONE2.4", as the kinds are listed).
QString ChiaveRifiutoMappaPredefinita(RifiutoMappaPredefinita rifiuto);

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
