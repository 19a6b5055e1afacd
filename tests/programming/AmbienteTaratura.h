#pragma once
// Surroundings of the programming screen's tests: the link's test surroundings (program
// folder, edition, fake clock) with the program's English texts, a calibration archive (user
// archive, the edition's maps folder, a LIQUID branch), software files with their name lines
// and the products files that name them, and the identity of the connected ECU.
#include "Ambiente.h"
#include "Supporto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace provataratura {

// Cases of a parameterised test carry their name in nome: the test's name and what it prints.
struct NomeCaso
{
    template <class Caso>
    std::string operator()(const testing::TestParamInfo<Caso> &i) const
    {
        return i.param.nome;
    }
};

// The identity of the ECU the screen is loaded with (the simulator's main profile).
constexpr auto CodiceEcu = "QN2310020000AB";
constexpr auto MatricolaEcu = "SN000000042";
constexpr auto Codice77Ecu = "C077";

// The leaf folders of the archive.
constexpr auto CartellaUtente = "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1";
constexpr auto CartellaEdizione = "DVN_MAPS\\LPG\\FIAT\\PANDA\\ECU2";
constexpr auto CartellaLiquid = "USER_MAPS\\LIQUID\\FIAT\\DOBLO\\ECU3";

// A parameter image of the whole parameter area (0xE0000 to 0xE1865, 42-word records) whose
// 0xE0000 record holds the 4 code bytes, the identifier's characters and a zero byte; then the
// end record.
QStringList ImmagineParametri(const QByteArray &identificativo,
                              const QByteArray &codice = QByteArray("\x12\x34\x00\x00", 4));

// A software file: its name line and one record.
QStringList FileSoftware(const QString &identificativo);

// A map file of 848 records after a comment line: its name (the software it is made for) in
// records 24..29, its type flag, the checksum in record 1 (record 2 chosen so that the sum
// gives the checksum asked, when one is asked).
QStringList FileMappa(const QByteArray &nome, int tipo = 0, std::optional<int> checksum = std::nullopt);

// A software or loader file of hexadecimal lines after its name line: blank lines first (over
// what goes before it in the flash), then the bytes.
QStringList FileEsadecimale(const QString &identificativo, const QByteArray &dati, int righeVuote = 0);

// Writes the lines with CR LF at a path of the program folder written with "\".
void Scrivo(const testsupport::TempFolder &cartella, const QString &percorso, const QStringList &righe);

// The archive, the software files and the products files:
// - user set SET1 (.F93 identifier V93AA005001 with its .A93 twin), SET2 (.F93, no twin), and
//   the map ALONE.A93; edition set PANDA1 (.F93 + .A93); LIQUID set LIQ1 (.F93 + .A93);
// - SOFTWARE\: SW005, SW006, SW007 (family V93AA, variant 001, which suits the ECU's hardware
//   code), SW004 (lower), SWALT (family V93AB), SWVAR (variant 002), SWHW (V93AA006A01, a
//   variant the hardware code does not take); SOFTWARE\LIQUID\: LQ006;
// - PRODOTTI_93.INI and PRODOTTI_93M.INI, section of the ECU: STANDARD=SW006, VERSIONE_1=SW005,
//   VERSIONE_2=SW004; the LIQUID products files: STANDARD=LQ006.
void ScrivoArchivio(const testsupport::TempFolder &cartella);

// The program's English language file in the program folder.
void CopioTesti(const testsupport::TempFolder &cartella);
// The language file of the program folder as INGLESE.L93 without one key of a section, under
// the name PROVA.L93, chosen by [IMPOSTAZIONI] "LINGUA" of the settings file (the other
// settings kept) and taken as the language.
void ScelgoTestiSenza(const testsupport::TempFolder &cartella, const char *sezione, const char *chiave);
// The language chosen an untranslated copy of INGLESE.L93 ("PROVA.L93"): every key there,
// every value empty.
void ScelgoTestiVuoti(const testsupport::TempFolder &cartella);

// The ECU identified as the simulator's main profile, with the loader level.
void IdentificoEcu(int livelloCaricatore = 14);

} // namespace provataratura
