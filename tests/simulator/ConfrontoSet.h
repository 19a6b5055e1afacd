#pragma once
// The simulated ECU against a calibration set written back into it, word by word as the tool
// reads them: its parameter flash from 0xE0000 to 0xE3FF0 must hold the S1 and S2 data of the
// set's S-record file (an S1 address within the page of 0xE0000, as the flash programs it;
// 0xFF where no record lies, as the run's erase leaves it; each word high byte first in both),
// and its map memory the map member's records: records 1 to 80 the words of
// the map area from 0x0960, records 81 to 848 the three 16 x 16 maps (petrol, enrichment,
// state, row by row).
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ecusim {

class EcuSimulata;

constexpr std::uint32_t InizioSet = 0xE0000;
constexpr std::uint32_t FineSet = 0xE3FF0;

// The 848 records of a map member as the words they are sent as, comment lines ("*") skipped;
// nothing when the file cannot be read or a record is not a whole number of a word ("-"
// anywhere in the digits: negative).
std::optional<std::vector<std::uint16_t>> LeggoRecordMappa(const QString &percorso);

// "" when the ECU holds the set; otherwise the first difference, or why a file cannot be read.
QString ConfrontoSet(EcuSimulata &ecu, const QString &immagine, const QString &mappe);
// The map memory alone against a map member: "" when the ECU holds its records.
QString ConfrontoMappe(EcuSimulata &ecu, const QString &mappe);

} // namespace ecusim
