/*
 * Builds the list of guided-installation screens from two sensor words and opens them by position.
 * The reader set through ImpostoLettoreParole is called at each opening, so the list is rebuilt
 * each time and a position can come to mean another screen once the words change.
 * AvvioProceduraGuidata sets the shared state and opens position 0; a position that cannot be
 * opened clears the run's flags and loads the menu.
 */
#include "SequenzaGuidata.h"

#include "GestioneVideate.h"
#include "MsgBox1.h"
#include "Stato.h"
#include "Testi.h"

namespace shell {

namespace {

std::function<ParoleInstallazione()> &lettore()
{
    static std::function<ParoleInstallazione()> l;
    return l;
}

} // namespace

bool PassoMAP(const ParoleInstallazione &parole)
{
    // Both bits must be set: 0x02 or 0x20 alone fails the comparison, where a plain non-zero test
    // would pass.
    return (parole.ConfigSensori & 0x22) == 0x22;
}

bool PassoTPS(const ParoleInstallazione &parole)
{
    return (parole.AbilSensori & 0x01) != 0;
}

bool PassoLambda(const ParoleInstallazione &parole)
{
    return (parole.AbilSensori & 0x30) != 0;
}

std::vector<QString> ElencoPassiGuidati(const ParoleInstallazione &parole)
{
    std::vector<QString> passi{QStringLiteral("InizioTunnel"), QStringLiteral("T_Impianto"),
                               QStringLiteral("T_Giri")};
    if (PassoMAP(parole))
        passi.push_back(QStringLiteral("T_MAP"));
    if (PassoTPS(parole))
        passi.push_back(QStringLiteral("T_TPS"));
    if (PassoLambda(parole))
        passi.push_back(QStringLiteral("T_Lambda"));
    // SalvaORB stands twice, so a screen name does not identify a position; with no optional step
    // the two are at 3 and 5.
    for (const char *nome : {"SalvaORB", "MappaLight", "SalvaORB", "FineTunnel"})
        passi.push_back(QString::fromLatin1(nome));
    return passi;
}

int ContoPassi(const ParoleInstallazione &parole)
{
    return int(ElencoPassiGuidati(parole).size());
}

int ContoPassiMassimo()
{
    // The throttle sensor and both lambda probes fitted, the MAP sensor calibrated.
    return ContoPassi({0x31, 0x22});
}

void ImpostoLettoreParole(std::function<ParoleInstallazione()> l)
{
    lettore() = std::move(l);
}

ParoleInstallazione LeggoParoleInstallazione()
{
    return lettore() ? lettore()() : ParoleInstallazione{};
}

void AvvioProceduraGuidata()
{
    StatoShell &s = stato();
    // The flags are set before the opening because AproPassoGuidato clears them when the first
    // screen is not registered; set afterwards, they would stay on behind the menu.
    s.ProceduraGuidataAttiva = true;
    s.DirezioneAvanti = true;
    s.PassoGuidato = 0;
    AproPassoGuidato(0);
}

void AproPassoGuidato(int posizione)
{
    const std::vector<QString> passi = ElencoPassiGuidati(LeggoParoleInstallazione());
    const bool fuori = posizione < 0 || posizione >= int(passi.size());
    // The range test comes first, so the list is never indexed with a bad position.
    if (fuori || !VideataRegistrata(passi[std::size_t(posizione)])) {
        StatoShell &s = stato();
        s.ProceduraGuidataAttiva = false;
        s.DirezioneAvanti = false;
        CaricoMenu();
        return;
    }
    platform::Form *videata = AproVideata(passi[std::size_t(posizione)]);
    ScaricoMenu();
    if (videata && AreaVideate() && videata->window() != videata)
        videata->window()->setWindowTitle(videata->Caption());
}

bool ConfermoAbbandonoGuidata()
{
    constexpr int TastoNo = 1;   // the second button of the Yes / No set
    const QString segnalazioni = QStringLiteral("SEGNALAZIONI");
    // Only Risposta::Si gives true; any other answer counts as staying.
    return VisualizzoMessaggio(LeggoTesto(segnalazioni, QStringLiteral("SEGNALAZIONE_54")),
                               Tasti::SiNo | Tasti::IconaDomanda, LeggoTesto(segnalazioni, QStringLiteral("TITOLO_1")),
                               TastoNo)
           == Risposta::Si;
}

} // namespace shell
