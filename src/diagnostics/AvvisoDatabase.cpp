#include "diagnostics/AvvisoDatabase.h"

#include "diagnostics/Stato.h"
#include "link/ListeSeguite.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <utility>

namespace diagnostics {

QString TestoDatabaseNonLetto(const QString &testo)
{
    const StatoDiagnostica &s = stato();
    return testo.arg(shell::PercorsoMostrato(s.FileDatabaseNonLetto), s.MotivoDatabaseNonLetto);
}

void AvvisoDatabase::Segnalo()
{
    if (segnalato_ || stato().FileDatabaseNonLetto.isEmpty())
        return;
    segnalato_ = true;
    kline::AvvisoInterruzione(TestoDatabaseNonLetto(shell::TestoSegnalazioni("DIAGNOSTICA_NON_LETTA")));
}

void SegnaloDatabaseRiparato()
{
    const std::optional<RiparazioneDatabase> riparato = std::exchange(stato().DatabaseRiparato, std::nullopt);
    if (!riparato)
        return;
    kline::AvvisoInterruzione(shell::TestoSegnalazioni("DIAGNOSTICA_RIPARATA")
                                  .arg(shell::PercorsoMostrato(riparato->file), shell::PercorsoMostrato(riparato->copia),
                                       QString::number(riparato->codiciLetti), QString::number(NumeroCodici)));
}

} // namespace diagnostics
