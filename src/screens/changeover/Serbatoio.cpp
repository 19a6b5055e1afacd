#include "screens/changeover/Serbatoio.h"

#include "ecu/ErroreValore.h"
#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/StatoCentralina.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/TestiLive.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "screens/LettureVideata.h"
#include "screens/FiltroCaselle.h"
#include "kline/ListeSeguite.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace screens {

namespace {

using ecu::CodiceLetturaSerbatoio;
using ecu::CodiceScritturaSerbatoio;
using ecu::CodiceUscitaSerbatoio;

constexpr int CodiceSerbatoio = shell::CodiceVideata::Serbatoio;
constexpr int UltimoCodiceSerbatoio = 319;
constexpr int IntervalloSerbatoio = 250;
constexpr int TimeOutSerbatoio = 2000;
constexpr int IntervalloInvioSerbatoio = 100;
constexpr int TopTelaioSerbatoio = 900;

QString NomeSerbatoio()
{
    return QStringLiteral("Serbatoio");
}

void AvvisoFuoriCampo()
{
    shell::VisualizzoMessaggio(shell::LeggoTesto(NomeSerbatoio(), QStringLiteral("SEGNALAZIONE.1")), shell::Tasti::OK,
                               shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
}

const QByteArray ChiaveSerbatoio = kline::RichiestaScrittura(0xB6);

// Fields of CampiSerbatoio: the seven points, then the filling time and the three copies.
constexpr int CampoTempo = ecu::NumeroPuntiSerbatoio + ecu::ElementoSerbatoio::TempoRiempimento;

// The live selection of the screen: the tank level alone, in text slot 0.
std::array<ecu::CanaleSelezionato, 30> SelezioneSerbatoio()
{
    std::array<ecu::CanaleSelezionato, 30> s{};
    s[0] = {ecu::Canale::LIVELLOGAS, 0, 1};
    return s;
}

} // namespace

Serbatoio *SerbatoioAperto()
{
    return AperturaVideata<Serbatoio>::Aperta();
}

Serbatoio::Serbatoio(QWidget *parent)
    : platform::Form(parent), TelaioSerbatoio(*this, NomeSerbatoio(), true),
      scritture_(*this, CodiceSerbatoio,
                 {Insieme<CampiSerbatoio>(
                     ChiaveSerbatoio, kline::NomeInsieme(ChiaveSerbatoio), [] { return CampiCorrenti(ecu::parametri()); },
                     [this](const CampiSerbatoio &campi) {
                         MettoCampi(ecu::parametri(), campi);
                         ecu::VisualizzoParametriSerbatoio(*this);
                         if (UnitaLivelli == ecu::UnitaLivelli::Millivolt)
                             MostroUnita();
                         RinnovoTestoPrecedente();
                     },
                     [](const CampiSerbatoio &campi) {
                         const CampiSerbatoio correnti = CampiCorrenti(ecu::parametri());
                         std::vector<int> diverse;
                         for (std::size_t i = 0; i < campi.size(); ++i)
                             if (correnti[i] != campi[i])
                                 diverse.push_back(int(i));
                         return diverse;
                     },
                     [this](int voce) { return NomeCampo(voce); })}),
      uscita_(*this, [this] {
          UscitaTaratura::Set set{NomeSerbatoio(), [] { return shell::stato().ModificheVideata; },
                                  [] { return ecu::SalvoParametriSerbatoio(FileParametriLavoro()); },
                                  [this](int copia) { InvioSerbatoio(copia, CodiceUscitaSerbatoio); }};
          set.scritture = &scritture_;
          return set;
      }())
{
    setObjectName(NomeSerbatoio());
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    Apertura();
}

Serbatoio::~Serbatoio() = default;

void Serbatoio::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    Esci.setParent(this);
    Esci.Move(0, 0, 1500, 450);
}

void Serbatoio::ImpostoGestori()
{
    Livello.forEach([this](int i, platform::TextBox &t) {
        t.GotFocus = [this, &t] {
            TestoPrecedente = t.Text();
            t.setText(t.Text().trimmed());
        };
        t.Validate = [this, &t](bool &annullo) {
            if (TestoNumerico(t.Text()))
                return;
            t.setText(TestoPrecedente);
            annullo = !TestoNumerico(TestoPrecedente);
        };
        t.LostFocus = [this, i] { LivelloLostFocus(i, true); };
    });
    DatoTempo.GotFocus = [this] { DatoTempo.setText(DatoTempo.Text().trimmed()); };
    DatoTempo.LostFocus = [this] { TempoLostFocus(); };
    Acquisizione.connect(&platform::CommandButton::Click, [this](int i) { Acquisisco(i); });
    UniTar.connect(&platform::CommandButton::Click, [this](int i) {
        CambioUnita(i);
        RinnovoTestoPrecedente();
    });
    Predefiniti.connect(&platform::CommandButton::Click, [this](int k) {
        ApplicoPredefiniti(k);
        RinnovoTestoPrecedente();
        MandoParametriSerbatoio(0, CodiceScritturaSerbatoio);
    });
    SceltaSens.connect(&platform::OptionButton::Click, [this](int i) {
        ImpostoTipoSensore(i);
        // The display routine sets the option disabled: only a click of the installer writes.
        if (SceltaSens(i).Enabled() && ControlloLivelli(false))
            MandoParametriSerbatoio(0, CodiceScritturaSerbatoio);
    });
    addExitControls({&Esci});
    Esci.Click = [this] { Uscita(); };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto != platform::key::Escape || (maiuscole & platform::shift::Shift) != 0)
            return;
        tasto = 0;
        if (!Esci.Enabled())
            return;
        // The box being edited is left first, as a click on Esci leaves it.
        PremoDaTastiera(Esci);
    };
}

void Serbatoio::Apertura()
{
    auto &sh = shell::stato();
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    sh.VideataAttiva = CodiceSerbatoio;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    setCaption(sh.ProceduraGuidataAttiva ? shell::SostituiscoPasso(shell::LeggoTesto(NomeSerbatoio(), QStringLiteral("CAPTION.1")))
                                         : shell::LeggoTesto(NomeSerbatoio(), QStringLiteral("CAPTION.0")));

    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(
            shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    const auto &e = shell::edizione();
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(e.modello93() ? 1 : 99, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));

    ImpostoTestiTelaio();
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));

    UnitaLivelli = ecu::UnitaLivelli::Percentuale;
    ecu::stato().DatiTempoReale[0].Dato[0] = ecu::TestoSenzaCanale();
    ecu::statoLive().LivelloSerbatoioIntero = false;
    // Until the first status answer the acquisition is allowed where the model always allows it.
    AbilitoAcquisizione(!e.modello93());
    sh.ModificheVideata = false;
    PassoIniziale = sh.PassoGuidato;

    kline::stato().CodaMessaggi.Svuoto();
    ImpostoCiclici({kline::RichiestaLettura(ecu::LidDatiSerbatoio),
                    kline::RichiestaLettura(ecu::LidStatoCentralina)},
                   IntervalloSerbatoio, TimeOutSerbatoio);
    ecu::stato().CanaliSelezionati = SelezioneSerbatoio();
    ImpostoLetture({{kline::RichiestaLettura(ecu::LidSerbatoio), CodiceLetturaSerbatoio}}, TimeOutSerbatoio);

    fileRifiutato_.Prendo(ecu::LeggoParametriSerbatoio(FileParametriLavoro()));
    ecu::VisualizzoParametriSerbatoio(*this);
    Disposizione();
    kline::ImpostoIntervalloInvio(IntervalloInvioSerbatoio);
    fileRifiutato_.Dico();
}

void Serbatoio::Disposizione()
{
    // Any failure leaves the places reached.
    try {
        const int w = ScaleWidth(), h = ScaleHeight();
        DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
        CentroTelaio(w, TopTelaioSerbatoio);
        Esci.Move((w - Esci.Width()) / 2, h - Esci.Height() * 6 / 5);
        const bool guidata = shell::stato().ProceduraGuidataAttiva;
        Esci.setVisible(!guidata);
        Esci.setEnabled(!guidata);
        DisponoUniTar(Esci.Top());
        // The button of the unit shown switches to the other one.
        const int unita = UnitaLivelli == ecu::UnitaLivelli::Millivolt ? 1 : 0;
        UniTar(unita).setEnabled(true);
        UniTar(unita).setVisible(true);
        UniTar(1 - unita).setVisible(false);
    } catch (const std::exception &) {
    }
}

// ---- editing ---------------------------------------------------------------------------------

void Serbatoio::RinnovoTestoPrecedente()
{
    // A text the screen put into the box being edited is the one its leaving compares with.
    Livello.forEach([this](int, platform::TextBox &t) {
        if (t.hasFocus())
            TestoPrecedente = t.Text();
    });
}

void Serbatoio::LivelloLostFocus(int i, bool digitato)
{
    // The screen closing sends nothing: the focus its unloading takes from a box is no edit,
    // nor is the focus a refusal gives back to the box typed in.
    if (shell::stato().VideataAttiva != CodiceSerbatoio || rifiuto_ || !TestoNumerico(Livello(i).Text()))
        return;
    ecu::Parametri &p = ecu::parametri();
    const ecu::Punti prima = p.PuntiSerbatoio;
    const double confrontato = AccettoLivello(i);
    if (!LivelloCambiato(TestoPrecedente, confrontato))
        return;
    // A value the check refuses for this very box: told from its side, and the box, the set
    // and the screen back to what the ECU holds, the old value offered for typing again. A
    // set that fails elsewhere marks the box at fault (the write below does not go).
    const ecu::EsitoLivelli esito = EsitoLivelli(false);
    if (!esito.Valido() && RifiutoDelPunto(esito, i)) {
        platform::beep();
        const QString motivi = MotiviRifiuto(esito, i);
        p.PuntiSerbatoio = prima;
        platform::TextBox &box = Livello(i);
        box.setBackColor(platform::colour::White);
        box.setText(TestoLivello(ValoreMostrato(p, i, UnitaLivelli), box.MaxLength()));
        if (i < ecu::PrimoLivello && UnitaLivelli == ecu::UnitaLivelli::Millivolt)
            MostroUnita();
        const QScopedValueRollback<bool> inRifiuto(rifiuto_, true);
        AvvisoRifiuto(motivi);
        if (digitato)
            box.setFocus(Qt::OtherFocusReason);
        return;
    }
    MandoParametriSerbatoio(0, CodiceScritturaSerbatoio);
}

void Serbatoio::Acquisisco(int i)
{
    if (!kline::stato().Collegato)
        return;
    // The box the installer is in keeps the text it had when he entered it: its own leaving
    // compares with that, not with the acquired box's.
    const QString delBoxAttivo = TestoPrecedente;
    TestoPrecedente = Livello(i).Text();
    // Only a live value replaces the box's text: before the first answer the slot holds
    // asterisks, after an answer without the level dashes, and a level cut short is shown but
    // not taken.
    const QString live = ecu::stato().DatiTempoReale[0].Dato[0];
    if (TestoNumerico(live) && ecu::statoLive().LivelloSerbatoioIntero)
        Livello(i).setText(live);
    LivelloLostFocus(i, false);
    TestoPrecedente = delBoxAttivo;
}

void Serbatoio::TempoLostFocus()
{
    // The time is written at every leaving, changed or not: the focus the link takes from it
    // while it disables the screen for a request is no leaving, else each write would bring
    // another one.
    if (shell::stato().VideataAttiva != CodiceSerbatoio || !DatoTempo.isEnabled())
        return;
    const double v = shell::ConvertoTestoInNumero(DatoTempo.Text());
    DatoTempo.setText(TestoLivello(v, 0));
    DatoTempo.setBackColor(platform::colour::White);
    ecu::parametri().ParametriSerbatoio[ecu::ElementoSerbatoio::TempoRiempimento].Valore = v;
    if (ControlloLivelli(false))
        MandoParametriSerbatoio(0, CodiceScritturaSerbatoio);
}

void Serbatoio::InvioSerbatoio(int copia, int codice)
{
    const QByteArray richiesta = ecu::PayloadSerbatoio(ecu::parametri(), copia);
    shell::stato().ModificheVideata = true;
    ScrivoInsieme(richiesta, codice);
}

QString Serbatoio::NomeCampo(int campo) const
{
    if (campo < ecu::NumeroPuntiSerbatoio)
        return NomePunto(campo);
    if (campo == CampoTempo)
        return LabSerb(0).Caption();
    return BoxSens.Caption();
}

void Serbatoio::SegnoNonPresi()
{
    const std::vector<int> nonPresi = scritture_.VociNonPrese(ChiaveSerbatoio);
    const auto segnato = [&nonPresi](int campo) {
        return std::find(nonPresi.begin(), nonPresi.end(), campo) != nonPresi.end();
    };
    Livello.forEach([&](int i, platform::TextBox &t) { SegnoNonPreso(t, segnato(i)); });
    SegnoNonPreso(DatoTempo, segnato(CampoTempo));
}

bool Serbatoio::MandoParametriSerbatoio(int copia, int codice)
{
    if (fileRifiutato_.Rifiutato() || shell::stato().VideataAttiva != CodiceSerbatoio || (copia != 0 && copia != 1))
        return false;
    if (copia == 0 && !ControlloLivelli(false))
        return false;
    try {
        InvioSerbatoio(copia, codice);
    } catch (const ecu::ErroreValore &) {
        AvvisoFuoriCampo();
        return false;
    }
    return true;
}

bool Serbatoio::Uscita()
{
    if (!Esci.Enabled())
        return false;
    if (fileRifiutato_.Rifiutato()) {
        // Nothing of the working file was read: nothing goes back, to it or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    auto &sh = shell::stato();
    if (!ControlloLivelli(false)) {
        sh.PassoGuidato = PassoIniziale;
        return false;
    }
    return uscita_.Chiedo(PassoIniziale);
}

// ---- link steps ------------------------------------------------------------------------------

void Serbatoio::TimeOutRichiesta(int)
{
    // A late answer to the exit write: the link sends it again once it is up.
    Abilito();
}

void Serbatoio::RipresaCollegamento()
{
    if (uscita_.DaRipetere())
        return;
    // The rebuilt link reads the set again: what the installer changed and the ECU did not
    // confirm is kept through it.
    if (letturaConclusa_)
        primaDellaRilettura_ = ecu::parametri();
}

void Serbatoio::RinunciaNegativa(int)
{
    // A refused write leaves the screen usable: the leaving's outcome says what follows.
    if (shell::stato().VideataAttiva == CodiceSerbatoio)
        Abilito();
}

// ---- answer hooks ----------------------------------------------------------------------------

void Serbatoio::SetLetto(int lid)
{
    if (lid != ecu::LidSerbatoio)
        return;
    ecu::Parametri &p = ecu::parametri();
    const CampiSerbatoio letti = CampiCorrenti(p);
    scritture_.Letto(ChiaveSerbatoio);
    if (primaDellaRilettura_) {
        daRiscrivere_ = UniscoRilettura(p, *primaDellaRilettura_, confermati_);
        primaDellaRilettura_.reset();
    }
    confermati_ = letti;
}

void Serbatoio::VisualizzoDati()
{
    ecu::VisualizzoParametriSerbatoio(*this);
    // The levels in the unit the screen shows, whatever the display routine put there.
    if (UnitaLivelli == ecu::UnitaLivelli::Millivolt)
        MostroUnita();
    RinnovoTestoPrecedente();
    SegnoNonPresi();
    letturaConclusa_ = true;
    // Only a value that never went: one refused or given up was told and waits for the installer.
    if (std::exchange(daRiscrivere_, false) && scritture_.DaInviare())
        MandoParametriSerbatoio(0, CodiceScritturaSerbatoio);
}

void Serbatoio::FineScrittura(int lid, int codice)
{
    if (lid == ecu::LidSerbatoio && codice == CodiceScritturaSerbatoio)
        confermati_ = CampiCorrenti(ecu::parametri());
}

void Serbatoio::StatoCentralina(const std::array<std::int16_t, 11> &stato)
{
    AbilitoAcquisizione(ecu::AcquisizioneSerbatoioAbilitata(stato, shell::edizione().modello93()));
}

void Serbatoio::AbilitoAcquisizione(bool abilitati)
{
    Acquisizione.forEach([abilitati](int, platform::CommandButton &b) { b.setEnabled(abilitati); });
    MotivoAcquisizione.setCaption(abilitati ? QString()
                                            : shell::LeggoTesto(NomeSerbatoio(), QStringLiteral("ACQUISIZIONE.BLOCCATA")));
    MotivoAcquisizione.setVisible(!abilitati);
    // The periodic list reads the level record and the status record in turn: each status
    // answer shows the voltage the level record has just brought, the one a button takes.
    const QString live = ecu::stato().DatiTempoReale[0].Dato[0].trimmed();
    const QString mV = shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_2"));
    TensioneSensore.setCaption(shell::CompongoTesto(NomeSerbatoio(), QStringLiteral("TENSIONE"),
                                   {TestoNumerico(live) ? live + u' ' + mV : QStringLiteral("-")}));
}

void Serbatoio::Abilito()
{
    tastiera_.Abilito();
}

void Serbatoio::Chiudo(bool guidata)
{
    uscita_.Chiusa();
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void Serbatoio::TornoAlMenuPrincipale()
{
    uscita_.Chiusa();
    shell::ChiudoVideata(*this, false);
}

// ---- registration ----------------------------------------------------------------------------

void RegistroSerbatoio()
{
    RegistroVideataAperta<Serbatoio>(NomeSerbatoio(), CodiceSerbatoio, CodiceLetturaSerbatoio, UltimoCodiceSerbatoio);
}

} // namespace screens
