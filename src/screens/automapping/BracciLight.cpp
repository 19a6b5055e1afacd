/*
 * Handles what the ECU answers to the light screens' reads and writes: answers become records,
 * state and screen texts, and confirmations carry a queue of writes to its end. Tables tie record
 * identifiers and request codes to their handling, and one registration routine turns them into
 * arms. The request code in force decides which queue a confirmation belongs to. While writes
 * remain, a confirmation sends the next one; the last hands the screen back and clears the code.
 * Installation data in a confirmed line write is also carried into the working parameter file.
 */
#include "screens/automapping/BracciLight.h"

#include "screens/automapping/AcquisizioneLight.h"
#include "screens/automapping/BracciLiveLight.h"

#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Richieste.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/automapping/CopieLight.h"
#include "ecu/automapping/LineaLight.h"
#include "kline/ListeSeguite.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "platform/forms/NumberFormat.h"
#include "screens/automapping/LightComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace screens {

namespace {

namespace C = ecu::CodiceLight;
namespace S = ecu::SlotLight;
namespace V = shell::CodiceVideata;
using ecu::Esito;
using ecu::Risposta;

// The option of MappaLight in the tuning group, whose element of VideataModificata asks for
// the ECU-image save when the screen is left.
void Decodifico(const Risposta &risposta)
{
    ecu::DecodificoParametriLight(risposta, ecu::parametri(), ecu::MantengoSalvatiLight());
}

// ---- 0x61 0xD0 ---------------------------------------------------------------------------

void AperturaMappaLight()
{
    // The opening is judged from the records, so this runs at the end of the list, once they are
    // decoded. The list is stopped whatever the outcome, while only a ready opening arms the run.
    const ecu::AperturaMappaLight apertura = ecu::StatoAperturaMappaLight(ecu::parametri());
    if (apertura == ecu::AperturaMappaLight::Pronta)
        ecu::AvvioRunLight();
    kline::stato().SequenzaMessaggi.Fermo();
    vistaMappaLight().MostroApertura(apertura);
}

// Decoding comes first, because the quantities below are computed from the slots it fills. The
// base value is not read but derived from the minimum and the first slider position.
void RispostaModiLight(const Risposta &risposta)
{
    Decodifico(risposta);
    ecu::StatoLight &s = ecu::statoLight();
    VistaModiLight &vista = vistaModiLight();
    vista.PosizionoCorrezioni(s.CorrezioniLight[0], s.CorrezioniLight[1]);
    const double qdMinimo = ecu::CalcoloQD(Slot(S::TonMin).Valore, Slot(S::M).Valore, Slot(S::Q).Valore);
    s.AcquisizioniGas.Portata[0] = qdMinimo;
    s.AcquisizioniGas.Portata[1] = QDBaseLight(qdMinimo, s.CorrezioniLight[0]);
    vista.MostroLinea(TestiLineaModiLight(qdMinimo));
    vista.LineaLetta();
}

void FineLetturaModiLight()
{
    vistaModiLight().MostroRifiuto(Slot(S::Rifiuto).Valore == 1.0);
}

// Both fields of each record take the figure just read, so a later difference between Valore and
// ValoreSalvato can come only from a change made afterwards.
void LineaArricchim(const Risposta &risposta)
{
    Decodifico(risposta);
    auto &valori = ecu::parametri().ValoriAutoadattativita;
    for (auto [i, slot] : {std::pair{0, S::M}, std::pair{1, S::Q}}) {
        valori[std::size_t(i)].Valore = Slot(slot).Valore;
        valori[std::size_t(i)].ValoreSalvato = Slot(slot).Valore;
    }
}

// ---- 0x61 0xBC 0x40 ----------------------------------------------------------------------

constexpr int RigaAbilitazione = 0x40;

// Another row leaves before the length is checked, so only the 0x40 row can fail on its length.
// The selector also gives the map position: 0x40 splits into block 0x40 and row 0.
void AbilitazioneMappaLight(const Risposta &risposta)
{
    const int selettore = risposta.Byte(3);
    if (selettore != RigaAbilitazione)
        return;
    risposta.RichiedoLunghezzaEsatta(4);
    const int e = risposta.Byte(4);
    ecu::StatoLettura &l = ecu::statoLettura();
    l.BloccoMappa = selettore & 0xF0;
    l.RigaMappa = selettore & 0x0F;
    auto &abil = ecu::parametri().AbilArricchimento;
    const ecu::FileMappe::FlagAbilitazione letti = ecu::FileMappe::LeggoAbilitazione(e);
    const double valori[] = {letti.tabella ? 1.0 : 0.0, letti.autoadattativita ? 1.0 : 0.0};
    // valori has two entries, the table and then the self-adaptivity, so AbilArricchimento must
    // keep its records in that order and hold no more than two.
    for (std::size_t i = 0; i < abil.size(); ++i) {
        abil[i].Valore = valori[i];
        abil[i].ValoreSalvato = valori[i];
    }
}

// ---- confirmations -----------------------------------------------------------------------

struct ConfermaLight
{
    std::uint8_t lid;
    std::array<int, 5> codici;      // -1 unused
};

// FineFase stands under all three identifiers because a phase-end queue can mix their writes, and
// the confirmation of whichever comes last has to close it.
constexpr ConfermaLight Conferme[] = {
    {ecu::LidCorrezioneLight, {C::Correzione, C::FineFase, C::UscitaMappaLight, -1, -1}},
    {ecu::LidLight, {C::FineFase, C::UscitaMappaLight, C::AvvioMappaLight, C::ModificaModiLight, C::UscitaModiLight}},
    {ecu::LidComandoCommutatore, {C::FineFase, C::ModificaModiLight, C::UscitaModiLight, -1, -1}},
};

// The end of a write queue of the light screens, by code.
void FineCoda(std::uint8_t lid, int codice)
{
    // The list is closed before the work that depends on the code, so the views are called with no
    // queue left open.
    ecu::ServiziRichieste &r = ecu::richieste();
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    r.ChiudoLista(ecu::Lista::CodaMessaggi);
    r.PuntatorePredefinito();
    switch (codice) {
    case C::Correzione:
        vistaMappaLight().Abilito();
        ecu::ConfermoCorrezioneLight();
        break;
    case C::FineFase:
        vistaMappaLight().Abilito();
        // After a changeover command there is no phase to conclude, so the screen is only given
        // back. For the other two identifiers the phase is concluded first, and its result decides
        // whether the screen is updated.
        if (lid != ecu::LidComandoCommutatore) {
            VistaMappaLight &vista = vistaMappaLight();
            const ecu::PassoFase passo = ecu::ConcludoFaseLight();
            // A suspended run shows nothing: its resumption sets the screen.
            if (passo.fase != ecu::FaseRun::Sospesa) {
                vista.MostroPassoFase(passo);
                vista.ImpostoPulsantiA(guidata);
            }
        }
        break;
    case C::UscitaMappaLight:
        vistaMappaLight().Abilito();
        // Sending is allowed again before the view closes, since the general release at the end
        // comes only after the close has run.
        r.ImpostoPossoInviare(true);
        vistaMappaLight().ChiudoUscita(guidata, !guidata && shell::stato().VideataModificata[OpzioneMappaLight]);
        break;
    case C::AvvioMappaLight:
        vistaMappaLight().Abilito();
        ecu::ConfermoAvvioLight();
        break;
    case C::ModificaModiLight:
        vistaModiLight().Abilito();
        break;
    case C::UscitaModiLight:
        vistaModiLight().Abilito();
        r.ImpostoPossoInviare(true);
        vistaModiLight().Chiudo(false);
        break;
    default:
        break;
    }
    // With -1 in place ConfermoLight refuses further confirmations until a new request sets its
    // code.
    r.ImpostoCodiceRichiesta(-1);
    r.ImpostoPossoInviare(true);
}

// A line write the ECU confirmed: the working parameter file holds the installation words it
// carried (the copies of bytes 163 and 164, the displacement), told when it cannot.
void RiportoInstallazione(const QByteArray &scrittura)
{
    // There is nothing to carry over when the write holds no installation words, and offline the
    // file is left alone.
    const std::optional<ecu::InstallazioneLight> scritta = ecu::InstallazioneScrittaLight(scrittura);
    shell::StatoShell &s = shell::stato();
    if (!scritta || s.ModoOffline)
        return;
    const QString file = ecu::FileParametri::PercorsoLavoro();
    bool cambiato = false;
    // On failure the user is told the reason and the modified flag stays as it was. The
    // confirmation itself still goes on, since the ECU already has the write.
    if (!ecu::RiportoInstallazioneLight(file, *scritta, &cambiato)) {
        kline::AvvisoInterruzione(kline::TestoInterruzione(
            "FILENONAGGIORNATO", {kline::TestoInterruzione("INSIEME.D0"), shell::MotivoUltimoNonScritto(file)}));
        return;
    }
    // The flag is assigned, not just raised: a changed file sets it outside the guided procedure
    // and clears it within. An unchanged file leaves it alone.
    if (cambiato)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
}

// Accepts a confirmation only when the request code in force is in the row. With three queued
// writes of a phase end, the first two confirmations each launch the next write and return, and
// the third reaches FineCoda.
Esito ConfermoLight(const ConfermaLight &riga)
{
    ecu::ServiziRichieste &r = ecu::richieste();
    const int codice = r.CodiceRichiesta();
    // The separate test for -1 is needed because the unused places in codici also hold -1 and
    // would match when no request is in force.
    if (std::find(riga.codici.begin(), riga.codici.end(), codice) == riga.codici.end() || codice == -1)
        return Esito::NonMia;
    r.FermoTimeOut();
    // Must come before ProseguoLista, which puts the next write in flight and so changes what
    // RichiestaInVolo returns.
    if (riga.lid == ecu::LidLight)
        RiportoInstallazione(r.RichiestaInVolo());
    if (codice == C::Correzione) {
        // A correction alone: nothing follows it.
        platform::Attendo(r.PausaTraMessaggi());
    } else if (ecu::ProseguoLista(ecu::Lista::CodaMessaggi)) {
        // The next write is in flight: nothing else goes out until it is confirmed.
        return Esito::Gestita;
    }
    FineCoda(riga.lid, codice);
    return Esito::Gestita;
}

} // namespace

TestiLinea TestiLineaModiLight(double qdMinimo)
{
    TestiLinea t;
    // Model 93 shows the figure as it is; the others divide by 1024, so 1536 shows as 1.50.
    t.QDMinimo = shell::edizione().modello93() ? platform::formatNumber(qdMinimo, u"#0")
                                               : platform::formatNumber(qdMinimo / 1024.0, u"#0.00");
    t.M = platform::formatNumber(Slot(S::M).Valore, u"#0");
    t.Q = platform::formatNumber(Slot(S::Q).Valore, u"#0");
    t.TonMin = platform::formatNumber(shell::ConvertoTickInMs(Slot(S::TonMin).Valore), u"#0.00");
    return t;
}

// Takes a percentage back out: a minimum of 1200 with the slider at 20 gives 1200 x 100 / 120 =
// 1000. The limit at -99 keeps the divisor at 1 or more, so a position of -100 cannot divide by
// zero.
double QDBaseLight(double qdMinimo, int minimo)
{
    return qdMinimo * 100.0 / (std::max(minimo, -99) + 100.0);
}

void RegistroBracciLight()
{
    struct Lettura
    {
        int videata;
        int codice;
        ecu::Lista lista;
        void (*decodifico)(const Risposta &);
        void (*fine)();
    };
    static constexpr Lettura letture[] = {
        {V::MappaLight, C::LetturaMappaLight, ecu::Lista::SequenzaMessaggi, &Decodifico, &AperturaMappaLight},
        {V::ModiLight, C::LetturaModiLight, ecu::Lista::CodaMessaggi, &RispostaModiLight, &FineLetturaModiLight},
        {V::Arricchim, C::LetturaArricchim, ecu::Lista::SequenzaMessaggi, &LineaArricchim, nullptr},
    };
    for (const Lettura &l : letture) {
        ecu::FormaBraccio forma;
        forma.videata = l.videata;
        forma.codici = {l.codice};
        forma.lista = l.lista;
        forma.decodifico = l.decodifico;
        // A null entry, as for Arricchim, leaves the arm without an end step of its own.
        if (l.fine)
            forma.fine = l.fine;
        ecu::BracciLettura().Registro(ecu::LidLight, ecu::CreoBraccio(std::move(forma)));
    }

    // No screen is named for this arm, only the request code that selects it.
    ecu::FormaBraccio abilitazione;
    abilitazione.codici = {C::LetturaMappaLight};
    abilitazione.decodifico = &AbilitazioneMappaLight;
    ecu::BracciLettura().Registro(ecu::LidMappe, ecu::CreoBraccio(std::move(abilitazione)));

    // Each lambda keeps a reference to its row, which stays valid because Conferme has static
    // storage and outlives the loop.
    for (const ConfermaLight &riga : Conferme)
        ecu::BracciScrittura().Registro(riga.lid, [&riga](const Risposta &) { return ConfermoLight(riga); });

    // Both calls are needed: without the second, live answers would show their values but not move
    // the run.
    RegistroBracciLiveLight();
    RegistroAcquisizioneLight();
}

} // namespace screens
