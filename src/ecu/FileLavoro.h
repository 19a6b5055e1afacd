#pragma once
// The working parameter and map files: text files of fixed 8-byte records (6 characters of
// value + CR LF), record n at byte offset 8(n - 1).
//
// - Writing forms: the standard form ("000123", "-00123") and the map-row form ("0000-5").
// - Reading rule: the first 6 characters; digits and at most one "-" (negative wherever it
//   stands); any other character or a second "-" makes the record not numeric.
// - FileRecord opens a file for one operation: records read and rewritten in place by number
//   (the file keeps its length and its CR LF), whole lines appended; closed when it goes.
//   Any failure throws ErroreFile, which inside an answer handler takes its failure path.
// - Comment lines start with "*"; only line-by-line readers may meet them.
#include "ecu/ErroreValore.h"
#include "shell/File.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ecu {

constexpr int LunghezzaRecord = 8;
constexpr int LunghezzaValore = 6;

// A file operation that failed. Besides the description for the log it carries the
// system's reason ("Permission denied", "No space left on device") for the installer and,
// for the faults of the record files (the file missing or not opened, a record past the end, a
// line holding no word, a write or a copy refused, a map file not whole), its cause as a value
// naming the file and the line.
class ErroreFile : public std::runtime_error
{
public:
    explicit ErroreFile(const std::string &descrizione, QString motivo = QString(),
                        std::optional<shell::CausaFile> causa = std::nullopt)
        : std::runtime_error(descrizione), motivo_(std::move(motivo)), causa_(std::move(causa))
    {}
    const QString &motivo() const { return motivo_; }
    const std::optional<shell::CausaFile> &causa() const { return causa_; }

private:
    QString motivo_;
    std::optional<shell::CausaFile> causa_;
};

// Standard form, the value rounded half away from zero: 0 or more zero-padded to 6; negative
// "-" + 5 digits. ErroreValore, of no record, for a value that six characters do not hold
// (outside -99999 to 999999 once rounded, or not a number): nothing is ever cut.
QByteArray FormaStandard(double valore);
// Map-row form: the whole-number text, sign included, zero-padded on the left to 6; the same
// ErroreValore for a value past six characters.
QByteArray FormaRigaMappa(std::int32_t valore);
// The reading rule on a record's text (only its first 6 characters count).
std::optional<double> LeggoValore(const QByteArray &testo);
// A comment line: its first character is "*".
bool RigaCommento(QByteArrayView riga);
bool RigaCommento(QStringView riga);

// One line of a working file as every line-by-line reader takes it: its end (the CR and LF
// characters it finishes with) dropped, then a comment, an empty line (which the reading rule
// reads as 0, a reader that counts records may pass it over), or the value of its first 6
// characters by the reading rule; any other line holds no number (blanks, a sign or a point
// included). A line shorter than 6 characters is judged on what it has: whether it fills a
// whole record is for the reader of fixed records to ask (RecordIntero).
struct RigaLavoro
{
    enum class Esito { Valore, Commento, Vuota, NonNumero };
    Esito esito = Esito::NonNumero;
    double valore = 0.0;        // of a Valore or a Vuota; 0 otherwise
    QByteArray testo;           // the line without its end
    bool fineCRLF = false;      // the end is CR LF

    bool Numero() const { return esito == Esito::Valore || esito == Esito::Vuota; }
    // Six characters holding a number, then CR LF: a record where the fixed 8-character
    // records need one.
    bool RecordIntero() const { return esito == Esito::Valore && testo.size() == LunghezzaValore && fineCRLF; }
};
RigaLavoro LeggoRiga(QByteArrayView riga);
// A line already read as Latin-1 text.
RigaLavoro LeggoRiga(QStringView riga);

// A 16-bit ECU word as a record value, signed or unsigned (0x8000 -> -32768 when signed),
// and back: a negative record value is the word + 65536.
double ParolaInValore(std::uint16_t parola, bool conSegno);
std::uint16_t ValoreInParola(double valore);
// The word a record value stands for, in whichever form a writer wrote it: a whole number
// from 0 to 65535 is the word, one from -32768 to -1 the word + 65536 ("0000-1" and
// "-00001" are 0xFFFF); nothing for any other value.
std::optional<std::uint16_t> ParolaLetta(double valore);
// The same on a record's text: nothing when the text is not numeric by the reading rule.
std::optional<std::uint16_t> ParolaDelTesto(const QByteArray &testo);

class FileRecord
{
public:
    enum class Apertura {
        Esistente,  // the file must exist; records read and rewritten
        Lettura,    // the file must exist; records only read (read-only files too)
        Creo        // created empty when missing (block reads append to it)
    };

    explicit FileRecord(const QString &percorso, Apertura apertura = Apertura::Esistente);
    ~FileRecord();
    FileRecord(const FileRecord &) = delete;
    FileRecord &operator=(const FileRecord &) = delete;

    // The file length divided by 8, rounded.
    int NumeroRecord() const;
    // The first 6 characters of record n (fewer for a short last record).
    QByteArray Testo(int n);
    std::optional<double> Valore(int n);
    // The whole file as it stands.
    QByteArray Tutto();
    // The word record n stands for (ParolaLetta); nothing when it holds none.
    std::optional<std::uint16_t> Parola(int n);
    // The same for a record that must hold one: ErroreFile, its reason naming the file and the
    // line ([SEGNALAZIONI] "RIGA_NON_PAROLA"), when it does not.
    std::uint16_t ParolaRichiesta(int n);
    // The value of record n as its writer wrote it ("-00001" -1, "065535" 65535), for a record
    // a set is read from: its six characters must hold a word as ParolaRichiesta takes it, else
    // the same ErroreFile naming the file and the line. Never a value for a line that holds none.
    double ValoreRichiesto(int n);
    // Replaces the first 6 characters of record n; its CR LF and the file length stay.
    void Scrivo(int n, const QByteArray &seiCaratteri);
    // The value in the standard form; ErroreValore, nothing written, when it does not fit six
    // characters once rounded (-99999 to 999999).
    void ScrivoValore(int n, double valore);
    // Appends one whole line (6 characters + CR LF) at the end.
    void Aggiungo(const QByteArray &seiCaratteri);

private:
    void Posiziono(int n);
    void RichiedoScrittura() const;
    // The fault of record n, whose text holds no word.
    ErroreFile NonParola(int n, const QByteArray &testo) const;
    // The fault of a write the file did not take, with the system's reason.
    ErroreFile NonScritto(const std::string &descrizione) const;
    QFile file_;
};

// A copy of a file beside it (the same name + ".SAV"), written into record by record, whose
// bytes take the file's place whole when complete (platform::writeWholeFile); dropped when it
// goes. A save written into it never leaves half a file behind. Throws ErroreFile when the
// copy cannot be made.
class CopiaDiLavoro
{
public:
    explicit CopiaDiLavoro(const QString &percorso);
    ~CopiaDiLavoro();
    CopiaDiLavoro(const CopiaDiLavoro &) = delete;
    CopiaDiLavoro &operator=(const CopiaDiLavoro &) = delete;

    const QString &percorso() const { return copia_; }
    // The copy's bytes replace the file's; false, the file as it was and the reason naming it
    // recorded as the last file error, when they cannot.
    bool sostituisco();

private:
    QString originale_, copia_;
};

// Why a save did not write a file, or a reader could not read it, naming the file.
using shell::MotivoNonLetto;
using shell::MotivoNonScritto;

// The real path of a record file a save or a reader works on, the last file error cleared;
// "" when it is not there, its cause (shell::CausaFile::Tipo::Mancante) then recorded as the
// last file error (shell::RegistroErroreFile).
QString FilePresente(const QString &percorso);
// percorso not written with the system's reason motivo, recorded as the last file error.
void RegistroNonScritto(const QString &percorso, const QString &motivo);
// Why a save did not write percorso after errore: a file not opened or read, or a fault of no
// cause of its own, as percorso not written with the system's reason; any other cause (a write
// or a copy refused, a line holding no word, a map file not whole) as it is.
shell::CausaFile CausaNonScritto(const QString &percorso, const ErroreFile &errore);
// That cause recorded as the last file error.
void RegistroNonScritto(const QString &percorso, const ErroreFile &errore);
// Why a reader could not read percorso, recorded as the last file error: the fault's cause
// (the file missing or not opened, the line past its end, the line holding no word), else the
// file missing or not read with the system's reason (shell::CausaNonLetta).
void RegistroNonLetto(const QString &percorso, const ErroreFile &errore);
// The cause of a value refused by a save (MotivoValore) recorded as the last file error.
void RegistroValore(const QString &percorso, const ErroreValore &errore);
// Why a save of percorso refused a value: the file, the line of the record and the value with
// the range its field takes; of no line for a value of no record.
shell::CausaFile CausaValore(const QString &percorso, const ErroreValore &errore);
// The same in the installer's words ([SEGNALAZIONI] "VALORE_FUORI_RECORD",
// "VALORE_FUORI_CAMPO_SOLO": shell::TestoCausaFile).
QString MotivoValore(const QString &percorso, const ErroreValore &errore);
// A value for record n of percorso that does not fit the numByte bytes of its ECU field (0 to
// 255, or -32768 to 32767): its MotivoValore recorded as the last file error.
void RegistroFuoriCampo(const QString &percorso, int record, double valore, int numByte);

// The one way a working file is saved: into a copy (CopiaDiLavoro, or SalvataggioMappa for a
// map file) that takes the file's place once scrittura(FileRecord &) has written it whole.
// False, the file as it was and the reason naming it recorded as the last file error (as
// MotivoNonScritto gives it), when the file is missing, a file operation fails or the copy
// cannot take the file's place; a value that does not fit its record (ErroreValore) records
// MotivoValore instead.
template <class Copia = CopiaDiLavoro, class Scrittura>
bool SalvoInCopia(const QString &percorso, Scrittura &&scrittura)
{
    const QString nativo = FilePresente(percorso);
    if (nativo.isEmpty())
        return false;
    try {
        Copia copia(nativo);
        {
            FileRecord file(copia.percorso());
            scrittura(file);
        }
        return copia.sostituisco();
    } catch (const ErroreFile &e) {
        RegistroNonScritto(nativo, e);
    } catch (const ErroreValore &e) {
        RegistroValore(nativo, e);
    }
    return false;
}

// The one way a record file is read whole or not at all: lettura(FileRecord &) on percorso
// opened for reading. False, the cause naming the file recorded as the last file error
// (RegistroNonLetto; shell::UltimaCausaFile gives it), when the file is missing or a read
// fails.
template <class Lettura>
bool LeggoInFile(const QString &percorso, Lettura &&lettura)
{
    const QString nativo = FilePresente(percorso);
    if (nativo.isEmpty())
        return false;
    try {
        FileRecord file(nativo, FileRecord::Apertura::Lettura);
        lettura(file);
        return true;
    } catch (const ErroreFile &e) {
        RegistroNonLetto(nativo, e);
    }
    return false;
}

// The one reader of the record files (the parameter file, the map file and the members of a
// set): the lines read once into their records, each with the line it stands on, by one rule
// that each file kind names where it differs (RegolaRecord). A line is taken as LeggoRiga
// takes it, its end being the LF and one CR before it (a CR anywhere else is a character of
// the line; in a file read by number a record followed by more CRs is refused for its end,
// FuoriNumero::AltraFine). The first line the rule refuses refuses the whole file at that
// line; the count is judged once every line is taken.

// What keeps a line off its record's place (8 bytes a record, record n at byte
// 8(n - 1)). The values number the reasons' texts ([SEGNALAZIONI] "RIGA_FUORI_NUMERO." + value).
enum class FuoriNumero {
    Nota = 1,       // a note ("*") among the records
    SenzaCR = 2,    // the line ends with LF alone
    SenzaFine = 3,  // the last line has no line end
    AltraFine = 4,  // the line ends with other characters than CR LF (a CR doubled)
    Lunghezza = 5,  // the record is not six characters
};

struct RegolaRecord
{
    // Blank lines (no characters but blanks) stand where a record was lost and are refused at
    // their line; with vuoteDopoUltimo those after record massimi are passed over.
    bool vuoteDopoUltimo = false;
    // A record is six characters holding a number, no more, no fewer; otherwise the first six
    // characters of a longer line are its record, a shorter one judged on what it has.
    bool seiCaratteri = false;
    // Every record holds a 16-bit word, signed or not (ParolaLetta).
    bool parole = false;
    // The file is read by record number: its first line that keeps the records off their
    // numbers (a note included) is refused. Otherwise notes are passed over, counted in the
    // line numbers.
    bool perNumero = false;
    int minimi = 0;
    int massimi = std::numeric_limits<int>::max();
};

// The rules of each kind of record file.
namespace RegoleRecord {
// A member of a set, the working parameter file with the count of its kind: six characters
// and CR LF a record, each a 16-bit word, nothing else among them.
constexpr RegolaRecord Membro(int minimi, int massimi) { return {false, true, true, true, minimi, massimi}; }
// A member with notes among its records, as the offline open copies its records alone
// (files::AproMembro, images::TolgoCommenti): each record a whole one of a member, the notes
// passed over, counted in the line numbers.
constexpr RegolaRecord MembroConNote() { return {false, true, true, false, 0, std::numeric_limits<int>::max()}; }
// A parameter file read line by line (its notes passed over): the conversion into an image
// and the words of the file (images::ConvertoImmagineInS19, ParoleFileParametri), the check
// of an erased backup (ParametriCancellati). The first six characters of a line are its record.
constexpr RegolaRecord Righe(bool parole) { return {false, false, parole, false, 0, std::numeric_limits<int>::max()}; }
// The map file: notes passed over, blank lines after the last of its 848 records too, six
// characters a record, any LF or CR LF end.
constexpr RegolaRecord Mappa(int numero) { return {true, true, false, false, numero, numero}; }
} // namespace RegoleRecord

// Why a record file is not taken, and where.
struct DifettoRecord
{
    enum class Tipo {
        Mancante,       // the file does not exist
        Illeggibile,    // it exists and cannot be read (motivo: the system's reason)
        NonNumero,      // line riga (testo: without its end) holds no record by the rule
        FuoriNumero,    // line riga keeps the records off their numbers (fuori)
        Conteggio,      // presenti records, outside the rule's count: attesi is the bound missed
    };
    Tipo tipo = Tipo::Illeggibile;
    int riga = 0;
    QByteArray testo;
    FuoriNumero fuori = FuoriNumero::Nota;
    int presenti = 0;
    int attesi = 0;
    QString motivo;
};

// The first line that keeps a file's records off their numbers.
struct RigaFuoriNumero
{
    int riga = 0;
    FuoriNumero motivo = FuoriNumero::Nota;
};

// A record file read once.
struct RecordLetti
{
    QString file;                           // the file as it was named
    std::optional<DifettoRecord> difetto;   // nothing when the rule takes the file
    std::vector<double> valori;             // index 0 = record 1 (those read before a refusal)
    QList<QByteArray> testi;                // each record's text, its first six characters
    std::vector<int> righe;                 // the line (from 1) each record stands on
    int note = 0;                           // notes passed over
    // The first line up to the last record that keeps the records off their numbers; the
    // blank lines after it never do. Nothing when record n is line n with its CR LF.
    std::optional<RigaFuoriNumero> fuoriNumero;
    bool letti() const { return !difetto; }
    bool perNumero() const { return !fuoriNumero; }
};
RecordLetti LeggoRecord(QByteArrayView dati, const RegolaRecord &regola);
// The file at percorso (any separators and letter case): Mancante or Illeggibile when it
// cannot be read.
RecordLetti LeggoFileRecord(const QString &percorso, const RegolaRecord &regola);

// The parameter file: record n holds the ECU word at 0xE0000 + 2(n - 1).
namespace FileParametri {
constexpr std::uint32_t PrimoIndirizzo = 0xE0000;
constexpr std::uint32_t UltimoIndirizzo = 0xE1865;
constexpr int NumeroRecord = 3123;
constexpr int RecordLetturaDaEcu = 2;       // "000000" after a working-copy read
constexpr int RecordChecksumMappe = 9;
constexpr int PrimoSenzaSegno = 481;        // written unsigned by the working-copy read
constexpr int UltimoSenzaSegno = 489;
constexpr int Record(std::uint32_t indirizzo) { return int((indirizzo - PrimoIndirizzo) / 2) + 1; }
constexpr std::uint32_t Indirizzo(int record) { return PrimoIndirizzo + 2u * std::uint32_t(record - 1); }
constexpr bool SenzaSegno(int record) { return record >= PrimoSenzaSegno && record <= UltimoSenzaSegno; }
// Record of cell (a, b) of deformation map 0 (anticipo) or 1 (ritardo) of probe p.
constexpr int RecordDeformazione(int sonda, int mappa, int a, int b)
{
    return 1027 + 256 * mappa + 512 * sonda + 16 * a + b;
}
// "ORBMAPPA.TMP" of the program folder.
QString PercorsoLavoro();
} // namespace FileParametri

// The map file: lines 1..80 the map-area words at 0x960.., then three 16 x 16 maps.
namespace FileMappe {
constexpr std::uint32_t PrimoIndirizzo = 0x960;
constexpr std::uint32_t UltimoIndirizzo = 0x9FF;
constexpr int NumeroRighe = 848;
constexpr int RigaChecksum = 1;
constexpr int RigaAbilitazione = 2;
constexpr int PrimaRigaLight = 17;          // M, Q, TON: high then low word, lines 17..22
constexpr int UltimaRigaLight = 22;
constexpr int RigaTipo = 23;
constexpr int PrimaRigaNome = 24;
constexpr int PrimaRigaGiri = 30;
constexpr int PrimaRigaMAP = 47;
constexpr int PrimaRigaTPS = 64;
constexpr int PrimaRigaStati = 593;
enum Mappa { MappaBenzina = 1, MappaArricchimento = 2, MappaStati = 3 };
constexpr int Riga(std::uint32_t indirizzo) { return int((indirizzo - PrimoIndirizzo) / 2) + 1; }
constexpr int RigaCella(int mappa, int riga, int cella) { return 81 + 256 * (mappa - 1) + 16 * riga + cella; }
constexpr int SottoIdentificatore(int mappa, int riga) { return 0x10 * mappa + riga; }
// The self-adaptivity enable byte: bit 0 and 2 the enrichment table, bits 1 and 3 the
// self-adaptivity, each on only while the other's bits and bits 4 to 7 are as the flag alone
// leaves them: (e AND 0xF5) = 0x05 the table, (e AND 0xFA) = 0x0A the self-adaptivity (0x15 and
// 0x1F: both off). The ECU's answer 0x61 0xBC 0x40 and the offline editor's line 2 are read so.
struct FlagAbilitazione
{
    bool tabella = false;
    bool autoadattativita = false;
    bool operator==(const FlagAbilitazione &) const = default;
};
constexpr FlagAbilitazione LeggoAbilitazione(int parola)
{
    return {(parola & 0xF5) == 0x05, (parola & 0xFA) == 0x0A};
}
// Line 2 of a map file as the online screen's file reader takes it (the predefined maps):
// bits 0 and 2, 1 and 3, whatever the other bits hold (0x1F: both on; 0x15: the table alone).
constexpr FlagAbilitazione LeggoAbilitazioneFileOnline(int parola)
{
    return {(parola & 0x05) == 0x05, (parola & 0x0A) == 0x0A};
}
// The word of the flags alone, every other bit clear: 5 the table, 10 the self-adaptivity. The
// enable byte sent with the maps, and line 2 as the offline editor saves it (15, 5, 10 or 0).
constexpr int ParolaAbilitazione(FlagAbilitazione flag)
{
    return (flag.tabella ? 0x05 : 0) | (flag.autoadattativita ? 0x0A : 0);
}
// "MAPPA.TMP" of the program folder.
QString PercorsoLavoro();
} // namespace FileMappe

// The map checksum, the one computation behind line 1 of every map file, the whole-file check
// and the checksum sent to the ECU: the records given in their order, from record 2 on
// (record 1 is the checksum itself and takes no part), records 17..22 left out, records up to
// 592 added, the state codes from 593 on packed four to a word (the first code in the highest
// nibble, OR without masking) and each pack added, all modulo 65536. A record goes in as the
// value its file holds, in whichever form its writer wrote it: the signed and the unsigned
// form of a word ("-00001", "0000-1", "065535") give the same checksum, as only the low 16
// bits of each term reach the sum. A record the caller skips (one that is not a number, for
// line 1's writer) adds nothing and does not advance the packing.
class SommaMappa
{
public:
    void Aggiungo(int record, std::int32_t valore);
    std::uint16_t Valore() const { return std::uint16_t(somma_); }

private:
    std::uint32_t somma_ = 0;
    std::uint32_t pacchetto_ = 0;
};

// The map checksum of a map file into stato().ChecksumImmagine and line 1 (SommaMappa over
// records 2 to the file's last). A missing file leaves both untouched; records that are not
// numeric are left out.
void AggiornoChecksumMappa(const QString &percorso);

} // namespace ecu
