#pragma once
// File helpers over paths written the tool's way ("\" separators). Every path is turned into
// a path of this file system with platform::nativePath, so delivered files are found
// whatever their letter case on disk.
#include <QString>

#include "platform/ProfileFile.h"

#include <optional>

class QFileDevice;

namespace shell {

constexpr auto NomeFileImpostazioni = "VARODEX93.INI";
constexpr auto NomeFileMessaggi = "MESSAGGI.TXT";
constexpr auto NomeFileOrbMappa = "ORBMAPPA.TMP";
constexpr auto NomeFileMappa = "MAPPA.TMP";

// Attribute masks of EsisteFile.
constexpr int AttributoNormale = 0;
constexpr int AttributoCartella = 16;

// PercorsoApp + "\" + relativo as a real path ("USER_MAPS\LPG\" -> "/opt/gas/USER_MAPS/LPG/").
QString PercorsoProgramma(const QString &relativo);
// A tool path as a real path.
QString PercorsoNativo(const QString &percorso);
// A path, relative or full, in a text the installer reads: written with the platform's
// separator, whichever one the tool's own form uses ("USER_MAPS\LPG\FIAT" reads
// "USER_MAPS/LPG/FIAT" on Linux). Files and settings keep the forms their readers expect.
QString PercorsoMostrato(const QString &percorso);

// The settings file "VARODEX93.INI" of the program folder.
platform::ProfileFile FileImpostazioni();

// Profile-string calls as the screens make them: a read returns the value (the default when
// the key is missing), at most 254 characters; a write returns whether it went. A write that
// fails leaves the file as it was and gives the disk's reason in motivo, also recorded as the
// last file error (RegistroErroreFile).
QString LeggoProfilo(const QString &file, const QString &sezione, const QString &chiave,
                     const QString &predefinito = QString());
// The same on a file whose path is already resolved (many reads of one file).
QString LeggoProfilo(const platform::ProfileFile &file, const QString &sezione, const QString &chiave,
                     const QString &predefinito = QString());
bool ScrivoProfilo(const QString &file, const QString &sezione, const QString &chiave, const QString &valore,
                   QString *motivo = nullptr);

// True when an entry matching the path (wildcards * and ? in the last part) exists: with
// mask 0 ordinary files only (not hidden, not folders), with mask 16 folders as well.
// False when nothing matches and on any error.
bool EsisteFile(const QString &percorso, int maschera = AttributoNormale);

// The system's reason of the last file operation that failed ("Permission denied", "No space
// left on device"), for the messages that tell the installer a file could not be read or
// written. The helpers that fail record it; a save clears it before it starts.
void RegistroErroreFile(const QString &motivo);
void AzzeroErroreFile();
QString UltimoErroreFile();

// Why a file could not be read or written, as a value: what went wrong, the file it concerns
// (its real path) and the line where there is one. A reader or a writer that worked on a
// copy in place of the file the installer chose (a working copy, a set made under hidden names)
// names that file by changing percorso; the words are made from the value where it is shown
// (TestoCausaFile).
struct CausaFile
{
    enum class Tipo {
        Mancante,       // the file is not there
        Illeggibile,    // it cannot be read (sistema: the system's reason, when there is one)
        FinePrima,      // it ends before line riga, holding presenti records
        NonParola,      // line riga holds testo, no whole number of a 16-bit word
        NonScritto,     // it cannot be written (sistema: the system's reason, when there is one)
        FuoriCampo,     // line riga's valore lies outside minimo..massimo (riga 0: of no line)
        Lunghezza,      // it holds presenti records instead of attesi
        MappaNonIntera, // a map file whose records fail its own check (testo: what the check found)
        ScritturaCorta, // a write the file was to follow carries presenti bytes, fewer than the attesi its values take
        FuoriNumero     // line riga keeps the records after it off their numbers (fuori: why, ecu::FuoriNumero)
    };
    Tipo tipo = Tipo::Illeggibile;
    QString percorso;
    int riga = 0;
    int presenti = 0;
    int attesi = 0;
    QString testo;
    QString sistema;
    double valore = 0.0, minimo = 0.0, massimo = 0.0;
    int fuori = 0;

    static CausaFile FileMancante(const QString &percorso);
    static CausaFile FileIlleggibile(const QString &percorso, const QString &sistema = QString());
    static CausaFile FileFinitoPrima(const QString &percorso, int riga, int presenti);
    static CausaFile RigaNonParola(const QString &percorso, int riga, const QString &testo);
    static CausaFile FileNonScritto(const QString &percorso, const QString &sistema = QString());
    static CausaFile ValoreFuoriCampo(const QString &percorso, int riga, double valore, double minimo, double massimo);
    static CausaFile FileLunghezza(const QString &percorso, int presenti, int attesi);
    static CausaFile MappaNonIntera(const QString &percorso, const QString &controllo);
    static CausaFile ScritturaCorta(const QString &percorso, int presenti, int attesi);
    static CausaFile RigaFuoriNumero(const QString &percorso, int riga, int fuori);

    bool operator==(const CausaFile &) const = default;
};
// The installer's words for a cause, naming its file: [SEGNALAZIONI] "FILE_MANCANTE",
// "FILE_ILLEGGIBILE" ("FILE_ILLEGGIBILE_SOLO" without the system's reason), "FILE_FINISCE_PRIMA",
// "RIGA_NON_PAROLA", "FILE_NON_SCRITTO" ("FILE_NON_SCRITTO_SOLO"), "VALORE_FUORI_RECORD"
// ("VALORE_FUORI_CAMPO_SOLO" of no line), "FILE_CORTO" / "FILE_LUNGO", "MAPPA_NON_INTERA",
// "SCRITTURA_CORTA", "RIGA_FUORI_NUMERO" with "RIGA_FUORI_NUMERO." + fuori.
QString TestoCausaFile(const CausaFile &causa);
// The cause recorded as the last file error: UltimoErroreFile and ConMotivoFile give its
// words, UltimaCausaFile the value. A reason recorded as a text, or AzzeroErroreFile, drops it.
void RegistroErroreFile(const CausaFile &causa);
// The last file error when it was recorded as a cause; nullopt otherwise.
std::optional<CausaFile> UltimaCausaFile();
// The system's reason of the last failure of the C library calls (errno).
QString MotivoDiSistema();
// Why a file could not be written: the system's reason of the call that failed (errno, which
// the caller clears before it writes), else the file's own error text. A write the disk cuts
// short has no reason in the file's own text.
QString MotivoFile(const QFileDevice &file);
// "<testo> (<reason>)" with the reason of the last failed file operation, which is then
// used up; the text alone when none was recorded.
QString ConMotivoFile(const QString &testo);

// Why percorso could not be read, as a value: FileMancante for a file that is not there, else
// FileIlleggibile with the system's reason (sistema, "" when there is none).
CausaFile CausaNonLetta(const QString &percorso, const QString &sistema = QString());
// Why a save did not write percorso, in the installer's words naming the file ([SEGNALAZIONI]
// "FILE_NON_SCRITTO" with the system's reason sistema, "FILE_NON_SCRITTO_SOLO" without one).
// sistema is only ever the system's reason, never words of this program.
QString MotivoNonScritto(const QString &percorso, const QString &sistema);
// The same from a cause: its own words when it names percorso (TestoCausaFile), else percorso
// not written with the cause's words as the reason. Which file a cause names is its value.
QString MotivoNonScritto(const QString &percorso, const CausaFile &causa);
// The same from the last file error: its cause when one was recorded, else the system's
// reason recorded.
QString MotivoUltimoNonScritto(const QString &percorso);
// Why percorso could not be read, in the same words (TestoCausaFile of CausaNonLetta).
QString MotivoNonLetto(const QString &percorso, const QString &sistema);

// Creates every folder of a path ending in "\" or "/"; true when the folder exists after
// (the reason of a failure is recorded, and given in motivo when asked for).
bool CreoPercorso(const QString &percorso, QString *motivo = nullptr);

// Why the folders of a path ending in "\" or "/" could not be made, asked without making any:
// a part of the path that is no folder, or the nearest folder of it that is there refusing a
// new entry, told with the system's reason; nullopt when they are there or could be made. For
// a save that checks first and makes its folders only once it writes.
std::optional<QString> MotivoPercorsoNonCreabile(const QString &percorso);

// The folders a save makes for what it writes (CreoPercorso), taken away again when it goes,
// the deepest first and each only while empty, unless the save ended and keeps them: a save
// that does not end leaves no folder of its own in the archive; a folder there before stays.
class CartelleNuove
{
public:
    CartelleNuove() = default;
    ~CartelleNuove();
    CartelleNuove(const CartelleNuove &) = delete;
    CartelleNuove &operator=(const CartelleNuove &) = delete;

    // CreoPercorso of percorso, remembering each folder it makes.
    bool Creo(const QString &percorso, QString *motivo = nullptr);
    // The save ended: the folders made stay.
    void Tengo();

private:
    QStringList fatte_;   // the folders made, the shallowest first
};

// Removes a folder with everything in it; true when it is gone.
bool CancelloCartella(const QString &percorso);

// Makes a file writable, keeping its other permissions; false when the file is missing.
bool TolgoSolaLettura(const QString &percorso);

// The part before the last "\" (or "/"); "" when there is none.
QString EstraggoCartella(const QString &percorso);

// Deletes the working image "ORBMAPPA.TMP" and "MAPPA.TMP" and clears the changed and read
// flags of the session.
void CancelloMappeTemporanee();

} // namespace shell
