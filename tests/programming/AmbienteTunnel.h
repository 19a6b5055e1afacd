#pragma once
// Surroundings of the guided installation's start calibration: the start files of one ECU
// section under START_MAPS for every fuel (parameter image and map image), the software
// files they go with, the products files naming them, and the screen on the simulated ECU.
#include "Ambiente.h"
#include "Supporto.h"

#include "EcuSimulata.h"
#include "ImpiantoSimulato.h"
#include "screens/programming/InizioTunnel.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace provatunnel {

// The products section of the simulator's ECU (the first 8 characters of its hardware code)
// and the software variant that suits it (characters 6 and 7 of the code: "00").
constexpr auto Sezione = "QN231002";

// The identifiers of a family ("V93AA", "V93MA", "TKRAA"): the standard software (version
// 24) and the other version offered (25).
QString Standard(const QString &famiglia);
QString Versione25(const QString &famiglia);

// The start parameter image: the code at 0xE0000, the identifier at 0xE0004, then data up to
// the end of the parameter area, 0xE1865.
QStringList ImmagineAvvio(const QString &identificativo, const QByteArray &codice = QByteArray("\x12\x34\x56\x78", 4));
// The 848 records of a start map image named after the identifier (records 24-29).
std::vector<std::int32_t> MappaAvvio(const QString &identificativo);
// The map image as its file: a comment line, then the records.
QByteArray TestoMappa(const std::vector<std::int32_t> &record);
// A software file: its name line, then hexadecimal lines that leave the parameter area blank
// (0xFF up to 0xE4000), program 64 bytes after it and fill the rest of the flash with 0xFF.
QStringList SoftwareAvvio(const QString &identificativo);

// Writes the fixture for the edition's model: the products file (and the LIQUID one) with
// STANDARD, VERSIONE_1 (the version 25), VERSIONE_2 (a file without a name line) and
// VERSIONE_3 (a name that is not a plain file name); the software files; the start files of
// STANDARD and VERSIONE_1 under LPG, CNG and LIQUID.
void ScrivoAvvio(const testsupport::TempFolder &cartella, const QString &famiglia);
// The start folder of a fuel and a key, relative to the program folder with "/".
QString Cartella(const char *carburante, const char *chiave = "STANDARD");

// The program's texts of a language in the program folder.
void CopioTesti(const testsupport::TempFolder &cartella, const char *lingua = "INGLESE");

// The simulated ECU on the fake line with the programming handlers, the block reads, the
// menu, the installation step and both guided screens registered. The simulator answers the
// breakpoints write of part B like the installation set.
class Banco
{
public:
    Banco(const QString &edizione, const ecusim::ProfiloEcu &profilo, const QString &famiglia,
          const char *lingua = "INGLESE");
    ~Banco();

    // The guided installation started from step 0: the screen in front.
    screens::InizioTunnel &Apro();
    // The fake clock on by ms in steps of 10 until fine holds, the screen's look at its run
    // ticking.
    bool Avanzo(int ms, const std::function<bool()> &fine = [] { return false; });
    int Richieste(const char *hex) const;
    // The requests served since the index whose payload begins with the bytes.
    int RichiesteDa(qsizetype da, const char *inizio) const;
    // INVIA, then the run until the next step is in front, or the screen is enabled with
    // nothing in flight after the run stopped.
    bool Invio(int ms = 300000);
    void Tasto(int codice, int maiuscole = 0);
    // The guided step after the start calibration is in front.
    bool PassoSuccessivo() const;

    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    provalink::Ponte ponte;
    QPointer<screens::InizioTunnel> t;
    int domande = 0;     // questions the message box was asked
    QStringList testi;   // their texts, in order
};

} // namespace provatunnel
