#pragma once
// The one reader of the programming files' lines and of the Motorola S-records they hold:
// every file reader and every check of a file goes through it.
//
// An S-record is one text line: "S" and the type digit, the count of the bytes that follow
// (address, data, checksum), the address (16 bits for S0, S1, S5 and S9, 24 bits for S2, S6
// and S8, 32 bits for S3 and S7), the data and the checksum, all as pairs of hexadecimal
// digits.
//
// The file readers read their records through this one reader: a damaged record line the
// walk (ScorroRecordS19) reaches refuses the file with the line named, never read for its
// digits. Every file that
// goes to the ECU is also checked whole before it is sent (ControlloDownload.h).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>

namespace ecu::images {

// Hexadecimal digits.

// The value of the hexadecimal digits a text begins with ("3G" is 3, "G3" and "" are 0).
std::uint32_t ValoreEsadecimale(QStringView testo);
// A value as cifre upper-case hexadecimal digits, zeros in front (more digits when it needs them).
QString CifreEsadecimali(std::uint32_t valore, int cifre);
// True when every character is a hexadecimal digit, of either case (the empty text too).
bool SoloCifreEsadecimali(QStringView testo);
// One byte per pair of digits, each pair read as ValoreEsadecimale reads it; a trailing single
// character gives the value of its digit. Never fails.
QByteArray ConvertoEsadecimaleInByte(QStringView testo);

// One S-record line.

// The record types: the type digit after "S".
enum class TipoRecord { S0, S1, S2, S3, S5, S6, S7, S8, S9 };

// The type a record line opens with ("S2..." -> S2); nothing for any other text.
std::optional<TipoRecord> TipoRecordDi(QStringView riga);
// Address bytes of a record type (S2 -> 3).
int LarghezzaIndirizzo(TipoRecord tipo);
// S1, S2 and S3 records carry data bytes.
bool RecordDati(TipoRecord tipo);
// S7, S8 and S9 records end a file.
bool RecordFine(TipoRecord tipo);

// The fields of one record line (its line end already removed).
struct RigaS19
{
    TipoRecord tipo = TipoRecord::S0;
    int conteggio = 0;            // bytes after the count field
    std::uint32_t indirizzo = 0;  // the address field as a number
    QString campoIndirizzo;       // the address field as written
    QString dati;                 // the data digits, between the address and the checksum
    QString checksum;             // the last two characters

    // Data bytes according to the count (negative when the count is too small).
    int byteDati() const;
    // The data bytes themselves, from the data digits.
    QByteArray byte() const;

    friend bool operator==(const RigaS19 &, const RigaS19 &) = default;
};

// One record line read once: its fields and whether it is sound.
struct RecordLetto
{
    // The fields as LeggoRigaS19 reads them, those of a record that fails the check too;
    // nothing when the line is no S-record of a known type or too short for its fields.
    std::optional<RigaS19> campi;
    // A record the ECU may be sent: "S" and a type digit, then hexadecimal digits only, a
    // count equal to the bytes that follow (at least the address and the checksum) and the
    // right checksum, of either letter case.
    bool integro = false;
};
RecordLetto LeggoRecordS19(QStringView riga);

// The fields of a line alone, unchecked (LeggoRecordS19's campi).
std::optional<RigaS19> LeggoRigaS19(QStringView riga);

// Whether the line is a sound record (LeggoRecordS19's integro).
bool ControlloRigaS19(QStringView riga);

// The record checksum of a text holding the count, address and data digits: 0xFF minus the
// low byte of the sum of its pairs (a final single digit counts as one value), as two
// upper-case digits.
QString CalcoloChecksumRigaS19(QStringView testo);
// The record line with the data digits from the byte at indirizzo on written over by cifre,
// as many as its data hold from there, and its checksum made again (upper-case); the type,
// count and address fields and the other data digits as they stand. The line as it stands
// when it is no record (LeggoRigaS19) or indirizzo lies before its address.
QString ScrivoSuDatiS19(QStringView riga, std::uint32_t indirizzo, QStringView cifre);
// The same for bytes meant for the addresses from indirizzo on, the record's first data byte
// at address primo: what of them falls within its data is written (as upper-case digits),
// wherever in the bytes or in the record that is; the line as it stands when none does.
// scritti (when given) takes the bit of each byte written (bit k for byte k).
QString ScrivoByteS19(QStringView riga, std::uint32_t primo, std::uint32_t indirizzo, const QByteArray &byte,
                      std::uint64_t *scritti = nullptr);

// How one S-record line becomes the data bytes of one TransferData request: its first two
// characters as their character codes ("S2" gives 0x53 0x32), then ConvertoEsadecimaleInByte
// of the rest (count, address, data and checksum as they stand); nothing for a line shorter
// than two characters. Never fails: what may be sent is decided by the check.
QByteArray ConvertoRigaS19InByte(QStringView riga);

// The lines of a file.

// A line as read from a file, its LF end and then a CR before it removed, as Latin-1 text
// (each byte one character, so a line written back is the same bytes).
QString TestoRiga(QByteArray riga);
// A line of no characters but blanks, which the parameter images' readers and the download
// skip.
bool RigaVuota(QStringView riga);

// A line of a file with the end that followed it ("\r\n", "\n", or nothing for a last line
// without one): its text as TestoRiga gives it, so text and end written back as Latin-1 are
// the file's bytes.
struct RigaConFine
{
    QString testo;
    QByteArray fine;
};
// The lines of a file's bytes, as LeggoRighe reads them, each with its end.
QList<RigaConFine> DivisoInRighe(const QByteArray &dati);
// The bytes the lines stand for, each text followed by its own end.
QByteArray UniscoRighe(const QList<RigaConFine> &righe);

// The lines of a text file as TestoRiga gives them; nothing when the file cannot be read. The
// path may be written with "\" and in any letter case.
std::optional<QStringList> LeggoRighe(const QString &percorso);
// The first line alone; nothing when the file cannot be read or is empty.
std::optional<QString> LeggoPrimaRiga(const QString &percorso);
// Writes the lines, each ended by CR LF, as Latin-1 bytes: into a temporary beside the file,
// renamed into place only when whole. False, with the file as it was, on any error; errore
// then takes the system's reason when given.
bool ScrivoRighe(const QString &percorso, const QStringList &righe, QString *errore = nullptr);

// The records of a file.

// One record line of a file: its number (from 1), its text and its fields.
struct RecordDelFile
{
    int riga = 0;
    QString testo;
    RigaS19 campi;
};

// A line that stands for a record: one that begins with "S" or "s", whatever follows. A blank
// line, or a line of other text (a note), stands for none. Records are written with an
// upper-case "S" and a type digit only, so a record line in lower case, one of a damaged or
// unknown type ("SZ14...") or a text that opens with the letter ("Software 1.0") is a record
// that is not sound (LeggoRecordS19), refused at its line by every reader, never passed over
// as a note: a record passed over would leave its bytes out of the image without a word.
bool RigaRecord(QStringView riga);

// One step of the walk: what it makes of one line of a file. Nothing for a line that stands
// for no record (RigaRecord), which the walk passes over; else the record as LeggoRecordS19
// reads it, the walk stopping at one that is not sound. The check of a download file takes the
// records the transfer sends through this same step.
std::optional<RecordLetto> PassoScorrimento(QStringView riga);

// What a walk makes of a line that stands for no record and is not blank (RigaVuota): a note
// the readers pass over, or, for what goes to the ECU, a line refused as a record that is not
// sound would be.
enum class RigheAltre { Passate, Rifiutate };

// Walks the record lines (RigaRecord) of a file's lines in order, each read once by
// PassoScorrimento, and gives each sound one to visita until visita returns false; blank lines
// are passed over, and the other lines as altre says. The walk stops at the first record line
// reached that is not sound (too short for its fields, a character that is not hexadecimal, a
// wrong count or checksum), or at a line of other text refused, which is never given to
// visita: its number (from 1) is the result; 0 when every line reached is taken. What lies
// after the line where visita stopped is not read.
int ScorroRecord(const QStringList &righe, const std::function<bool(const RecordDelFile &)> &visita,
                 RigheAltre altre = RigheAltre::Passate);

// The same over the lines of the file (LeggoRighe). False when the file cannot be read or a
// record line reached is not sound; motivo (when given) then says why in the installer's
// words naming the file: shell::MotivoNonLetto, or TestoRecordDanneggiato with the line.
bool ScorroRecordS19(const QString &percorso, const std::function<bool(const RecordDelFile &)> &visita,
                     QString *motivo = nullptr);

// The refusal of a record line that is not sound: [SEGNALAZIONI] "RECORD_DANNEGGIATO" naming
// the file and the line (from 1).
QString TestoRecordDanneggiato(const QString &percorso, int riga);

} // namespace ecu::images
