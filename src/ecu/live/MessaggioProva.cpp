#include "ecu/live/MessaggioProva.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/TestiLive.h"

#include <cmath>

namespace ecu {

namespace {

constexpr int PrimaPosizioneDati = 3;

bool ConNome(const CanaleProva &k)
{
    return !k.Nome.trimmed().isEmpty();
}

// Two's complement of a value of numByte bytes (1 to 4).
double ConSegnoPerLarghezza(double v, int numByte)
{
    const double modulo = std::ldexp(1.0, 8 * numByte);
    return v >= modulo / 2 ? v - modulo : v;
}

} // namespace

int CodiceDimensione(int numByte)
{
    switch (numByte) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 0;
    }
}

std::uint16_t ParolaRichiestaProva(std::int32_t indirizzo, int numByte)
{
    return std::uint16_t((std::uint32_t(indirizzo) & 0x3FFFu) | std::uint32_t(CodiceDimensione(numByte)) << 14);
}

QByteArray CompongoRichiestaProva()
{
    QByteArray richiesta;
    richiesta += char(0x21);
    richiesta += char(LidMessaggioProva);
    for (const CanaleProva &k : statoLive().CanaliProva) {
        if (!ConNome(k))
            break;
        const std::uint16_t parola = ParolaRichiestaProva(k.Indirizzo, k.Byte);
        richiesta += char(parola & 0xFF);
        richiesta += char(parola >> 8);
    }
    return richiesta;
}

void DecodificoMessaggioProva(const Risposta &risposta)
{
    const auto &canali = statoLive().CanaliProva;
    auto &dato = stato().DatiTempoReale[0].Dato;
    int t = PrimaPosizioneDati;
    int m = 0;
    for (; m < NumeroSlotLive; ++m) {
        const CanaleProva &k = canali[std::size_t(m)];
        if (!ConNome(k) || k.Byte < 1 || k.Byte > 4 || t + k.Byte - 1 > risposta.Lunghezza())
            break;
        double v = risposta.SenzaSegno(t, k.Byte);
        if (k.Complemento == 1)
            v = ConSegnoPerLarghezza(v, k.Byte);
        v = v * k.Amplificazione + k.Offset;
        dato[std::size_t(m)] = TestoASinistra(FormattoNumero(v, k.Formato));
        t += k.Byte;
    }
    // The channels from here on have no value in this answer.
    for (; m < NumeroSlotLive; ++m) {
        if (ConNome(canali[std::size_t(m)]))
            dato[std::size_t(m)] = TestoMancante();
    }
}

} // namespace ecu
