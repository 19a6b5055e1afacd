#include "ecu/InizializzoParametri.h"

#include "ecu/Parametri.h"
#include "ecu/Richieste.h"
#include "ecu/Stato.h"
#include "ecu/lambda/SetLambda.h"
#include "shell/Avvio.h"
#include "shell/File.h"
#include "shell/Stato.h"

namespace ecu {

namespace {
std::function<void()> &inizializzoCanali()
{
    static std::function<void()> f;
    return f;
}
} // namespace

void ImpostoInizializzoCanali(std::function<void()> f)
{
    inizializzoCanali() = std::move(f);
}

void InizializzoParametri()
{
    shell::StatoShell &s = shell::stato();
    StatoEcu &e = stato();

    // Mode and progress flags.
    s.ModoOffline = false;
    s.DatiLetti = false;
    s.MappeLette = false;

    // Identity, link state and ECU family flags belong to the link.
    richieste().AzzeroPerAvvio();

    e.StatoTaratura = Taratura::Nessuna;
    s.VideataAttiva = shell::CodiceVideata::MenuPrincipale;
    s.VideataModificata.fill(false);
    e.CanaliGrafici.fill(CanaleGrafico{});
    e.CanaliGraficiProva.fill(CanaleGrafico{});
    e.CanaliSelezionati.fill(CanaleSelezionato{});

    if (inizializzoCanali())
        inizializzoCanali()();

    // Every value and copy 0, then the formats, widths and limits.
    parametri().reset();
    ImpostoLimiti(parametri(), shell::edizione().modello93());
    statoDeformazione().reset();

    // The remembered paths are forgotten at every start; nothing reads them back.
    const QString impostazioni = shell::FileImpostazioni().path();
    for (const char *chiave : ChiaviUltimiPercorsi)
        shell::ScrivoProfilo(impostazioni, QStringLiteral("ULTIMI_PERCORSI"), QString::fromLatin1(chiave), QString());
}

void RegistroAvvio()
{
    shell::RegistroInizializzazione(&InizializzoParametri);
}

} // namespace ecu
