#include "ecu/StatoCentralina.h"

#include "ecu/Stato.h"
#include "ecu/Videata.h"

#include <algorithm>

namespace ecu {

void DecodificoStatoCentralina(const Risposta &risposta, ParoleStato &stato)
{
    risposta.RichiedoLunghezza(2 + NumeroByteStato);
    for (int i = 0; i < NumeroByteStato; ++i)
        stato[std::size_t(i)] = std::int16_t(risposta.Byte(3 + i));
}

void RegistroBraccioStato(RegistroBracci &registro)
{
    registro.Registro(LidStatoCentralina, [](const Risposta &risposta) {
        ServiziRichieste &r = richieste();
        r.FermoTimeOut();
        r.MostroCollegato();
        ParoleStato &parole = stato().DatiTempoReale[0].Stato;
        DecodificoStatoCentralina(risposta, parole);
        videataInFronte().StatoCentralina(parole);
        r.ImpostoPossoInviare(true);
        return Esito::Gestita;
    });
}

bool AcquisizioneSerbatoioAbilitata(const ParoleStato &stato, bool modello93)
{
    return !modello93 || (stato[1] & 1) != 0;
}

std::array<std::optional<bool>, 8> ColoriCilindri(const ParoleStato &stato, int numeroIniettori)
{
    std::array<std::optional<bool>, 8> colori{};
    const int n = std::clamp(numeroIniettori, 0, 8);
    for (int i = 0; i < n; ++i)
        colori[std::size_t(i)] = (stato[5] >> i & 1) != 0;
    return colori;
}

bool SalvataggioConsentito(const ParoleStato &stato, bool modello93)
{
    return !modello93 || stato[0] <= 1;
}

} // namespace ecu
