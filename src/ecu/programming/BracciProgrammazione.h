#pragma once
// Write confirmations (0x7B) that drive the programming runs from one step to the next.
//
// Every run with a security access works under a base code B: B+2 the tester identity
// (0x98), B+3 the programming date (0x99). Then, by base:
//   100, 600, 800, 1020, 1500: twelve clearing writes of the map memory 0x0E80..0x0EDF under
//     130, 660, 840, 1200, 1504; then the map image queued before the run (158, 650, 848)
//     or the erase of the run's range (104, 604, 804); 1020 and 1500 erase the whole flash
//     (1024, 1505);
//   160: the erase of the run's range (164) or, for an old software on a loader of level 10
//     or more, of the whole flash (166);
//   1040, 1060, 1080: the loader-area erase (1044, 1064) below loader level 14, else the
//     restore of the backed-up map image (1150) or the whole-flash erase (1084).
// From the date's confirmation on the ECU changes: every run but the save screen's write-back
// (which sends the working image itself) drops the working files and their read flags there.
// The end of a queued map image erases the run's range when a parameter file follows, and
// otherwise resets the ECU (125, 625, 825). The answers to the erase and the reset belong to
// the run's end.
//
// The changeover-command confirmation (0xCE) under 900 starts the image upload's parameter
// read and under 625 sends the reset of the save screen's send-back refusal.
//
// Each arm accepts only its codes; any other confirmation is dropped with its time-out
// running. A fault inside an arm takes the handlers' failure path.
#include "ecu/images/MappaImmagine.h"
#include "kline/Servizi.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace ecu {

constexpr std::uint8_t LidIdentitaTester = 0x98;
constexpr std::uint8_t LidDataProgrammazione = 0x99;
constexpr std::uint8_t LidComandoCommutatore = 0xCE;

constexpr std::int32_t PrimoAzzeramento = 0x0E80;
constexpr std::int32_t UltimoAzzeramento = 0x0EDF;
constexpr int PassoAzzeramento = 8;
constexpr int TimeOutCancellazione = 10000;   // ms, clearing writes and erase starts

constexpr std::uint32_t InizioFlashTotale = 0xE0000;
constexpr std::uint32_t FineFlashTotale = 0xFBFF0;
constexpr std::uint32_t InizioCaricatore = 0xE4000;
constexpr std::uint32_t FineCaricatore = 0xE8000;

// The date the 0x98 confirmation writes, and both programming dates afterwards.
struct DateProgrammazione
{
    QString Prima;
    QString Ultima;
};
// prima: the identity's first date; oggi "dd/mm/yyyy". A blank first date gives today to
// both; a first date not later than today (or not a valid date) gives today as the last;
// otherwise (the computer's date is behind) the last takes the first. The last is written.
DateProgrammazione DateDaScrivere(const QString &prima, const QString &oggi);
// 0x3B 0x99, year (most significant byte first), month, day of a "dd/mm/yyyy" date.
QByteArray RichiestaData(const QString &data);
// 0x3B 0xB7, address (least significant byte first), 0x08, eight zero bytes.
QByteArray RichiestaAzzeramento(std::int32_t indirizzo);
// 0x31 0x02, start and end (3 bytes each, most significant first).
QByteArray RichiestaCancellazione(std::uint32_t inizio, std::uint32_t fine);
// 0x11 0x01: the link's reset request, named here too for the runs that send it.
using kline::RichiestaReset;

// How the arms queue a map image read whole (the programming group installs
// PreparoInvioMappa): (map, request code, part A, part B, start slot, start now) -> queued.
using PreparazioneMappa = std::function<bool(const images::MappaLetta &, int, bool, bool, int, bool)>;
void ImpostoPreparoInvioMappa(PreparazioneMappa preparazione);

// The backed-up map image of the software update, named after MatricolaAggiornata; "" when
// the serial is not a plain name (no backup then).
QString MappaBackupAggiornamento();

// Registers the arms 0x98, 0x99, 0xCE (900, 625), 0xB7/0xBD, 0xBC (158, 650, 848) and the
// programming screens' 0xB4 arm with BracciScrittura().
void RegistroBracciProgrammazione();

} // namespace ecu
