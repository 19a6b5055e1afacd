#include "ecu/live/DatiTaratura.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/NumberFormat.h"

namespace ecu {

namespace {

// The quantities in the order an item is matched against them, with the catalogue channel
// that gives the width (and the format of the engine speed) and the status word they fill.
struct VoceTaratura
{
    int grandezza;
    int canale;         // -1: one byte, no channel
    int larghezza;      // when the catalogue gives none
    int stato;          // status word, -1 for a value
};

constexpr VoceTaratura Voci[] = {
    {Grandezza::MAP, Canale::MAP, 2, -1},
    {Grandezza::PressBenzina, Canale::PRESSBENZINA, 2, -1},
    {Grandezza::Giri, Canale::GIRI, 2, -1},
    {Grandezza::StatoAlimentazione, Canale::STATOALIM, 1, 0},
    {Grandezza::StatoCommutazione, Canale::STATOCOM, 1, 1},
    {Grandezza::TerzoStato, -1, 1, 2},
};

constexpr int NumeroVoci = 6;

int Larghezza(const VoceTaratura &v)
{
    if (v.canale < 0)
        return v.larghezza;
    const int n = statoLive().CatalogoCanali[std::size_t(v.canale)].NumByte;
    return n > 0 ? n : v.larghezza;
}

QString Formato(const VoceTaratura &v)
{
    if (v.grandezza != Grandezza::Giri)
        return QStringLiteral("#0");
    const QString &f = statoLive().CatalogoCanali[std::size_t(Canale::GIRI)].Formato;
    return f.isEmpty() ? QStringLiteral("#0") : f;
}

} // namespace

SlotLive SlotTaratura()
{
    SlotLive slot{};
    for (int m = 0; m < NumeroVoci; ++m)
        slot[std::size_t(Voci[m].grandezza)] = std::uint8_t(m);
    return slot;
}

void DecodificoDatiTaratura(const Risposta &risposta, const SlotLive &slot, CampioneLive &campione)
{
    int posizione = 3;
    for (int m = 0; m < NumeroVoci; ++m) {
        const VoceTaratura *voce = nullptr;
        for (const VoceTaratura &v : Voci) {
            if (slot[std::size_t(v.grandezza)] == m) {
                voce = &v;
                break;
            }
        }
        if (!voce)
            continue;   // an item no quantity claims is not read
        const int n = Larghezza(*voce);
        const bool presente = posizione + n - 1 <= risposta.Lunghezza();
        if (voce->stato >= 0) {
            if (presente)
                campione.Stato[std::size_t(voce->stato)] = std::int16_t(risposta.SenzaSegno(posizione, n));
        } else {
            QString &testo = campione.Dato[std::size_t(m)];
            testo = presente ? TestoADestra(platform::formatNumber(risposta.SenzaSegno(posizione, n), Formato(*voce)))
                             : QStringLiteral("--------");
        }
        posizione += n;
    }
}

} // namespace ecu
