/*
 * Works out what a value does to the tank set, without touching the boxes. The set travels as one
 * flat array: the voltages of the points below PrimoLivello, the percents of the levels, then the
 * elements of ParametriSerbatoio. Taking a copy, putting it back and merging after a re-read share
 * that indexing. The other unit of each point is not in the array, so both functions that write
 * fields end by computing it again.
 */
#include "screens/changeover/LivelliSerbatoio.h"

#include "platform/forms/NumberFormat.h"
#include "screens/FiltroCaselle.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

namespace screens {

namespace {

using ecu::PrimoLivello;
using ecu::UnitaLivelli;

constexpr int Punti = ecu::NumeroPuntiSerbatoio;

// The stored field of a point, or of element e of ParametriSerbatoio at index Punti + e.
ecu::ParametroCentralina &Campo(ecu::Parametri &p, int indice)
{
    if (indice >= Punti)
        return p.ParametriSerbatoio[std::size_t(indice - Punti)];
    auto &punto = p.PuntiSerbatoio[std::size_t(indice)];
    return indice < PrimoLivello ? punto.Millivolt : punto.Percentuale;
}

const ecu::ParametroCentralina &Campo(const ecu::Parametri &p, int indice)
{
    // The cast only reuses the index rules above: the result is const again, so nothing is written
    // through it.
    return Campo(const_cast<ecu::Parametri &>(p), indice);
}

} // namespace

QString TestoLivello(double valore, int lunghezza)
{
    return AllineatoA(platform::formatNumber(valore, u"#0"), lunghezza);
}

double ValoreMostrato(const ecu::Parametri &p, int punto, UnitaLivelli unita)
{
    const auto &pt = p.PuntiSerbatoio.at(std::size_t(punto));
    if (punto < PrimoLivello || unita == UnitaLivelli::Millivolt)
        return pt.Millivolt.Valore;
    return pt.Percentuale.Valore;
}

bool LivelloCambiato(const QString &testoPrecedente, double valoreConfrontato)
{
    if (!TestoNumerico(testoPrecedente))
        return true;
    // The comparison is exact: a box that held "12" against a value of 12.4 counts as changed.
    return shell::ConvertoTestoInNumero(testoPrecedente) != valoreConfrontato;
}

CampiSerbatoio CampiCorrenti(const ecu::Parametri &p)
{
    CampiSerbatoio campi{};
    for (int i = 0; i < int(campi.size()); ++i)
        campi[std::size_t(i)] = Campo(p, i).Valore;
    return campi;
}

void MettoCampi(ecu::Parametri &p, const CampiSerbatoio &campi)
{
    for (int i = 0; i < int(campi.size()); ++i)
        Campo(p, i).Valore = campi[std::size_t(i)];
    // The plant type is read from the fields just put back, so the loop has to run first.
    ecu::ImpostoPercSerbatoio(p, p.ParametriSerbatoio[ecu::ElementoSerbatoio::CopiaTipoImpianto].Valore,
                              shell::stato().ModoOffline, ecu::EdizioneTKRSerbatoio());
    ecu::RicalcoloMillivoltLivelli(p);
}

bool UniscoRilettura(ecu::Parametri &p, const ecu::Parametri &prima, const CampiSerbatoio &confermati)
{
    bool daScrivere = false;
    for (int i = 0; i < int(confermati.size()); ++i) {
        const double mio = Campo(prima, i).Valore;
        if (mio != confermati[std::size_t(i)]) {
            Campo(p, i).Valore = mio;
            // ValoreSalvato still holds what the read brought, so this must precede the loops that
            // restore the saved copies. With 40 confirmed and 55 typed, a read of 40 asks for a
            // write, while a read of 55 does not.
            daScrivere |= mio != Campo(p, i).ValoreSalvato;
        }
    }
    for (int i = 0; i < Punti; ++i) {
        auto &pt = p.PuntiSerbatoio[std::size_t(i)];
        const auto &vecchio = prima.PuntiSerbatoio[std::size_t(i)];
        pt.Percentuale.ValoreSalvato = vecchio.Percentuale.ValoreSalvato;
        pt.Millivolt.ValoreSalvato = vecchio.Millivolt.ValoreSalvato;
    }
    for (std::size_t e = 0; e < p.ParametriSerbatoio.size(); ++e)
        p.ParametriSerbatoio[e].ValoreSalvato = prima.ParametriSerbatoio[e].ValoreSalvato;
    ecu::ImpostoPercSerbatoio(p, p.ParametriSerbatoio[ecu::ElementoSerbatoio::CopiaTipoImpianto].Valore,
                              shell::stato().ModoOffline, ecu::EdizioneTKRSerbatoio());
    ecu::RicalcoloMillivoltLivelli(p);
    return daScrivere;
}

} // namespace screens
