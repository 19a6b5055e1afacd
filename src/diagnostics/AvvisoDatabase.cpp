#include "diagnostics/AvvisoDatabase.h"

#include "diagnostics/Stato.h"
#include "link/ListeSeguite.h"
#include "shell/File.h"
#include "shell/Testi.h"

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

} // namespace diagnostics
