#pragma once
// The diagnostic calibration as the calibration panel of the diagnostics screen edits it, with
// no display: the enabling rules of the code list, the two bulk actions, the change test
// against the read copies, the check of every value and the save into the working image.
//
// Everything works on the fault-code table and the additional parameters in memory
// (stato()); only SalvoTarature touches a file. The "screen's software version" the rules
// take is the one the diagnostics screen worked out when it loaded.
#include "diagnostics/CodiceDiagnosi.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "ecu/FileLavoro.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace diagnostics {

// The rules for a row of code k just checked (spuntato true) or unchecked, with the ECU's
// software version:
//   - below the code's minimum version: Abilitato stays, the row goes back to the state read
//     from the image, and the installer is told the version needed (VersioneBassa);
//   - unchecked: Abilitato 0, modifiable or not;
//   - checked and modifiable: Abilitato 1, and a code that was off in the image takes its
//     defaults (CaricoPredefinitiCodice); a code on in the image keeps its values;
//   - checked and not modifiable: Abilitato goes back to the state read (Rimessa).
enum class EsitoSpunta { Accettata, Rimessa, VersioneBassa };
struct Spunta
{
    EsitoSpunta esito = EsitoSpunta::Accettata;
    bool spuntata = false;      // the state the row must show
};
Spunta ApplicoSpunta(int k, bool spuntato, int versioneSoftware);

// The code's eight characteristic texts from their defaults (Valore, "#0", right-aligned) and
// each option's Attiva from its Predefinita.
void CaricoPredefinitiCodice(int k);

// Defaults for the whole table: each foreseen code off below its minimum version, otherwise
// enabled as AbilitatoDefault says with its defaults; every code not foreseen off; every used
// additional parameter at its default of the installation's fuel column.
void RipristinoPredefiniti(int versioneSoftware);
// All 48 codes off, foreseen or not; values, options and parameters stay.
void DisabilitoTutti();
// The answer No: every foreseen code back to its read copies (enable bit, texts, options),
// every used additional parameter to its ValoreLetto.
void RipristinoLetti();

// What the panel edits of the calibration in memory, for all 48 codes and 34 parameters: each
// enable bit, characteristic text and option, and each parameter's value. Taken when the panel
// opens and put back when it is left without OK, so that nothing it did not save stays.
struct CalibrazioneInMemoria
{
    struct Codice
    {
        std::uint8_t abilitato = 0;
        std::array<QString, NumeroCaratteristiche> testi;
        std::array<std::uint8_t, Opzioni.size()> opzioni{};
        bool operator==(const Codice &) const = default;
    };
    std::array<Codice, NumeroCodici> codici;
    std::array<double, NumeroAggiuntivi + 1> aggiuntivi{};
    bool operator==(const CalibrazioneInMemoria &) const = default;
};
CalibrazioneInMemoria FotoCalibrazione();
void RimettoCalibrazione(const CalibrazioneInMemoria &calibrazione);

// True when a foreseen code differs from its read copies: its enable bit, and, while it is
// on, its eight texts read as numbers and its three options; or when a used additional
// parameter differs from its ValoreLetto.
bool ControlloCambiamenti();

// True when every enabled foreseen code passes, in table order: range checks of its used
// values with limits (Minimo different from Massimo; the text must be a number), Q1 and Q2 not
// above N1 and N2 (not for P1601), MaxConvmV and MaxFis not below their Min, and its used
// additional parameters within the limits of the fuel column. The check stops after the first
// code that fails; messaggio then names it: "(" + the trimmed code + ")", or, for an additional
// parameter that failed, "(" + the trimmed code + ": " + the parameter's trimmed name + ")".
bool ControlloDati(QString &messaggio);

// The outcome of a save.
struct EsitoSalvataggio
{
    enum class Tipo {
        Salvato,
        SenzaDiagnosi,      // the image has no diagnosis area: nothing written
        FuoriParola,        // a value does not fit its ECU word: nothing written
        ErroreFile          // the image cannot be read or written: it is as it was
    };
    Tipo tipo = Tipo::Salvato;
    QString dettaglio;      // the code or parameter that does not fit, or why the image was not
                            // written, naming it (ecu::MotivoNonScritto)
    bool salvato() const { return tipo == Tipo::Salvato; }
};

// Writes the calibration in memory into the image at percorso: the enable bits of all 48
// codes (a changed enable word as a signed 16-bit number), their eight characteristic values
// converted back to ECU values (CaratteristicaGrezza), their option bits (a changed option
// word keeps its sign), and every used additional parameter (31 into record 928, 32 into 927). A value whose record already shows
// it, and a bit that already holds it, leave the record as it is: a value nobody edited keeps
// the very word read. The writes go into a copy that takes the file's place in one step; on
// success DiagnosiModificata is set. The read copies are not refreshed.
EsitoSalvataggio SalvoTarature(const QString &percorso = ecu::FileParametri::PercorsoLavoro());

// The diagnosis area of an image as it stood when it was read: the first six characters of
// records PrimoRecordDiagnosi to UltimoRecordDiagnosi, in order.
struct AreaDiagnosi
{
    std::vector<QByteArray> record;
};
// Nothing when the image cannot be read or has no diagnosis area.
std::optional<AreaDiagnosi> LeggoAreaDiagnosi(const QString &percorso = ecu::FileParametri::PercorsoLavoro());
// The area put back into the image at percorso as it was read, the very words: only the
// records that differ are rewritten, in a copy that takes the file's place in one step.
// DiagnosiModificata is left to the caller.
EsitoSalvataggio RimettoAreaDiagnosi(const AreaDiagnosi &area,
                                     const QString &percorso = ecu::FileParametri::PercorsoLavoro());

// The version message: the first "XX" of testo (any case) replaced by the version "#000".
QString TestoVersioneMinima(const QString &testo, int versione);

} // namespace diagnostics
