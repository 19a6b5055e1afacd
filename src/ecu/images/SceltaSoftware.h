#pragma once
// The software suggested for a parameter file on the programming screen, and the identifier
// written into a parameter file that has none.
//
// The suggestion comes from the products file: the section of the ECU's hardware code (or of
// its first 8 characters; the blank-ECU section for a never-programmed ECU) names a standard
// software and its other versions; a file is offered when it lies in SOFTWARE\ (or
// SOFTWARE\LIQUID\), its name line is of the family and variant of the parameter file's
// identifier with a version not lower, and it suits the ECU's hardware code
// (VerificoCompatibilita): never a software the programming's checks would then refuse.
// Nothing here shows a message.
#include "shell/File.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace ecu::images {

// The software subfolder and products file of the LIQUID archive folders.
constexpr auto SottocartellaLiquid = "LIQUID\\";
constexpr auto FileProdottiLiquid93 = "PRODOTTI_93_LIQUID.INI";
constexpr auto FileProdottiLiquid93M = "PRODOTTI_93M_LIQUID.INI";
// The identifier a parameter file gets when it holds eleven NUL characters instead.
constexpr auto SoftwarePredefinito = "V93AA001002";
constexpr auto PrefissoVersione = "VERSIONE_";

// The products file (full path) for a software subfolder ("" or "LIQUID\").
QString FileProdottiPer(const QString &sottocartella);

// The code a products file is looked up by: the blank-ECU section for a never-programmed ECU
// (characters 2 to 7 all 0xFF), otherwise the hardware code; trimmed.
QString CodiceCentralinaDa(const QString &codiceHardware);

// Why the identifier could not be written into a parameter image and the parameter file
// beside it (CorreggoOVQRDW), as a value: the kind, the file it concerns (the image or the
// parameter file, its real path) and what goes with the kind.
struct IdentificativoNonScritto
{
    enum class Tipo {
        RecordDanneggiato,   // line riga of the image is a record line that is not sound
        IndirizzoNonPortato, // the byte at indirizzo, of the 12 from 0xE0004, lies in no data record
        RecordMancanti,      // the parameter file ends before record 8, holding record records
        NonLetto,            // the file is missing or cannot be read (causa: Mancante, Illeggibile), or a line
                             // of the parameter file holds no record (causa: NonParola, with the line)
        NonScritto           // the file cannot be written whole (causa: NonScritto, with the system's reason)
    };
    Tipo tipo = Tipo::NonLetto;
    QString percorso;
    int riga = 0;
    std::uint32_t indirizzo = 0;
    int record = 0;
    // The file's cause for NonLetto and NonScritto, naming percorso.
    shell::CausaFile causa;

    static IdentificativoNonScritto RigaDanneggiata(const QString &percorso, int riga);
    static IdentificativoNonScritto SenzaIndirizzo(const QString &percorso, std::uint32_t indirizzo);
    static IdentificativoNonScritto FinitoPrima(const QString &percorso, int record);
    static IdentificativoNonScritto FileNonLetto(const shell::CausaFile &causa);
    static IdentificativoNonScritto FileNonScritto(const QString &percorso, const QString &sistema);

    bool operator==(const IdentificativoNonScritto &) const = default;
};
// The installer's words for it, naming the file: TestoRecordDanneggiato with the line,
// [SEGNALAZIONI] "INDIRIZZO_IDENTIFICATIVO" with the address, "RECORD_IDENTIFICATIVO" with the
// records held, shell::TestoCausaFile for a file not read, shell::MotivoNonScritto for one not
// written.
QString TestoIdentificativoNonScritto(const IdentificativoNonScritto &rifiuto);

struct SoftwareSuggerito
{
    QString CodiceCentralina;
    // File names under SOFTWARE\ + subfolder, in the order of the keys STANDARD, VERSIONE_1...
    QStringList ElencoSw;
    // Why a parameter file whose identifier is eleven NULs could not be given the default one
    // (CorreggoOVQRDW's refusal): it is then suggested nothing.
    std::optional<IdentificativoNonScritto> NonCorretto;

    // The first of the list, "" when it is empty.
    QString Nome() const { return ElencoSw.isEmpty() ? QString() : ElencoSw.first(); }
};

// The software files for a parameter file (path relative to the program folder) and the
// ECU's hardware code. A parameter file whose identifier is eleven NULs is given the default
// identifier first (CorreggoOVQRDW); when that fails nothing is suggested and NonCorretto
// says why. SOFTWARE\ (and in the LIQUID editions SOFTWARE\LIQUID\)
// is created when missing. A products-file value is taken only as a plain file name. A
// parameter file with a record line that is not sound gets no suggestion, its file and line
// logged.
SoftwareSuggerito LeggoNomeSoftware(const QString &parametri, const QString &sottocartella,
                                    const QString &codiceHardware);

// Writes the identifier (its characters and a zero byte, 12 bytes from 0xE0004) into the
// parameter image (full path, "\" separators allowed) wherever its data records carry those
// addresses, whatever their type, length or letter case, with each record's checksum made
// again, and its six
// words into records 3 to 8 of the parameter file of working records beside it (same base
// name, the edition's parameter extension), when there is one: its records read by the one
// reader of the record files (ecu::RegoleRecord::Righe; comment lines are no record, CR LF or
// LF ends, a line holding no word or a blank line refused at its line). Every other
// byte of both files stays as it was: a line not rewritten goes back byte for byte, its line
// end too. Both files are rewritten through temporaries renamed into place; on any failure
// both are left as they were. False then (nothing is shown), rifiuto (when given) saying why:
// a record line of the image not sound (ScorroRecord), a byte of the 12 in no record, a file
// missing or that cannot be read, a parameter file that ends before record 8 or holds a line
// that is no record, or a file that cannot be written whole (IdentificativoNonScritto).
bool CorreggoOVQRDW(const QString &parametri, const QString &sw, IdentificativoNonScritto *rifiuto = nullptr);

} // namespace ecu::images
