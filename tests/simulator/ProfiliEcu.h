#pragma once
// ECU profiles the simulator can play: what its identification answer holds and the status
// byte of its keep-alive answers. Each profile makes one behaviour of the tool observable.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace ecusim {

struct ProfiloEcu
{
    QString nome;
    QByteArray codiceHardware = "QN2310020000AB";   // 14
    QByteArray versioneCaricatore = "CARV93A0014";   // 11: 7 prefix + 4-digit loader number
    QByteArray identitaTester = "TESTER0001";        // 10
    std::uint16_t numero38 = 1234;                   // 0xFFFF: blank
    QByteArray dataPrima = QByteArray("\x07\xE9\x03\x0F", 4);    // 2025-03-15
    std::uint16_t numero46 = 46;
    std::uint16_t numero48 = 4321;
    // 11: family, version 6-8, variant. The identifier the memory image holds at 0xE0004 (and
    // as its map name) when the ECU is made or plays the profile; the identification reports
    // the one the image holds then (EcuSimulata::software). Its variant suits the hardware
    // code as a software file must to be sent to this ECU: characters 9 and 10 are the
    // code's 6 and 7 ("00").
    QByteArray software = "V93AA024001";
    // The ECU code at 0xE0000 of that image: 8 hexadecimal digits, not ending "0000" (a set of
    // the maps folder; the tool clears the last two bytes of a set it reads).
    QByteArray codiceEcu = QByteArray("\x93\x10\x12\x34", 4);
    QByteArray matricola = "SN000000042";            // 11
    QByteArray dataUltima = QByteArray("\x07\xEA\x01\x02", 4);   // 2026-01-02
    QByteArray codice77 = "C077";                    // 4
    std::uint8_t byte87 = 0xC4;
    std::uint8_t byte88 = 0x10;
    int lunghezzaIdentificazione = 88;               // answer payload bytes
    std::uint8_t statoEcu = 0;                       // status byte of the keep-alive answer
    bool commutazioneEstesa = false;                 // long layout of the changeover set 0xC3
    std::uint8_t kb1 = 0xEF;
    std::uint8_t kb2 = 0x8F;
};

// The identification answer payload 0x5A 0x80 + fields of a profile.
QByteArray PayloadIdentificazione(const ProfiloEcu &profilo);

// The answers a rebuilt link asks for, at payload level: the initialisation 0x81, the session
// start and the baud switch, the identification; nothing for any other request.
std::optional<QByteArray> RispostaSessione(const ProfiloEcu &profilo, const QByteArray &richiesta);

// The shipped profiles: "principale" (model 93, loader 14, software 24, diagnostics 0xC4),
// "v93m", "tkr", "tkrh", "altro" (another model), "caricatore12", "caricatore13" and
// "caricatore15" (the loader numbers the loader box compares), "software5",
// "software8" and "software9" (the chart screen's sampling period),
// "caricatore9", "caricatore10" to "caricatore12" (the software update), "vergine" (blank ECU), "identffff" (numbers 38 and 48 blank),
// "cancellata" (its software erased, all 0xFF),
// "diag01_15", "diag01_16", "corta" (identification of 86 bytes), "estesa" (long
// changeover layout).
QStringList NomiProfili();
std::optional<ProfiloEcu> Profilo(const QString &nome);

} // namespace ecusim
