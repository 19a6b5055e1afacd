#include "ecu/live/MessaggioProva.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/TestiLive.h"
#include "kline/Servizi.h"
#include "shell/Conversioni.h"

namespace ecu {

namespace {

constexpr int PrimaPosizioneDati = 3;

bool ConNome(const CanaleProva &k)
{
    return !k.Nome.trimmed().isEmpty();
}

// Complemento 1: the raw value signed as a 16-bit word for 1 or 2 bytes and as a 32-bit one
// for 3 or 4, so that definition files and recordings read the same everywhere: a 1-byte
// 0xC8 is 200, a 3-byte value is never negative.
double ConSegno(double v, int numByte)
{
    return numByte <= 2 ? shell::ConvertoConSegno16(v) : shell::ConvertoConSegno32(v);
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
    QByteArray richiesta = kline::RichiestaLettura(LidMessaggioProva);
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
            v = ConSegno(v, k.Byte);
        v = v * k.Amplificazione + k.Offset;
        dato[std::size_t(m)] = ValoreASinistra(FormattoNumero(v, k.Formato));
        t += k.Byte;
    }
    // The channels from here on have no value in this answer.
    for (; m < NumeroSlotLive; ++m) {
        if (ConNome(canali[std::size_t(m)]))
            dato[std::size_t(m)] = TestoMancante();
    }
}

} // namespace ecu
