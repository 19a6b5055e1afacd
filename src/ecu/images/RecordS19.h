#pragma once
// Motorola S-record lines as the programming files hold them: one record per text line,
// "S" and the type digit, the count of the bytes that follow (address, data, checksum), the
// address (16 bits for S0, S1, S5 and S9, 24 bits for S2, S6 and S8, 32 bits for S3 and S7),
// the data and the checksum, all as pairs of hexadecimal digits.
//
// The readers of the parameter images take a pair that is not hexadecimal as the value of
// its valid leading digits (0 when none), so a damaged record still reads as it always has;
// only ControlloRigaS19 refuses such a record. Every file that goes to the ECU is checked
// with ControlloRigaS19 / ControlloFileS19 before it is sent.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace programming {

// The value of the hexadecimal digits a text begins with ("3G" is 3, "G3" and "" are 0).
std::uint32_t ValoreEsadecimale(QStringView testo);
// A value as cifre upper-case hexadecimal digits, zeros in front (more digits when it needs them).
QString CifreEsadecimali(std::uint32_t valore, int cifre);

// The fields of one record line (its line end already removed).
struct RigaS19
{
    QString tipo;                 // "S0", "S1", "S2" ...
    int conteggio = 0;            // bytes after the count field
    std::uint32_t indirizzo = 0;  // the address field as a number
    QString campoIndirizzo;       // the address field as written
    QString dati;                 // the data digits, between the address and the checksum
    QString checksum;             // the last two characters

    // Data bytes according to the count (negative when the count is too small).
    int byteDati() const;
};

// Address bytes of a record type ("S2" -> 3); 0 for anything that is not "S" and a digit of
// a known type.
int LarghezzaIndirizzo(QStringView tipo);

// The fields of a line; nothing when it is not an S-record of a known type or is too short
// to hold its type, count, address and checksum.
std::optional<RigaS19> LeggoRigaS19(QStringView riga);

// True for a record that the ECU may be sent: "S" and a type digit, then hexadecimal digits
// only, a count equal to the bytes that follow (at least the address and the checksum) and
// the right checksum.
bool ControlloRigaS19(QStringView riga);

// The record checksum of a text holding the count, address and data digits: 0xFF minus the
// low byte of the sum of its pairs (a final single digit counts as one value), as two
// upper-case digits.
QString CalcoloChecksumRigaS19(QStringView testo);

// Whether a file starts with a name line before its records (the software and loader files).
enum class Intestazione { Assente, Presente };

// The number of the first line (from 1) of a file that is not a correct record: a blank
// line, a line of any other text or a record that fails ControlloRigaS19. 0 when every line
// is a correct record and there is at least one; -1 when the file cannot be read or holds no
// record. With Intestazione::Presente the first line is the name line and is not checked.
int PrimaRigaErrataS19(const QString &percorso, Intestazione intestazione = Intestazione::Assente);
// PrimaRigaErrataS19 is 0.
bool ControlloFileS19(const QString &percorso, Intestazione intestazione = Intestazione::Assente);

// The lines of a text file with their CR LF or LF ends removed, as Latin-1 text (each byte
// one character, so a line written back is the same bytes); nothing when the file cannot be
// read. The path may be written with "\" and in any letter case.
std::optional<QStringList> LeggoRighe(const QString &percorso);
// The first line alone; nothing when the file cannot be read or is empty.
std::optional<QString> LeggoPrimaRiga(const QString &percorso);
// Writes the lines, each ended by CR LF, as Latin-1 bytes: into a temporary beside the file,
// renamed into place only when whole. False, with the file as it was, on any error; errore
// then takes the system's reason when given.
bool ScrivoRighe(const QString &percorso, const QStringList &righe, QString *errore = nullptr);

} // namespace programming
