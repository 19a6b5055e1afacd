#pragma once
// The simulated ECU's flash, 0xE0000..0xFBFF0, over the same bytes as MemoriaEcu's parameter
// area (what is programmed at 0xE0000 is what the block reads then read back, each word as
// the value the image carries high byte first), with each byte's erased state. It serves the
// download services:
// - 0x34 start fmt end (3-byte addresses, most significant first; fmt 0x00 S-record lines,
//   0x05 raw bytes) opens a range, closing one left open, and answers 0x74 0xFF;
// - 0x36 + data: with fmt 0x00 the data are one S-record (its type as two characters, then
//   count, address, data and checksum as bytes), decoded and checked, and S1/S2/S3 data are
//   programmed at their address, an S1 record's 16 bits within the 64 KiB page the range
//   starts in (0x0054 in a range from 0xE0000 is 0xE0054; S0, S5, S7, S8, S9 program nothing);
//   with fmt 0x05 the bytes are programmed one after another from the range's start. Answers
//   0x76; 0x7F 0x36 0x31 for a byte outside the range, 0x7F 0x36 0x72 for a bad record or a
//   byte that is not erased, 0x7F 0x36 0x24 with no range open; nothing is programmed by a
//   refused request;
// - 0x37 closes the range and answers 0x77 (0x7F 0x37 0x24 with none open).
// Programming 0xFF leaves a byte as it is (a flash cell only loses bits), so a software image
// that leaves the parameter area blank may follow the parameters over the whole flash.
// A fresh flash holds the memory's image, programmed: a download needs an erase first.
#include "Memoria.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ecusim {

// The 3-byte address at b[da], most significant byte first, as the download and erase
// requests carry it.
inline std::uint32_t Indirizzo3(const QByteArray &b, int da)
{
    return std::uint32_t(std::uint8_t(b[da])) << 16 | std::uint32_t(std::uint8_t(b[da + 1])) << 8 | std::uint8_t(b[da + 2]);
}

class FlashEcu
{
public:
    static constexpr std::uint32_t Inizio = 0xE0000;
    static constexpr std::uint32_t Fine = 0xFBFF0;   // last byte

    explicit FlashEcu(MemoriaEcu &memoria) : memoria_(memoria), cancellato_(Fine - Inizio + 1, false), scritto_(Fine - Inizio + 1, false) {}

    // Every byte from da to a (inclusive, within the flash) erased: 0xFF.
    void Cancello(std::uint32_t da, std::uint32_t a);
    bool Cancellato(std::uint32_t indirizzo) const;
    // n bytes from an address.
    QByteArray Leggo(std::uint32_t da, int n) const;
    // Every byte from da to a reads 0xFF.
    bool Vuota(std::uint32_t da, std::uint32_t a) const;

    // The loader identifier the identification reports after a reset (a convention of the
    // test loaders): the 11 bytes at 0xE4000, once a download programmed all of them since
    // their last erase (with a value other than 0xFF, which leaves a byte blank: a software
    // that fills the flash with 0xFF around its code programs no loader); nothing otherwise,
    // and the profile's own identifier stays. (The software identifier is always the one at
    // 0xE0004: MemoriaEcu::Software.)
    static constexpr std::uint32_t IndirizzoCaricatore = 0xE4000;
    static constexpr int LunghezzaIdentificativo = 11;
    std::optional<QByteArray> CaricatoreProgrammato() const;

    std::optional<QByteArray> Servo(const QByteArray &richiesta);

    struct Area
    {
        std::uint32_t inizio = 0;
        std::uint32_t fine = 0;
        std::uint8_t formato = 0;
        std::uint32_t prossimo = 0;   // next byte of a fmt 0x05 stream
    };
    std::optional<Area> area;         // the range open, if any
    QList<QByteArray> Aperture;       // every 0x34 payload accepted
    QList<QByteArray> Trasferiti;     // every 0x36 payload received

private:
    std::optional<QByteArray> Apertura(const QByteArray &r);
    std::optional<QByteArray> Dati(const QByteArray &r);
    std::optional<QByteArray> Chiusura();
    // Programs the bytes at their addresses when every one may be: 0 or the refusal code.
    std::uint8_t Programmo(const std::vector<std::pair<std::uint32_t, std::uint8_t>> &byte);

    MemoriaEcu &memoria_;
    std::vector<bool> cancellato_;
    std::vector<bool> scritto_;     // programmed by a download since the byte's last erase
};

class EcuSimulata;
// Registers 0x34, 0x36 and 0x37 of the flash with the ECU's services (Flash.cpp).
void InstalloFlash(EcuSimulata &ecu, std::shared_ptr<FlashEcu> flash);

} // namespace ecusim
