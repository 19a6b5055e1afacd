/*
 * Turns what a build of the fault-code table left in the shared diagnostics state into notices. An
 * unreadable file stays recorded in that state, so each AvvisoDatabase object keeps its own flag
 * to tell it once. A repair is instead taken out of the state as it is told.
 */
#include "diagnostics/AvvisoDatabase.h"

#include "diagnostics/Stato.h"
#include "kline/ListeSeguite.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <utility>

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
    // Set only when a notice goes out, so a quiet first call does not use it up.
    segnalato_ = true;
    kline::AvvisoInterruzione(TestoDatabaseNonLetto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("DIAGNOSTICA_NON_LETTA")));
}

void SegnaloDatabaseRiparato()
{
    const std::optional<RiparazioneDatabase> riparato = std::exchange(stato().DatabaseRiparato, std::nullopt);
    if (!riparato)
        return;
    kline::AvvisoInterruzione(shell::TestoSegnalazioni(
        "DIAGNOSTICA_RIPARATA", {shell::PercorsoMostrato(riparato->file), shell::PercorsoMostrato(riparato->copia),
                                 QString::number(riparato->codiciLetti), QString::number(NumeroCodici)}));
}

} // namespace diagnostics
