/*
 * Gives the ecu reader of installation sets its rule for fault codes, drawn from the fault-code
 * table and the connected ECU's identity.
 */
#include "screens/installation/Impianto.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "kline/StatoLink.h"

namespace screens {

bool CodiceLeggibileEcu(const QString &codice)
{
    const QByteArray nome = codice.toLatin1();
    const int k = diagnostics::IndiceCodice(std::string_view(nome.constData(), std::size_t(nome.size())));
    // The index can be negative, so that test must come before the table lookup.
    return k >= 0 && diagnostics::stato().TabellaDiagnosi.at(std::size_t(k)).Previsto
           && diagnostics::CodiceSupportato(k) && kline::stato().IdentificazioneECU.FlagIdentita;
}

bool PrendoDatiFileImpianto(const QString &fileParametri, const QString &fileMappe)
{
    return ecu::PrendoDatiFileImpianto(fileParametri, fileMappe, CodiceLeggibileEcu);
}

} // namespace screens
