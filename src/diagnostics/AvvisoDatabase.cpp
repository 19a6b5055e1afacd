#include "diagnostics/AvvisoDatabase.h"

#include "diagnostics/Stato.h"
#include "link/ListeSeguite.h"
#include "shell/File.h"
#include "shell/Testi.h"

namespace diagnostics {

QString TestoDatabaseNonLetto(const QString &sezione, const QString &chiave, const QString &estensione)
{
    const StatoDiagnostica &s = stato();
    return shell::CompongoTesto(sezione, chiave, {shell::PercorsoMostrato(s.FileDatabaseNonLetto), s.MotivoDatabaseNonLetto}, estensione);
}

void AvvisoDatabase::Segnalo()
{
    if (segnalato_ || stato().FileDatabaseNonLetto.isEmpty())
        return;
    segnalato_ = true;
    kline::AvvisoInterruzione(TestoDatabaseNonLetto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("DIAGNOSTICA_NON_LETTA")));
}

} // namespace diagnostics
