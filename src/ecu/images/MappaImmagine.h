#pragma once
// The map file as the programming runs use it: the name stored in it, and the write requests
// that carry it to the ECU, queued in the write queue. Its checks before anything is sent
// (ControlloMappaIntera, ControlloFileMappa) stand with the other files' in ControlloDownload.h.
//
// The map's part A writes the map memory with big-endian words and our own checksum: the
// block at 0x0960 (checksum, records 2..8), eight-word blocks of records 9..80, then the 48
// map rows through 0xBD. Its part B writes the breakpoints (0xB4) and the 48 rows through
// the working identifier 0xBC with little-endian words. Rows go petrol 0..15, enrichment
// 0..15, state 0..15.
//
// Every check and every sender reads a map file through LeggoMappa: a file taken there is
// taken by all of them, and a file refused is refused with the same line by all of them.
// Values are whole numbers (digits and one "-"); a record that is not, or that does not fit a
// 16-bit word (-32768..65535), makes the queue empty: nothing of a damaged file is sent.
#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ecu::images {

constexpr int RecordFileMappa = 848;
constexpr int TimeOutVoceMappa = 2000;     // ms, every queued write
constexpr int IntervalloAvvioMappa = 100;  // ms before entry 0 goes out, when asked to start

constexpr std::uint8_t LidMemoriaMappe = 0xB7;
constexpr std::uint8_t LidRigheMappa = 0xBD;
constexpr std::uint8_t LidLimiti = 0xB4;
constexpr std::uint8_t LidMappe = 0xBC;

// Entries and bytes of each part.
constexpr int VociParteA = 58;
constexpr int VociParteB = 49;
constexpr int ByteParteA = 1890;
constexpr int ByteParteB = 1784;

// A map file read once into its records by the one reader of the record files
// (ecu::LeggoFileRecord, the map's rule ecu::RegoleRecord::Mappa). Its lines end with CR LF
// or LF; "*" comment lines, and blank lines after the last record, hold no record and are
// passed over, counted in the line numbers; every other line is a record (a blank line among
// the records stands where one was lost): six characters holding a whole number (digits and
// one "-", the standard form "-00012" and the map-row form "0000-5" alike), 848 of them. esito is
// FileIllegibile when the file cannot be read, RecordMappa with the first line that is not a
// record, NumeroRecordMappa with the count when there are not 848; the map checksum is
// ControlloMappaIntera's.
struct MappaLetta
{
    QString file;                       // the file as it was named
    EsitoControllo esito;
    std::vector<std::int32_t> valori;   // index 0 = record 1
    QList<QByteArray> testi;            // each record's six characters as the file holds them
    std::vector<int> righe;             // the line (from 1) each record stands on
    QByteArray rifiutata;               // RecordMappa: the text of the line refused
    // Record n is line n with its CR LF, any line after record 848 blank: the file can be read
    // and rewritten by record number (ecu::FileRecord).
    bool perNumero = false;
    // The first line up to the last record that keeps the records off their numbers (a note,
    // an end other than CR LF): why a map taken is not perNumero.
    std::optional<ecu::RigaFuoriNumero> fuoriNumero;
    // Taken by LeggoMappa: a value made otherwise (an empty one) holds no map.
    bool letta() const { return esito.valido() && valori.size() == std::size_t(RecordFileMappa); }
};
MappaLetta LeggoMappa(const QString &percorso);

// The first record of a map read whole that no 16-bit word holds (-32768..65535), which no
// write request can carry: its line and its text.
struct RecordFuoriParola
{
    int riga = 0;
    QByteArray testo;
};
std::optional<RecordFuoriParola> PrimoFuoriParola(const MappaLetta &mappa);
// It in the installer's words, naming the file, the line and the text ([SEGNALAZIONI]
// "RIGA_NON_PAROLA").
QString TestoFuoriParola(const QString &percorso, const RecordFuoriParola &record);

// The records of a map read whole written to destinazione in the records' own form, one
// 8-byte record a line, without the comment and blank lines: the copy a run reads by record
// number. False, destinazione as it was and motivo (when given) naming it with the system's
// reason, when it cannot be written.
bool ScrivoMappaPerNumero(const MappaLetta &mappa, const QString &destinazione, QString *motivo = nullptr);

// The write requests of a map file in sending order, and the checksum part A carries.
struct InvioMappa
{
    QList<QByteArray> parteA;
    QList<QByteArray> parteB;
    std::uint16_t checksum = 0;
};

// The requests built from the 848 record values (index 0 = record 1); nothing when a value
// does not fit a word. Record 1 is not used: part A sends the recomputed checksum.
std::optional<InvioMappa> CostruiscoInvioMappa(const std::vector<std::int32_t> &record, bool parteA, bool parteB);

// The map checksum of the 848 record values part A sends (ecu::SommaMappa: the same
// computation as line 1's writer and the whole-file check).
std::uint16_t ChecksumMappa(const std::vector<std::int32_t> &record);

// The 12-character name of records 24..29, two Latin-1 characters each, high byte first (a
// zero byte stays as NUL); "" when the file is not taken by LeggoMappa.
QString LeggoNomeMappa(const QString &percorso);
QString NomeMappa(const MappaLetta &mappa);

// Fills the write queue from slot inizio with part A, part B or both of a map read whole,
// with the request code and a 2000 ms time-out each, and the end mark after them;
// TotaleTrasferimento := their bytes, ChecksumImmagine := part A's checksum. With avvioSubito
// entry 0 becomes the pending request (100 ms). False, with the queue empty (position -1,
// entry 0 code -1) and nothing started, when the map was not taken by LeggoMappa, a record is
// not a word, or the entries and the end mark do not fit in the 121 slots. A run queues the
// map as its check read it: the file is not opened again.
bool PreparoInvioMappa(const MappaLetta &mappa, int codice, bool parteA, bool parteB, int inizio, bool avvioSubito);
// The same for the map file read here by LeggoMappa.
bool PreparoInvioMappa(const QString &percorso, int codice, bool parteA, bool parteB, int inizio, bool avvioSubito);

// Installs PreparoInvioMappa (on a map read whole) as the hook the ECU model's confirmation
// arms call.
void RegistroInvioMappa();

} // namespace ecu::images
