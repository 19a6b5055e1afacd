/*
 * Walks the throttle screen's answer slot by slot with the selection it is given, writing display
 * texts into the caller's sample and returning the raw throttle number. AperturaTPS turns such a
 * number into a percentage. The selection must list the channels in the order the answer sends
 * them, because a value's position is just the sum of the widths before it.
 */
#include "ecu/live/DatiTPS.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"

namespace ecu {

std::array<CanaleSelezionato, 30> SelezioneTPS()
{
    std::array<CanaleSelezionato, 30> selezione{};
    selezione[0] = {Canale::TPS, 0, 1};
    selezione[1] = {Canale::GIRI, 0, 1};
    return selezione;
}

LetturaTPS DecodificoDatiTPS(const Risposta &risposta, const std::array<CanaleSelezionato, 30> &selezione,
                             CampioneLive &campione)
{
    const auto &catalogo = statoLive().CatalogoCanali;
    LetturaTPS lettura;
    int posizione = 3;
    for (int k = 0; k < NumeroSlotLive; ++k) {
        const int c = selezione[std::size_t(k)].Canale;
        // A channel outside the catalogue, or without a width, ends the walk: nothing past it
        // can be placed.
        if (c < 0 || c >= NumeroCanaliCatalogo)
            break;
        const int n = catalogo[std::size_t(c)].NumByte;
        if (n < 1 || n > 4)
            break;
        // Positions count from 1: two bytes at position 3 need a length of at least 4.
        const bool presente = posizione + n - 1 <= risposta.Lunghezza();
        if (c == Canale::TPS || c == Canale::GIRI) {
            QString &testo = campione.Dato[std::size_t(k)];
            if (presente) {
                const std::uint32_t v = risposta.SenzaSegno(posizione, n);
                testo = TestoADestra(FormattoNumero(v, catalogo[std::size_t(c)].Formato));
                if (c == Canale::TPS)
                    lettura.conteggi = v;
            } else {
                testo = TestoMancante();
            }
            if (c == Canale::GIRI)
                lettura.slotGiri = k;
        }
        posizione += n;
    }
    return lettura;
}

QString AperturaTPS(std::uint32_t conteggi)
{
    // The calibration from parametri() is applied first, the percentage second.
    return FormattoNumero(shell::ConvertoTPSInPerc(ConvertoElettricoInTPS(double(conteggi))), QStringLiteral("#0"));
}

} // namespace ecu
