#include "screens/actuators/TabellaAttuatori.h"

#include "ecu/changeover/SetTestAttuatori.h"
#include "kline/Servizi.h"

namespace screens {

int ConvertoCodiceAttuatore(int valore, int direzione)
{
    if (valore < 0 || valore >= NumeroAttuatori)
        return 0;
    if (direzione == 0)
        return VociTestAttua[std::size_t(valore)].codice;
    if (direzione == 1) {
        for (int i = 0; i < NumeroAttuatori; ++i)
            if (VociTestAttua[std::size_t(i)].codice == valore)
                return i;
    }
    return 0;
}

int StatoPerAvvio(int codice)
{
    return codice >= 16 && codice <= 23 ? 1 : 0;
}

QByteArray RichiestaAttuatore(int codice, std::uint8_t controllo)
{
    return kline::RichiestaControlloIngressiUscite(std::uint8_t(codice + 1), controllo);
}

RispostaAttuatore ValutoRispostaAttuatore(const QByteArray &payload, int codice, int codiceRichiesta)
{
    RispostaAttuatore r;
    if (payload.size() < 4) {
        r.esito = EsitoAttuatore::Corta;
        return r;
    }
    // The identifier byte is not compared with the actuator driven: the ECU's answer to the
    // request in flight is acted on by its control byte alone, whatever identifier it echoes.
    if (codice < 0 || codice >= NumeroAttuatori)
        return r;
    r.posizioneCommutatore = std::uint8_t(payload[3]) & 1;
    switch (std::uint8_t(payload[2])) {
    case Controllo::Avvio:
        r.esito = codiceRichiesta == CodiceAvvioTest ? EsitoAttuatore::AvvioConfermato : EsitoAttuatore::StatoRiportato;
        break;
    case Controllo::Rilascio:
        r.esito = codiceRichiesta == ecu::CodiceUscitaTest ? EsitoAttuatore::UscitaProsegue : EsitoAttuatore::TestFinito;
        break;
    default:
        r.esito = EsitoAttuatore::Ignorato;
    }
    return r;
}

} // namespace screens
