#pragma once
// The parameter image of a calibration set: the parameter file (one 8-character record per
// ECU word from 0xE0000) written as Motorola S-records, and read back.
//
// An image is, in CR LF lines of upper-case digits: one S0 header carrying the date of
// writing, S2 records of at most 42 words (high byte first) following one another from
// 0xE0000, and the end record "S804000000FB". A record's value is written as the 16-bit
// two's complement word (-1 as FFFF); a value that does not fit a word is refused, never cut.
//
// Every file is written into a temporary beside it and takes the old one's place only when
// complete: a failure leaves the old file whole. Nothing here shows a message.
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/RecordS19.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace ecu::images {

namespace ImmagineS19 {
constexpr std::uint32_t PrimoIndirizzo = 0xE0000;
// The 64 KiB page an S1 record's 16-bit address lies in: that of the parameter area.
constexpr std::uint32_t PaginaS1 = PrimoIndirizzo & 0xFF0000;
constexpr int ParolePerRecord = 42;
constexpr auto RecordFine = "S804000000FB";
} // namespace ImmagineS19

// Results of ConvertoImmagineInS19.
namespace EsitoImmagine {
constexpr int Scritta = 0;
constexpr int RecordNonScritti = 15;    // the parameter records could not be turned into S2
constexpr int Fallita = 99;             // no parameter file, or the image could not be written
} // namespace EsitoImmagine

// The header record written on a date: "S0", count 10, address 0000, "0000" as bytes, the
// date as eight digits ddmmyyyy taken as they stand into the hex field, "00000" as bytes and
// the checksum.
QString RecordIntestazione(QDate data);

// Writes base + EstImmagine from the parameter file: as many records as the file's length
// divided by 8 (halves to even), comment lines ("*") not counted, the file read by the one
// reader of the record files (ecu::RegoleRecord::Righe). 15 when a record is not a whole
// number of a 16-bit word or a blank line stands where one was lost, when the file holds
// fewer records than that or more (a file with comments or LF line ends); 99 when the parameter file is missing or the image cannot
// be written (the disk's reason recorded with shell::RegistroErroreFile). The date of the
// header comes from platform::clock().
int ConvertoImmagineInS19(const QString &fileParametri, const QString &base);

// Writes the S2 records of records primo..ultimo (from 1, comments not counted) of the
// parameter file into uscita, the first at the address given. 0 when written; 1 when the file
// cannot be read, ends before ultimo, holds up to it a record that is not a whole number of a
// 16-bit word or a blank line, or uscita cannot be written (left as it was).
int ScrivoRecordS2(const QString &fileParametri, const QString &uscita, int primo, int ultimo,
                   std::uint32_t indirizzo);

// The flash address of a data record's first byte: an S2 or S3 record's address as written,
// an S1 record's 16 bits within the page of the parameter area (S1 0x0054 is 0xE0054), where
// the ECU programs it.
std::uint32_t IndirizzoDati(const RigaS19 &record);

// The n bytes from indirizzo gathered from data records given in the order of their file, each
// record at its flash address (IndirizzoDati), across as many records as the bytes are spread
// over, of any type, length and letter case; a byte two records carry is the first one's.
class ByteAllIndirizzo
{
public:
    ByteAllIndirizzo(std::uint32_t indirizzo, int n);
    // Takes what of the bytes the record carries; true once every byte is there.
    bool Aggiungo(const RigaS19 &record);
    // The bytes; nothing while one is carried by none.
    std::optional<QByteArray> Byte() const;

private:
    std::uint32_t indirizzo_;
    QByteArray byte_;
    std::vector<bool> presenti_;
    int mancanti_;
};

// Where an S2 record of an image stands after the records before it, prossimo being the
// address the one before ended at (the first record's: 0xE0000). The records of an image
// follow one another, each of whole words: a record that does not would shift every word
// after it.
enum class PosizioneS2 {
    Segue,
    MezzaParola,        // an odd number of data bytes
    Lacuna,             // it starts past prossimo: records are missing before it
    Sovrapposizione,    // it starts before prossimo: it repeats addresses already written
};
PosizioneS2 PosizioneRecordS2(std::uint32_t indirizzo, int byteDati, std::uint32_t prossimo);

// The data words of an image, or why its records make none.
struct ParoleLette
{
    // The first fault that keeps the records from making the words, with its line (from 1);
    // valid when they make them.
    EsitoControllo esito;
    std::vector<std::uint16_t> parole;   // empty unless esito is valid
};

// The data words of an image's S1 and S2 records (high byte first), each record's bytes at
// its flash address (IndirizzoDati: S1 within the page of the parameter area), from 0xE0000
// to the last byte they carry, whatever the order of the records in the file, their length
// or the letter case of their digits; other lines are skipped, and an image of no data gives
// no words. Refused, with the line where it shows:
// - the image cannot be read (FileIllegibile, line 0);
// - a record line fails its check (count, hexadecimal digits, checksum; ScorroRecord):
//   RecordErrato;
// - a data record holds half a word (MezzaParola) or lies before 0xE0000 (FuoriArea);
// - an address from 0xE0000 on is carried by no record, records being lost (Lacuna: the
//   record whose data follow the gap) or by two (Sovrapposizione: the later line of the two).
ParoleLette LeggoParoleImmagine(const QString &immagine);

// The same of an image already read into its records (LeggoImmagineControllata): nothing is
// read, a refusal's line counts the records.
ParoleLette ParoleDeiRecord(const std::vector<RecordDelFile> &record);

// The words alone: nothing when LeggoParoleImmagine refuses the image.
std::optional<std::vector<std::uint16_t>> ParoleImmagine(const QString &immagine);

// What ConvertoS19InImmagine made of an image: true when the parameter file is written.
struct ImmagineConvertita
{
    // Why the image's records make no parameter file (LeggoParoleImmagine); valid when they
    // make one.
    EsitoControllo esito;
    // The records made one and it could not be written: the system's reason.
    QString errore;
    bool scritta = false;
    explicit operator bool() const { return scritta; }
};

// Writes the parameter file uscita from an image: one record per data word of
// LeggoParoleImmagine. A data word above 0x7FFF reads as negative (0x8000 as -32768), the
// first word of the file like every other. When the image is refused or uscita cannot be
// written, uscita is left as it was.
ImmagineConvertita ConvertoS19InImmagine(const QString &immagine, const QString &uscita);

// Every record of a parameter file as its 16-bit word (-1 as 0xFFFF), comment lines ("*")
// skipped; nothing when the file cannot be read, a record is not a whole number of a word or
// a blank line stands where one was lost.
std::optional<std::vector<std::uint16_t>> ParoleFileParametri(const QString &fileParametri);

} // namespace ecu::images
