/*
 * Turns one RPM-signal answer into display texts of the live sample and hands the injector count
 * back to the caller. Each item is tested for presence by itself, so a short answer still fills
 * the texts it covers.
 */
#include "ecu/live/DatiGiri.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"

namespace ecu {

namespace {

constexpr int NessunImpulso = 0xFFFF;

QString FormatoGiri()
{
    // The catalogue entry has an empty format until InizializzoCanali has filled it, hence the
    // fallback.
    const QString &f = statoLive().CatalogoCanali[std::size_t(Canale::GIRI)].Formato;
    return f.isEmpty() ? QStringLiteral("#0") : f;
}

} // namespace

std::optional<int> DecodificoDatiGiri(const Risposta &risposta, CampioneLive &campione)
{
    // Positions count from 1, so the last byte of an item is posizione + numByte - 1: the eighth
    // time, at 22, needs a length of 23.
    auto presente = [&](int posizione, int numByte) { return posizione + numByte - 1 <= risposta.Lunghezza(); };
    auto mostro = [&](int testo, int posizione, int numByte, auto formatto) {
        campione.Dato[std::size_t(testo)] = presente(posizione, numByte)
                                                ? TestoADestra(formatto(risposta.SenzaSegno(posizione, numByte)))
                                                : QStringLiteral("--------");
    };
    mostro(TestoGiri, 3, 2, [](std::uint32_t v) { return platform::formatNumber(v, FormatoGiri()); });
    mostro(TestoImpulsi, 5, 2, [](std::uint32_t v) {
        return platform::formatNumber(v == NessunImpulso ? 0 : v, u"#0");
    });
    mostro(TestoIniettori, 7, 1, [](std::uint32_t v) { return platform::formatNumber(v, u"#0"); });
    for (int k = 0; k < NumeroIniettoriGiri; ++k)
        mostro(PrimoTestoTempi + k, 8 + 2 * k, 2,
               [](std::uint32_t v) { return platform::formatNumber(shell::ConvertoTickInMs(v), u"#0.00"); });
    if (!presente(7, 1))
        return std::nullopt;
    return int(risposta.Byte(7));
}

} // namespace ecu
