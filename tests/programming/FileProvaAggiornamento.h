#pragma once
// The made-up files of a software update, written into a program folder: the level-12 loader
// "CARICATORE\JRM93_12.S19" scrambled with the test scheme, the loaders of levels 14, 15 and
// 16 (hexadecimal lines), the level-16 loader once more under the name line of the edition's
// model ("KER-V930016" on model 93), which the programming screen's loader update takes (the
// update takes only the "JRM93_*" files), the standard software "SOFTWARE\STD.S19" and, in the
// products file, the section of the simulator's full hardware code naming it (the file's other
// sections, a delivery's short ones, kept). Each loader's first 11 bytes are its identifier,
// which the simulated ECU reports after a reset; the standard software is a
// whole-flash image (blank over the parameter area, the level-16 loader at 0xE4000, since the
// simulator's whole-flash erase takes the loader area with it, then its own bytes).
// Used by the screen's tests and by the tool that installs them for a run against ecusim.
#include <QByteArray>
#include <QString>

namespace provaaggiornamento {

// The standard software's identifier suits the hardware code (its characters 9 and 10 are the
// code's 6 and 7), so the programming screen may send it again after the update.
constexpr auto SoftwareStandard = "V93AA026001";
constexpr auto CodiceHardware = "QN2310020000AB";
constexpr auto Prodotti = "STD.S19";
// The loader the loader update offers.
constexpr auto CaricatoreAggiornamento = "CARICATORE/KERV93_16.S19";

// A loader image: its identifier, then 200 counting bytes.
QByteArray Caricatore(const char *identificativo);

// Writes the files under the folder; righeStandard replaces the standard software's lines
// when not empty. False when a file could not be written.
bool InstalloFile(const QString &cartella, const QString &fileProdotti, const QByteArray &righeStandard = {});

// The test scheme as the settings file's [CARICATORE12] lines.
QByteArray SezioneSchema();

} // namespace provaaggiornamento
