#pragma once
// The parameter file sent to the ECU ("FILEULP.ULP"), built from a parameter image: CR LF
// lines in the order of the image, its S0 and S1 records, its S2 records below 0xFBFF0 with
// the target software identifier patched into its 11 bytes from 0xE0004 wherever the records
// carry them (S1 records within the page of the parameter area), and, when no software
// file goes with it, an "S805" check record holding twice the exclusive OR of the data words
// of the records from 0x10000 to 0x3FFF7.
#include "ecu/images/RecordS19.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ecu::images {

constexpr auto NomeFileULP = "FILEULP.ULP";

namespace FileULP {
constexpr std::uint32_t IndirizzoIdentificativo = 0xE0000;   // the record patched
constexpr std::uint32_t PrimoByteIdentificativo = 0xE0004;   // where the identifier is written
constexpr std::uint32_t PrimoEscluso = 0xFBFF0;              // S2 records from here are dropped
constexpr std::uint32_t InizioControllo = 0x10000;           // records folded into the check words
constexpr std::uint32_t FineControllo = 0x3FFF7;
} // namespace FileULP

// Folds the data words of a sound S2 record whose address lies in 0x10000..0x3FFF7 into a
// check word: each word is a data byte at an even position (high byte) and the one after it
// (the checksum after an odd last byte). The first word folded (primaParola set) replaces the
// check word; primaParola is cleared after each word. Any other line changes nothing.
void CalcoloXorS19(const QString &riga, std::uint32_t &parola, bool &primaParola);

// The check record of a check word: "S8" "05" word word checksum.
QString RecordControllo(std::uint32_t parola);

// The record at 0xE0000 with the identifier written over its data from 0xE0004 (two
// upper-case hexadecimal digits per character, at most 11 characters, never past the data)
// and its checksum made again; its length does not change.
QString PatchoIdentificativo(const QString &riga, const QString &identificativo);

// Writes the parameter file to destinazione from the parameter image sorgente. The check
// record is written when software (the software file that goes with the parameters) is
// blank. False, with destinazione left as it was, when the image cannot be read or a record
// line of it is not sound (ScorroRecordS19: those dropped too), or the target cannot be
// written; motivo (when given) then says why in the installer's words naming the file: the
// image with the line of the damaged record (ScorroRecordS19), or the target with the
// system's reason (shell::MotivoNonScritto), which errore (when given) holds alone. The file
// is written beside the target and renamed into place only when whole.
bool PreparoFileULP(const QString &sorgente, const QString &software, const QString &destinazione,
                    const QString &identificativo, QString *motivo = nullptr, QString *errore = nullptr);

// The same from the records of an image already read and checked (LeggoImmagineControllata),
// in the order of its file: the image is not read again; only the target can fail. righe (when
// given) takes the lines written, for the run to check and send without reading the file back.
bool PreparoFileULP(const std::vector<RecordDelFile> &record, const QString &software, const QString &destinazione,
                    const QString &identificativo, QString *motivo = nullptr, QString *errore = nullptr,
                    QStringList *righe = nullptr);

} // namespace ecu::images
