#pragma once
// The demonstration delivery: a delivery folder, as the data update takes it (Utilities, F4,
// then Shift+F1), that lets the guided installation run on the simulated ECU of the main
// profile.
// It holds
//   - the products file of the edition's model with the section of the simulator's hardware
//     code, naming the standard software (and, in the KPW edition, the LIQUID products file);
//   - that software under SOFTWARE\ (and SOFTWARE\LIQUID\): its name line, then hexadecimal
//     lines that leave the parameter area blank and program a few bytes after it;
//   - the start calibration of every fuel of the edition under
//     START_MAPS\<fuel>\<section>\STANDARD\: START.<image> (the parameter S-records) and
//     START.<maps> (the map image), both made from the simulator's own factory image, so every
//     set a guided step reads holds plausible values, with the start code and the standard
//     software's identifier in the image and its name in the maps.
// Used by the guided installation's end-to-end test and by the tool that writes the folder for
// a run against ecusim.
#include <QString>

namespace consegna {

// The products section of the simulator's ECU (the first 8 characters of its hardware code),
// the standard software that suits it (characters 9 and 10 of the name are the code's 6 and 7)
// and its file name.
constexpr auto Sezione = "QN231002";
constexpr auto Software = "V93AA024001";
constexpr auto FileSoftware = "DEMO24.S19";

// Writes the delivery of the present edition (shell::edizione()) under the folder, which is
// made when missing. Only the model 93 (the simulator's main profile) has one: for another
// model, or when a file cannot be written, false with the reason in errore.
bool CreoConsegna(const QString &cartella, QString *errore = nullptr);

} // namespace consegna
