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
// Values are whole numbers (digits and one "-"); a record that is not, or that does not fit a
// 16-bit word (-32768..65535), makes the queue empty: nothing of a damaged file is sent.
#include "ecu/images/ControlloDownload.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace programming {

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
// zero byte stays as NUL); "" when a record is not a number or the file cannot be read.
QString LeggoNomeMappa(const QString &percorso);

// Fills the write queue from slot inizio with part A, part B or both, with the request code
// and a 2000 ms time-out each, and the end mark after them; TotaleTrasferimento := their
// bytes, ChecksumImmagine := part A's checksum. With avvioSubito entry 0 becomes the pending
// request (100 ms). False, with the queue empty (position -1, entry 0 code -1) and nothing
// started, when a record is not a number or not a word, the file cannot be read, or the
// entries and the end mark do not fit in the 121 slots.
bool PreparoInvioMappa(const QString &percorso, int codice, bool parteA, bool parteB, int inizio, bool avvioSubito);

// Installs PreparoInvioMappa as the hook the ECU model's confirmation arms call.
void RegistroInvioMappa();

} // namespace programming
