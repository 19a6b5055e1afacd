#include "screens/programming/CancECU.h"

#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/programming/MisureProgrammazione.h"
#include "screens/Disposizione.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>

#include <initializer_list>

namespace screens {

namespace {


QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("CancECU"), QString::fromLatin1(chiave));
}

QString Testo(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("CancECU"), QString::fromLatin1(chiave), valori);
}

bool CodiceDellaCancellazione(int codice)
{
    return codice >= PrimoCodiceCancellazione && codice <= FineCancellazione;
}

constexpr int AltezzaBarraCancECU = 250;

} // namespace

// What the erase's answer handlers show on this screen: its status line and its enabling.
class CancECU::Vista final : public ecu::VideataProgrammazione
{
public:
    explicit Vista(CancECU &c) : c_(c) {}
    void Segnalazione(const QString &testo) override { c_.Segnalazione.setCaption(testo); }
    void Abilito() override { c_.setEnabled(true); }
    void Disabilito() override { c_.setEnabled(false); }
    void FuocoEsci() override { c_.Esci.setFocus(Qt::OtherFocusReason); }

private:
    CancECU &c_;
};

CancECU::CancECU(QWidget *parent)
    : platform::Form(parent), BoxCancella(this), Cancella(&BoxCancella), Esci(this), Segnalazione1(&BoxCancella),
      Segnalazione(this), BarraPercentuale(this),
      Avanzamento(*this, BarraPercentuale, [this] { return CorsaInCorso(); }, {&Segnalazione}),
      vista_(std::make_unique<Vista>(*this)), tastiera_(*this),
      apertura_(*this, {screens::PostoVista(&ecu::ImpostoVideataProgrammazione, &ecu::videataProgrammazione,
                                            ecu::SchermoProgrammazione::CancECU, vista_.get())})
{
    setObjectName(QStringLiteral("CancECU"));
    CreoControlli();
    Resize = [this] { Disposizione(); };
    // The window's close asks the timer to leave, as Esci does.
    Unload = [this](bool &annulla) {
        annulla = true;
        ChiedoUscita();
    };

    shell::stato().VideataAttiva = CodiceCancECU;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxCancella})
        screens::ColoroSfondo(*w, sfondo);

    // Only the keep-alive while the screen waits; no list of its own.
    kline::StatoLink &l = kline::stato();
    kline::ImpostoMantenimento();
    l.SequenzaMessaggi.Fermo();
    l.CodaMessaggi.Fermo();
    kline::ImpostoIntervalloInvio(IntervalloInvio);

    Comando = ComandoCancellazione::Nessuno;
    CosaFaccio.setEnabled(true);
    Disposizione();
}

CancECU::~CancECU() = default;

void CancECU::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    BoxCancella.setObjectName(QStringLiteral("BoxCancella"));
    Cancella.setObjectName(QStringLiteral("Cancella"));
    Esci.setObjectName(QStringLiteral("Esci"));
    Segnalazione1.setObjectName(QStringLiteral("Segnalazione1"));
    Segnalazione.setObjectName(QStringLiteral("Segnalazione"));
    Segnalazione1.setWordWrap(true);
    Segnalazione1.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignCenter);
    BarraPercentuale.setObjectName(QStringLiteral("BarraPercentuale"));
    BarraPercentuale.setVisible(false);
    BarraPercentuale.setEnabled(false);

    CosaFaccio.setEnabled(false);
    CosaFaccio.setInterval(IntervalloCosaFaccioCancECU);
    CosaFaccio.Tick = [this] { EseguoComando(); };
    Cancella.Click = [this] { ChiedoCancellazione(); };
    addExitControls({&Esci});
    Esci.Click = [this] { ChiedoUscita(); };
    // Esci comes first in the tab order, so the screen opens with the focus on it: a stray
    // Enter or Space leaves, and the erase is only ever chosen on purpose.
    setTabOrder(&Esci, &Cancella);
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == platform::key::Delete && Cancella.isEnabled() && isEnabled()) {
            tasto = 0;
            Cancella.Click();
        } else if (tasto == platform::key::Escape && Esci.isEnabled() && isEnabled()) {
            tasto = 0;
            Esci.Click();
        }
    };
}

void CancECU::ImpostoTesti()
{
    setCaption(Testo("CAPTION.0"));
    if (window() != this)
        window()->setWindowTitle(Caption());
    for (int i = 0; i < 4; ++i)
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    BoxCancella.setCaption(Testo("BOXCANCELLA.CAPTION"));
    Segnalazione1.setCaption(Testo("SEGNALAZIONE1.0"));
    Cancella.setCaption(shell::TestoTasto("CANCELLA"));
    Esci.setCaption(shell::TestoTasto("ESCI"));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));
}

void CancECU::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    screens::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    const int larghezzaBox = std::min(std::max(6000, w * 2 / 3), std::max(1000, w - 300));
    const int xBox = (w - larghezzaBox) / 2;
    const int yBox = 1400;
    const int altezzaBox = 2 * AltezzaTasto + 4 * AltezzaRiga;
    BoxCancella.Move(xBox, yBox, larghezzaBox, altezzaBox);
    Cancella.Move(300, 450, LarghezzaTasto, AltezzaTasto);
    Segnalazione1.Move(300 + LarghezzaTasto + 300, 450, std::max(500, larghezzaBox - LarghezzaTasto - 900),
                       altezzaBox - 600);
    Segnalazione.Move(xBox, yBox + altezzaBox + 400, larghezzaBox, 3 * AltezzaRiga);
    BarraPercentuale.Move(xBox, yBox + altezzaBox + 400 + 3 * AltezzaRiga + 150, larghezzaBox, AltezzaBarraCancECU);
    Esci.Move((w - LarghezzaTasto) / 2, h - int(1.2 * AltezzaTasto), LarghezzaTasto, AltezzaTasto);
    Esci.setVisible(true);
    Esci.setEnabled(true);
}

void CancECU::ChiedoCancellazione()
{
    if (Comando != ComandoCancellazione::Nessuno)
        return;
    // The question names what the erase destroys; No is the default, so that Enter answered
    // without reading erases nothing.
    const int risposta = shell::VisualizzoMessaggio(Testo("DOMANDA.0"), shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
                                                    shell::TestoSegnalazioni("TITOLO_1"), 1);
    // Esci asked while the question was open wins, as it wins over an erase not yet started.
    if (risposta == shell::Risposta::Si && Comando == ComandoCancellazione::Nessuno)
        Comando = ComandoCancellazione::Cancello;
}

void CancECU::ChiedoUscita()
{
    Comando = ComandoCancellazione::Esco;
}

void CancECU::AvvioAccesso()
{
    kline::StatoLink &l = kline::stato();
    l.ContaRitentativi = 0;
    ecu::StatoLettura &area = ecu::statoLettura();
    area.InizioArea = std::int32_t(ecu::InizioFlashTotale);
    area.FineArea = std::int32_t(ecu::FineFlashTotale);
    Segnalazione.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_84"));
    kline::ImpostoMessaggioDifferito(kline::RichiestaSeme(), PrimoCodiceCancellazione, TimeOutAccesso, IntervalloAccesso);
    Avanzamento.Aggiorno();
}

bool CancECU::CorsaInCorso() const
{
    return screens::CorsaDellaBanda(PrimoCodiceCancellazione, FineCancellazione);
}

void CancECU::EseguoComando()
{
    // A command is carried out only between requests and while the main window takes input.
    if (!kline::stato().PossoInviare)
        return;
    if (const QWidget *finestra = shell::FinestraPrincipale(); finestra && !finestra->isEnabled())
        return;
    switch (Comando) {
    case ComandoCancellazione::Cancello:
        Comando = ComandoCancellazione::Nessuno;
        // The erase opens with the security access: without its key nothing is sent.
        if (!kline::ChiaveDisponibile()) {
            Segnalazione.setCaption(kline::TestoChiaveMancante());
            return;
        }
        platform::showHourglass();
        AvvioAccesso();
        return;
    case ComandoCancellazione::Esco:
        Comando = ComandoCancellazione::Nessuno;
        CosaFaccio.setEnabled(false);
        // An erase that was not written over: the car is not to be driven so.
        ecu::AvvisoEcuNonIntegra();
        shell::ChiudoVideata(*this, false);
        shell::AggiornoTitoloPrincipale();
        return;
    default:
        return;
    }
}

void CancECU::TimeOutCollegamento(int codice)
{
    // A keep-alive lost while no erase runs is the link's own business.
    if (!CodiceDellaCancellazione(codice))
        return;
    setEnabled(true);
    kline::stato().CodaMessaggi.Svuoto();
    Segnalazione.setCaption(Testo("SEGNALAZIONE.2"));
    // Only an erase not past its security access, or finished, goes on after the reconnection.
    if (kline::CodiceDaRiprendere(codice))
        Avanzamento.Nascondo();
    else
        Avanzamento.Fine();
}

void CancECU::RipresaCollegamento(int codice)
{
    switch (codice) {
    case PrimoCodiceCancellazione:
        setEnabled(false);
        Segnalazione.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_84"));
        ecu::statoLettura().ContatoreAvanzamento = 0;
        kline::InvioRichiesta(kline::RichiestaSeme(), PrimoCodiceCancellazione, TimeOutAccesso);
        return;
    case FineCancellazione:
        kline::stato().CodiceRichiesta = -1;
        platform::resetPointer();
        Segnalazione.setCaption(Testo("SEGNALAZIONE.0"));
        Avanzamento.Fine();
        setEnabled(true);
        Esci.setFocus(Qt::OtherFocusReason);
        return;
    default:
        platform::resetPointer();
        Avanzamento.Aggiorno();
        setEnabled(true);
        return;
    }
}

void CancECU::RinunciaCancellazione(int)
{
    setEnabled(true);
    Avanzamento.Fine();
    // A refusal is not a silence: its text, which the main window's status line shows until
    // the next answer, stays here with the erase not done.
    Segnalazione.setCaption(Testo("SEGNALAZIONE.3", {kline::stato().MotivoRinuncia}));
    kline::InvioRichiesta(kline::RichiestaReset(), CodiceRinuncia, TimeOutAccesso);
}

void RegistroCancECU()
{
    shell::RegistroVideata(QStringLiteral("CancECU"), [](QWidget *parent) { return std::make_unique<CancECU>(parent); });
    kline::PassiVideata passi;
    passi.TimeOut = screens::PassoAperta<CancECU>(&CancECU::TimeOutCollegamento);
    passi.Ripresa = screens::PassoAperta<CancECU>(&CancECU::RipresaCollegamento);
    kline::RegistroPassiVideata(CodiceCancECU, passi);
    kline::RegistroBandaNegativa(PrimoCodiceCancellazione, FineCancellazione, screens::PassoAperta<CancECU>(&CancECU::RinunciaCancellazione));
}

CancECU *CancECUAperta()
{
    return screens::AperturaVideata<CancECU>::Aperta();
}

} // namespace screens
