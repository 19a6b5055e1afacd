/*
 * Models a flash in which a byte takes a new value only after an erase. Servo() hands the download
 * requests to Apertura(), Dati() and Chiusura(), which share the open range in area. Dati() turns
 * either format into address and value pairs, and Programmo() checks them all before it writes
 * one. The values live in memoria_, while cancellato_ and scritto_ hold each byte's state by its
 * offset from Inizio, so the three must change together. A download therefore runs as Cancello(),
 * 0x34, any number of 0x36, then 0x37.
 */
#include "Flash.h"

#include "EcuSimulata.h"

namespace ecusim {

namespace {

// Address bytes of an S-record type digit; 0 for an unknown type.
int LarghezzaIndirizzo(char tipo)
{
    switch (tipo) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
    }
}

constexpr std::uint8_t FuoriArea = 0x31;
constexpr std::uint8_t ProgrammazioneFallita = 0x72;
constexpr std::uint8_t SequenzaErrata = 0x24;

} // namespace

void FlashEcu::Cancello(std::uint32_t da, std::uint32_t a)
{
    da = std::max(da, Inizio);
    a = std::min(a, Fine);
    // A range wholly outside the flash ends up reversed by the clamping: 0xFC000 to 0xFD000 gets
    // the end 0xFBFF0.
    if (da > a)
        return;
    memoria_.Cancello(da, a);
    std::fill(cancellato_.begin() + (da - Inizio), cancellato_.begin() + (a - Inizio + 1), true);
    std::fill(scritto_.begin() + (da - Inizio), scritto_.begin() + (a - Inizio + 1), false);
}

// Goes by the values, not by cancellato_: a byte that holds 0xFF without an erase counts as blank
// here, yet cannot be programmed.
bool FlashEcu::Vuota(std::uint32_t da, std::uint32_t a) const
{
    for (std::uint32_t i = da; i <= a; ++i)
        if (memoria_.Leggo(i) != 0xFF)
            return false;
    return true;
}

std::optional<QByteArray> FlashEcu::CaricatoreProgrammato() const
{
    // Asks scritto_ rather than the contents, so the image the memory started with does not count
    // as a loader.
    for (int i = 0; i < LunghezzaIdentificativo; ++i)
        if (!scritto_[IndirizzoCaricatore + std::uint32_t(i) - Inizio])
            return std::nullopt;
    return Leggo(IndirizzoCaricatore, LunghezzaIdentificativo);
}

bool FlashEcu::Cancellato(std::uint32_t indirizzo) const
{
    // The bounds come first because they guard the index; an address outside counts as not erased.
    return indirizzo >= Inizio && indirizzo <= Fine && cancellato_[indirizzo - Inizio];
}

QByteArray FlashEcu::Leggo(std::uint32_t da, int n) const
{
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char(memoria_.Leggo(da + std::uint32_t(i))));
    return b;
}

std::optional<QByteArray> FlashEcu::Servo(const QByteArray &r)
{
    switch (std::uint8_t(r[0])) {
    case 0x34: return Apertura(r);
    case 0x36: return Dati(r);
    case 0x37: return Chiusura();
    default: return std::nullopt;
    }
}

std::optional<QByteArray> FlashEcu::Apertura(const QByteArray &r)
{
    if (r.size() != 8)
        return Negativa(0x34, 0x13);
    const std::uint32_t inizio = Indirizzo3(r, 1), fine = Indirizzo3(r, 5);
    const auto formato = std::uint8_t(r[4]);
    if (formato != 0x00 && formato != 0x05)
        return Negativa(0x34, 0x12);
    // Together the three tests keep both ends within the flash, which Programmo() relies on for
    // its indexes. A refused request leaves an earlier range open.
    if (inizio < Inizio || fine > Fine || inizio > fine)
        return Negativa(0x34, FuoriArea);
    area = Area{inizio, fine, formato, inizio};
    Aperture << r;
    return QByteArray("\x74\xFF", 2);
}

std::optional<QByteArray> FlashEcu::Dati(const QByteArray &r)
{
    Trasferiti << r;
    if (!area)
        return Negativa(0x36, SequenzaErrata);
    const QByteArray dati = r.mid(1);
    std::vector<std::pair<std::uint32_t, std::uint8_t>> byte;
    if (area->formato == 0x05) {
        for (int i = 0; i < dati.size(); ++i)
            byte.emplace_back(area->prossimo + std::uint32_t(i), std::uint8_t(dati[i]));
    } else {
        // "S" and the type digit, count, address, data, checksum.
        const int larghezza = dati.size() >= 3 && dati[0] == 'S' ? LarghezzaIndirizzo(dati[1]) : 0;
        const int conteggio = larghezza ? std::uint8_t(dati[2]) : 0;
        // The count covers address, data and checksum, but not the two type characters or itself:
        // an S1 record with 2 data bytes has count 5 and 8 bytes in all.
        if (larghezza == 0 || conteggio != dati.size() - 3 || conteggio < larghezza + 1)
            return Negativa(0x36, ProgrammazioneFallita);
        unsigned somma = 0;
        for (int i = 2; i < dati.size() - 1; ++i)
            somma += std::uint8_t(dati[i]);
        // The checksum is the complement of the sum's low byte, from the count on: 05 00 54 12 34
        // adds up to 0x9F, so 0x60 must follow.
        if (std::uint8_t(0xFF - (somma & 0xFF)) != std::uint8_t(dati[dati.size() - 1]))
            return Negativa(0x36, ProgrammazioneFallita);
        // Other types leave the list empty, which Programmo() accepts, so they are answered 0x76.
        if (dati[1] == '1' || dati[1] == '2' || dati[1] == '3') {
            std::uint32_t indirizzo = 0;
            for (int i = 0; i < larghezza; ++i)
                indirizzo = indirizzo << 8 | std::uint8_t(dati[3 + i]);
            // A 16-bit address lies in the 64 KiB page the range opens in.
            if (dati[1] == '1')
                indirizzo |= area->inizio & 0xFF0000;
            for (int i = 3 + larghezza; i < dati.size() - 1; ++i)
                byte.emplace_back(indirizzo++, std::uint8_t(dati[i]));
        }
    }
    if (const std::uint8_t rifiuto = Programmo(byte))
        return Negativa(0x36, rifiuto);
    // Moved on only after success, so a refused block can be sent again for the same addresses.
    if (area->formato == 0x05)
        area->prossimo += std::uint32_t(dati.size());
    return QByteArray(1, char(0x76));
}

std::optional<QByteArray> FlashEcu::Chiusura()
{
    if (!area)
        return Negativa(0x37, SequenzaErrata);
    area.reset();
    return QByteArray(1, char(0x77));
}

// Needs an open range. Two passes, so that a refusal halfway through the list leaves nothing
// written.
std::uint8_t FlashEcu::Programmo(const std::vector<std::pair<std::uint32_t, std::uint8_t>> &byte)
{
    for (const auto &[indirizzo, valore] : byte) {
        if (indirizzo < area->inizio || indirizzo > area->fine)
            return FuoriArea;
        if (valore != 0xFF && !Cancellato(indirizzo))
            return ProgrammazioneFallita;
    }
    for (const auto &[indirizzo, valore] : byte) {
        // 0xFF leaves the byte as the erase left it: not programmed.
        if (valore == 0xFF)
            continue;
        scritto_[indirizzo - Inizio] = true;
        memoria_.Scrivo(indirizzo, valore);
        // A second value for the same byte is now refused until Cancello() covers it again.
        cancellato_[indirizzo - Inizio] = false;
    }
    return 0;
}

void InstalloFlash(EcuSimulata &ecu, std::shared_ptr<FlashEcu> flash)
{
    // The handler holds the shared pointer, so the flash lives as long as its entries in the
    // service table.
    const auto servizio = [flash](EcuSimulata &, const QByteArray &r) { return flash->Servo(r); };
    for (std::uint8_t s : {0x34, 0x36, 0x37})
        ecu.aggiungoServizio(s, servizio);
}

} // namespace ecusim
