#pragma once
// Fixture files of the programming tests: S-records built byte by byte with their own
// checksum, name lines of software files, files written with CR LF line ends.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "ecu/images/ControlloDownload.h"

namespace ecu::images {
struct SchemaCaricatore;
}

namespace supporto {

// A record of type tipo ('0'..'9') at the address, with the data given as bytes; the count
// and the checksum are computed here, upper-case digits.
QString Record(char tipo, std::uint32_t indirizzo, const QByteArray &dati);
inline QString S2(std::uint32_t indirizzo, const QByteArray &dati) { return Record('2', indirizzo, dati); }
// The same record with its checksum changed.
QString ChecksumErrato(const QString &record);
// The lines with every S2 record written as an S1 record of the same data, its address the
// low 16 bits of the S2 one (within the 64 KiB page); other lines as they are.
QStringList ComeS1(const QStringList &righe);

// The lines with the data of their S1 and S2 records (S1 within the page of 0xE0000) written
// again as S2 records of n bytes each, one after another from where each run of data starts;
// the header first and the end record last, as they were.
QStringList InRecordDi(const QStringList &righe, int n);

// The n data bytes from 0xE0000 of the S1 and S2 lines (S1 within the page of 0xE0000), read
// here on their own: the first line carrying a byte gives it, 0xFF where none does.
QByteArray DatiDa(const QStringList &righe, int n);

// A sound form of an image another tool or an editor may leave: its name and the file's bytes
// made from the lines as the tool writes them (CR LF after each).
struct FormaSana
{
    const char *nome;
    std::function<QByteArray(const QStringList &)> testo;
};
// Lower-case digits, S1 records throughout, 2-byte and 16-byte S2 records, a rewrite by
// srec_cat (LF ends, 32-byte records, a count record and an S9 end; written here in the same
// form when srec_cat is not installed), LF line ends, and blank lines between the records.
std::vector<FormaSana> FormeSane();

// The name line of a software file: the identifier's character codes in hexadecimal, then
// what follows.
QString Intestazione(const QString &identificativo, const QString &coda = QStringLiteral("0000"));

// A software file as every run sends it, filling the whole flash (0xE0000 to 0xFBFF0): its
// name line, then hexadecimal lines of 126 bytes, the data from 0xE0000 and 0xFF after them.
QStringList SoftwareIntero(const QString &identificativo, const QByteArray &dati);

// A software cut at a line end halfway: its name line and the first half of its data lines,
// with the check of it over the whole flash (corto, where its bytes end).
struct SoftwareTagliato
{
    QStringList righe;
    ecu::images::EsitoControllo misura;
};
SoftwareTagliato MetaSoftware(const QStringList &intero);

// The message box answered in its place while the object lives: every question Yes (si) or
// No, its text and the default button it offered kept.
class Domande
{
public:
    explicit Domande(bool si);
    ~Domande();
    Domande(const Domande &) = delete;
    Domande &operator=(const Domande &) = delete;

    QStringList testi;
    int predefinito = -1;
};

// Lines joined with CR LF after each.
QByteArray Testo(const QStringList &righe);
// The lines of a text, line ends removed (CR LF expected after each).
QStringList Righe(const QByteArray &testo);

// A map image with every kind of value: words of both signs, breakpoints, map cells, state
// codes, its sum in record 1.
std::vector<std::int32_t> MappaDiProva();
// A map image as its file holds it.
QByteArray TestoMappa(const std::vector<std::int32_t> &record);

// n bytes counting up from primo.
QByteArray Sequenza(int n, std::uint8_t primo = 0);

// An independent S-record tool of the machine (srec_info, srec_cat, objcopy): its path, ""
// when it is not installed.
QString Strumento(const char *nome);
// The exit code of a run (-1 when it did not end normally within 10 s) and its error output.
struct Esito
{
    int codice = -1;
    QString errori;
};
Esito Eseguo(const QString &programma, const QStringList &argomenti);
// A made-up unscrambling scheme, and the same scheme as the settings file's
// [CARICATORE12] lines.
ecu::images::SchemaCaricatore SchemaDiProva();
QByteArray SezioneSchemaDiProva();
// A stored loader line that the scheme unscrambles into the record: the inverse of the
// loader lines' scrambling (the record's length plus 0..3 must allow groups of four: a
// record of an even number of data bytes).
QString Cifro(const QString &record, const ecu::images::SchemaCaricatore &schema);

} // namespace supporto
