/*
 * Lets the installer choose fuel and software for the start calibration of the guided
 * installation, then starts the programming run and follows it to the next step. The choice
 * handlers fill SoftwareScelto and ChiaveSoftware; ClickInviaTar has them checked, stores the
 * accepted run in the shared programming state and defers the first request under code 800. From
 * there the answer handlers work through the two view classes, while the link calls back for a
 * timeout, a reconnection or a refusal. A complete read-back reaches FineLettura, which marks the
 * working image as read and opens the next guided step.
 */
#include "screens/programming/InizioTunnel.h"

#include "ecu/FileLavoro.h"
#include "ecu/Richieste.h"
#include "ecu/Stato.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "platform/forms/Pointer.h"
#include "screens/programming/MisureProgrammazione.h"
#include "screens/programming/SoftwareCorto.h"
#include "screens/programming/StatoPeriodico.h"
#include "screens/Disposizione.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>
#include <QFile>
#include <QFontMetrics>

#include <initializer_list>

namespace screens {

namespace {

constexpr int PrimoCodice = 800;
constexpr int UltimoCodice = 899;
// A run that stops at this code is past its programming: RipresaCollegamento goes on from here
// with the read-back, not with the security access.
constexpr int CodiceRipresa = 826;
// Codes from here up belong to the reset after a refusal. TimeOutCollegamento and RinunciaCorsa
// compare with it, so that a failure of that reset neither replaces the message shown nor asks for
// another reset.
constexpr int CodiceResetRinuncia = 890;
constexpr int IntervalloMantenimento = 50;
constexpr int LarghezzaTipo = 4200;
constexpr int LarghezzaSW = 5200;
constexpr int Spazio = 300;
constexpr int IndicazioneMotoreSpentoOMinimo = 2;

// The steps from the first clearing write to the reset: ESCI waits for their end.
constexpr int CodiciVincolati[] = {804, 805, 810, 820, 821, 822, 825, 840, 850, 851, 852};

QString TestoInizioTunnel(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("InizioTunnel"), QString::fromLatin1(chiave));
}

// The bound codes are not one range, so they are looked up one by one: 825 is bound, while 826,
// where the run waits for the reconnection, is not.
bool CodiceVincolato(int codice)
{
    for (int c : CodiciVincolati)
        if (c == codice)
            return true;
    return false;
}

// Both ends belong to the run. The value -1, which stands for no request, falls outside.
bool CodiceDellaCorsa(int codice)
{
    return codice >= PrimoCodice && codice <= UltimoCodice;
}

} // namespace

// What the run's answer handlers show on this screen.
class InizioTunnel::Vista final : public ecu::VideataProgrammazione
{
public:
    explicit Vista(InizioTunnel &t) : t_(t) {}
    void Segnalazione(const QString &testo) override { t_.Segnalazione.setCaption(testo); }
    void Segnalazione1(const QString &testo) override { t_.Segnalazione1.setCaption(testo); }
    void MostroBarra(int percentuale) override { t_.Avanzamento.Valore(percentuale); }
    // Goes through the screen's own method, which gives up the percentage and leaves the run
    // going.
    void NascondoBarra() override { t_.NascondoBarra(); }
    void Abilito() override { t_.setEnabled(true); }
    void Disabilito() override { t_.setEnabled(false); }
    void FuocoEsci() override { t_.EsciTar.setFocus(Qt::OtherFocusReason); }

private:
    InizioTunnel &t_;
};

// What the read-back shows, and its end.
class InizioTunnel::VistaLettura final : public ecu::VideataLettura
{
public:
    explicit VistaLettura(InizioTunnel &t) : t_(t) {}
    // The read-back counts blocks, not percent, so the maximum goes along with the value.
    void Avanzamento(int valore, int massimo) override { t_.Avanzamento.Valore(valore, massimo); }
    void Messaggio(const QString &testo) override { t_.Segnalazione.setCaption(testo); }
    void Abilito() override { t_.setEnabled(true); }
    // The end of the maps is the end of the whole read-back. FineLettura unloads the screen that
    // owns this view, so nothing may follow the call here.
    void FineMappe(int) override { t_.FineLettura(); }

private:
    InizioTunnel &t_;
};

// The two views hold a reference to the screen, and apertura_ takes their raw pointers, so both
// must exist before it is made. Members are built in the order of their declaration in the class,
// whatever the order written here; moving apertura_ above the views there would hand over pointers
// not yet set.
InizioTunnel::InizioTunnel(QWidget *parent)
    : platform::Form(parent),
      Avanzamento(*this, BarraLettura, [] { return screens::CorsaDellaBanda(PrimoCodice, UltimoCodice); },
                  {&Segnalazione, &Segnalazione1}),
      vista_(std::make_unique<Vista>(*this)),
      vistaLettura_(std::make_unique<VistaLettura>(*this)), tastiera_(*this),
      apertura_(*this, {screens::PostoVista(&ecu::ImpostoVideataProgrammazione, &ecu::videataProgrammazione,
                                            ecu::SchermoProgrammazione::InizioTunnel, vista_.get()),
                        screens::PostoVista(&ecu::ImpostoVideataLettura, &ecu::videataLettura,
                                            ecu::Operazione::InizioTunnel, vistaLettura_.get())})
{
    setObjectName(QStringLiteral("InizioTunnel"));
    CreoControlli();
    Resize = [this] { Disposizione(); };
    // Going through ClickEsciTar gives the window's close the same refusals as the button: it
    // beeps during a bound step and asks before the guided installation is given up.
    Unload = [this](bool &annulla) {
        // The window's close is ESCI.
        annulla = true;
        ClickEsciTar();
    };

    shell::StatoShell &s = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    screens::ColoroSfondo(*this, sfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxTipo, &BoxSW})
        screens::ColoroSfondo(*w, sfondo);
    // The option buttons exist only once CreoControlli has loaded them, so this has to come after
    // it.
    for (auto *opzioni : {&GPLMetano, &DirectInj, &TipoSW})
        opzioni->forEach([&](int, platform::OptionButton &o) { screens::ColoroSfondo(o, sfondo); });
    s.VideataAttiva = shell::CodiceVideata::InizioTunnel;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    s.NumeroPassi = shell::ContoPassiMassimo();
    s.PassiMassimi = true;
    FileProdottiScelto.clear();
    CartellaSoftware.clear();
    // Stays false while the installer chooses; ClickInviaTar sets it once a run is asked for.
    s.DirezioneAvanti = false;
    ImpostoTesti();

    // The ECU status polled; no list of the screen's own.
    ImpostoStatoPeriodico();
    const kline::StatoLink &l = kline::stato();

    // The choice waits for the identification; ESCI does not.
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, this, [this] {
        if (!identificata_)
            Identificazione();
    });
    // An identification received before the screen opened is used at once, without waiting for
    // another signal.
    if (l.IdentificazioneRicevuta) {
        Identificazione();
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{&InviaTar, &BoxTipo, &Avanzate})
            w->setEnabled(false);
        Segnalazione.setCaption(TestoInizioTunnel("ATTESAIDENTIFICAZIONE"));
    }
    Disposizione();
}

InizioTunnel::~InizioTunnel() = default;

// Gives the controls their parents, names and handlers. It has to run before the texts, colours
// and layout, which reach into the control arrays by index.
void InizioTunnel::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    BoxTipo.setParent(this);
    BoxSW.setParent(this);
    for (int i = 0; i < 3; ++i)
        GPLMetano.Load(i, &BoxTipo);
    DirectInj.Load(0, &BoxTipo);
    for (int i = 0; i < 2; ++i)
        TipoSW.Load(i, &BoxSW);
    for (QWidget *w : std::initializer_list<QWidget *>{&ListaSW, &ListaLab, &Segnalazione2, &TastoOK})
        w->setParent(&BoxSW);
    // The software name is shown twice, in three parts each time: VersioneS inside the software
    // frame and Versione on the screen itself, where it stays visible with the frame closed.
    // MostroNome keeps both in step.
    for (int i = 0; i < 3; ++i) {
        VersioneS.Load(i, &BoxSW);
        Versione.Load(i, this);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{&Avanzate, &InviaTar, &EsciTar, &Segnalazione, &Segnalazione1,
                                                       &BarraLettura})
        w->setParent(this);
    BoxTipo.setObjectName(QStringLiteral("BoxTipo"));
    BoxSW.setObjectName(QStringLiteral("BoxSW"));
    ListaSW.setObjectName(QStringLiteral("ListaSW"));
    ListaLab.setObjectName(QStringLiteral("ListaLab"));
    Segnalazione.setObjectName(QStringLiteral("Segnalazione"));
    Segnalazione1.setObjectName(QStringLiteral("Segnalazione1"));
    Segnalazione2.setObjectName(QStringLiteral("Segnalazione2"));
    for (platform::Label *l : {&Segnalazione, &Segnalazione1, &Segnalazione2}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
    }
    Versione(1).setForeColor(platform::colour::Red);
    VersioneS(1).setForeColor(platform::colour::Red);
    // Never shown: it holds the software keys, row for row with the file names in ListaSW, and
    // ClickListaSW reads it by the same index.
    ListaLab.setVisible(false);
    BoxSW.setVisible(false);
    BoxSW.setEnabled(false);
    BarraLettura.setVisible(false);
    BarraLettura.setMin(0);
    BarraLettura.setMax(100);

    GPLMetano.connect(&platform::OptionButton::Click, [this](int i) { ClickCarburante(i); });
    DirectInj.connect(&platform::OptionButton::Click, [this](int) { ClickDirectInj(); });
    TipoSW.connect(&platform::OptionButton::Click, [this](int i) { ClickTipoSW(i); });
    ListaSW.Click = [this] { ClickListaSW(); };
    Avanzate.Click = [this] { ClickAvanzate(); };
    TastoOK.Click = [this] { ClickTastoOK(); };
    InviaTar.Click = [this] { ClickInviaTar(); };
    addExitControls({&EsciTar});
    EsciTar.Click = [this] { ClickEsciTar(); };
    setKeyPreview(true);
    // Keys count only without Shift, Ctrl or Alt. Setting tasto to 0 uses the key up, so that the
    // control with the focus does not act on it too.
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == platform::key::Escape && EsciTar.isEnabled()) {
            tasto = 0;
            ClickEsciTar();
        } else if (tasto == platform::key::PageUp && InviaTar.isEnabled()) {
            tasto = 0;
            ClickInviaTar();
        }
    };
}

void InizioTunnel::AggiornoTitolo()
{
    setCaption(shell::SostituiscoPasso(TestoInizioTunnel("CAPTION")));
    // When the screen sits inside another window, that window's title bar has to carry the caption
    // as well.
    if (window() != this)
        window()->setWindowTitle(Caption());
}

void InizioTunnel::ImpostoTesti()
{
    AggiornoTitolo();
    for (int i = 0; i < 4; ++i)
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    BoxTipo.setCaption(TestoInizioTunnel("BOXTIPO.CAPTION"));
    BoxSW.setCaption(TestoInizioTunnel("BOXSW.CAPTION"));
    // The key is built from the index, for example "GPLMETANO.2". The byte array behind constData
    // lives until the end of the full expression, so the pointer is good for the call but must not
    // be kept.
    for (int i = 0; i < 3; ++i)
        GPLMetano(i).setCaption(TestoInizioTunnel(QStringLiteral("GPLMETANO.%1").arg(i).toLatin1().constData()));
    DirectInj(0).setCaption(TestoInizioTunnel("DIRECTINJ.0"));
    for (int i = 0; i < 2; ++i)
        TipoSW(i).setCaption(TestoInizioTunnel(QStringLiteral("TIPOSW.%1").arg(i).toLatin1().constData()));
    TastoOK.setCaption(shell::TestoTasto("OK"));
    Avanzate.setCaption(shell::TestoTasto("AVANZATE"));
    InviaTar.setCaption(shell::TestoTasto("INVIA"));
    EsciTar.setCaption(shell::TestoTasto("ESCI"));
    // The engine state INVIA accepts: off or at idle.
    shell::VisualizzoIndicazioneMotore(IndicazioneMotoreSpentoOMinimo, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));
}

// Turns the ECU's identification into the choice offered: the product section first, then the
// fuels the edition allows, and last the boot loader check, which can lock everything again.
// Setting identificata_ at the start keeps the signal from bringing it here twice.
void InizioTunnel::Identificazione()
{
    identificata_ = true;
    const shell::Edizione &e = shell::edizione();
    const kline::StatoLink &l = kline::stato();
    // Has to be set before a fuel is chosen below, because ClickCarburante reads the software list
    // and the standard software with it.
    SezioneProdotto = programming::SezioneProdottoDa(l.IdentificazioneECU.CodiceHardware);
    for (QWidget *w : std::initializer_list<QWidget *>{&InviaTar, &BoxTipo, &Avanzate})
        w->setEnabled(true);
    Segnalazione.setCaption(QString());

    auto mostro = [](platform::OptionButton &o, bool si) {
        o.setEnabled(si);
        o.setVisible(si);
    };
    const shell::Modello modello = e.modello();
    // These two models offer direct injection alone, so the three fuel buttons are both hidden and
    // disabled.
    if (modello == shell::Modello::TKR || modello == shell::Modello::TKRHVP) {
        for (int i = 0; i < 3; ++i)
            mostro(GPLMetano(i), false);
        mostro(DirectInj(0), true);
        // The button's Click handler fills the lists. If the button is chosen already, setting it
        // again would change nothing, so the handler is called directly.
        if (DirectInj(0).Value())
            ClickDirectInj();
        else
            DirectInj(0).setValue(true);
    } else {
        mostro(DirectInj(0), false);
        mostro(GPLMetano(2), e.EdizioneKPW);
        // Outside the KPW edition one fuel is left: button 1 for V93M, button 0 for the other
        // models. With KPW all three are offered and none is chosen in advance, so
        // CarburanteScelto gives Nessuno until the installer clicks one.
        const bool v93m = modello == shell::Modello::V93M;
        mostro(GPLMetano(0), !v93m || e.EdizioneKPW);
        mostro(GPLMetano(1), v93m || e.EdizioneKPW);
        if (!e.EdizioneKPW) {
            const int preferito = v93m ? 1 : 0;
            if (GPLMetano(preferito).Value())
                ClickCarburante(preferito);
            else
                GPLMetano(preferito).setValue(true);
        }
    }

    // A boot loader below the full level cannot take the run. The controls enabled above are
    // disabled again, Avanzate among them, because ClickTastoOK would otherwise enable InviaTar by
    // way of the software frame.
    const int livello = programming::LivelloCaricatoreAvvioDa(l.IdentificazioneECU.VersioneCaricatore);
    if (livello >= programming::LivelloCaricatorePieno) {
        Segnalazione.setCaption(TestoInizioTunnel("SEGNALAZIONE.0"));
    } else {
        platform::beep();
        Segnalazione1.setCaption(TestoInizioTunnel("SEGNALAZIONE.11"));
        for (QWidget *w : std::initializer_list<QWidget *>{&InviaTar, &BoxTipo, &Avanzate})
            w->setEnabled(false);
    }
    FuocoScelta();
}

// Puts the focus on the chosen fuel, or else on the first one that can be used, or else on
// InviaTar, or at last on EsciTar. After a boot loader refusal BoxTipo and InviaTar are both
// disabled, so the focus ends on EsciTar.
void InizioTunnel::FuocoScelta()
{
    platform::OptionButton *primo = nullptr, *scelto = nullptr;
    const auto guardo = [&](int, platform::OptionButton &o) {
        // The frame is tested as well, because a button can keep its own enabled setting while the
        // frame around it is disabled.
        if (!o.Visible() || !o.Enabled() || !BoxTipo.Enabled())
            return;
        if (!primo)
            primo = &o;
        if (o.Value() && !scelto)
            scelto = &o;
    };
    GPLMetano.forEach(guardo);
    DirectInj.forEach(guardo);
    QWidget *fuoco = scelto ? static_cast<QWidget *>(scelto) : primo;
    if (!fuoco)
        fuoco = InviaTar.Enabled() ? static_cast<QWidget *>(&InviaTar) : &EsciTar;
    fuoco->setFocus(Qt::OtherFocusReason);
}

// Reads the buttons themselves rather than a stored value, so it follows the screen. With no
// button chosen the answer is Nessuno.
programming::Carburante InizioTunnel::CarburanteScelto() const
{
    if (DirectInj(0).Value())
        return programming::Carburante::IniezioneDiretta;
    if (GPLMetano(0).Value())
        return programming::Carburante::GPL;
    if (GPLMetano(1).Value())
        return programming::Carburante::Metano;
    if (GPLMetano(2).Value())
        return programming::Carburante::Liquid;
    return programming::Carburante::Nessuno;
}

// ---- the choice -------------------------------------------------------------------------------

void InizioTunnel::ClickCarburante(int indice)
{
    AggiornoTitolo();
    const programming::Carburante c = indice == 2 ? programming::Carburante::Liquid : indice == 1 ? programming::Carburante::Metano : programming::Carburante::GPL;
    FileProdottiScelto = programming::FileProdottiDi(c);
    CartellaSoftware = programming::SottocartellaSoftwareDi(c);
    ListaSW.Clear();
    ListaLab.Clear();
    // Both lists get a row in the same pass. This keeps a file and its key at the same index, and
    // sorting or filtering one alone would break the pairing.
    for (const programming::VoceSoftware &v : programming::ElencoSW(FileProdottiScelto, SezioneProdotto)) {
        ListaSW.AddItem(v.file);
        ListaLab.AddItem(v.chiave);
    }
    // The button is set without raising its Click and the handler is then called by hand, so it
    // runs exactly once whether or not the button was chosen before.
    platform::setQuietly(TipoSW(0), [this] { TipoSW(0).setValue(true); });
    ClickTipoSW(0);
}

// Direct injection uses the product file and software list of GPL, index 0. The fuel itself stays
// apart: with this button chosen CarburanteScelto gives IniezioneDiretta, and that is what goes
// into the run's check.
void InizioTunnel::ClickDirectInj()
{
    ClickCarburante(0);
}

void InizioTunnel::PuliscoNomi()
{
    for (int i = 0; i < 3; ++i) {
        Versione(i).setCaption(QString());
        VersioneS(i).setCaption(QString());
    }
}

// Reads the name from the header of the S19 file and shows it in both label rows. With an empty
// path or an unreadable header it blanks all the labels, so the name of an earlier file is never
// left standing, and returns false.
bool InizioTunnel::MostroNome(const QString &nomeFile)
{
    const QString percorso = programming::PercorsoSoftwareAvvio(CarburanteScelto(), nomeFile);
    const std::optional<QString> letto = percorso.isEmpty() ? std::nullopt : ecu::images::LeggoIntestazioneS19(percorso);
    if (!letto) {
        PuliscoNomi();
        return false;
    }
    const QString &nome = *letto;
    // Family, then two parts of equal length. A header shorter than expected gives short or empty
    // parts, since left and mid stop at the end of the string.
    const QString parti[3] = {nome.left(LunghezzaFamiglia) + u' ', nome.mid(LunghezzaFamiglia, LunghezzaVersione) + u' ',
                              nome.mid(LunghezzaFamiglia + LunghezzaVersione, LunghezzaVersione)};
    // Each row has its own running position, starting at the left edge of the fuel frame and of
    // the first software button. These are widget pixels, not the units of Move. Texts with widths
    // of 64, 40 and 38, starting at 100, go to 100, 164 and 204.
    int x = BoxTipo.x(), xS = TipoSW(0).x();
    for (int i = 0; i < 3; ++i) {
        for (auto [etichetta, posizione] : {std::pair{&Versione(i), &x}, std::pair{&VersioneS(i), &xS}}) {
            etichetta->setCaption(parti[i]);
            const int larghezza = QFontMetrics(etichetta->font()).horizontalAdvance(parti[i]) + 4;
            etichetta->setGeometry(*posizione, etichetta->y(), larghezza, etichetta->height());
            *posizione += larghezza;
        }
    }
    return true;
}

// Index 0 takes the standard software of the product section, index 1 lets the installer pick from
// the list. The former choice is dropped first in both cases, so with index 1 SoftwareScelto stays
// empty until a row is clicked.
void InizioTunnel::ClickTipoSW(int indice)
{
    SoftwareScelto.clear();
    Segnalazione2.setCaption(QString());
    if (indice == 1) {
        ChiaveSoftware.clear();
        ListaSW.setListIndex(-1);
        ListaSW.setEnabled(true);
        ListaSW.setVisible(true);
        PuliscoNomi();
        return;
    }
    SoftwareScelto = programming::SoftwareStandardDi(FileProdottiScelto, SezioneProdotto);
    ChiaveSoftware = QString::fromLatin1(ecu::images::ChiaveStandard);
    ListaSW.setVisible(false);
    ListaSW.setEnabled(false);
    MostroNome(SoftwareScelto);
}

void InizioTunnel::ClickListaSW()
{
    const int i = ListaSW.ListIndex();
    // No row is selected, the state in which ClickTipoSW leaves the list.
    if (i < 0)
        return;
    // A file whose name cannot be read is not taken: both the file and its key are cleared, so the
    // row clicked before does not stay in force unseen.
    if (!MostroNome(ListaSW.List(i))) {
        SoftwareScelto.clear();
        ChiaveSoftware.clear();
        return;
    }
    SoftwareScelto = ListaSW.List(i);
    ChiaveSoftware = i < ListaLab.ListCount() ? ListaLab.List(i) : QString();
}

// Opens the software frame and disables the controls outside it, so that InviaTar cannot start a
// run with the software choice half made. ClickTastoOK is the way back.
void InizioTunnel::ClickAvanzate()
{
    BoxSW.setEnabled(true);
    BoxSW.setVisible(true);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxTipo, &InviaTar, &Avanzate})
        w->setEnabled(false);
    // The keys go on to the software choice, whose controls take the place of those disabled.
    (TipoSW(1).Value() ? TipoSW(1) : TipoSW(0)).setFocus(Qt::OtherFocusReason);
}

void InizioTunnel::ClickTastoOK()
{
    Segnalazione2.setCaption(QString());
    // With the list in use a row must be selected; otherwise the frame stays open with the message
    // and InviaTar stays disabled.
    if (TipoSW(1).Value() && ListaSW.ListIndex() < 0) {
        Segnalazione2.setCaption(TestoInizioTunnel("SEGNALAZIONE.13"));
        return;
    }
    BoxSW.setEnabled(false);
    BoxSW.setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxTipo, &InviaTar, &Avanzate})
        w->setEnabled(true);
    // The frame that had the focus is hidden: the keys (Page Up, Esc) go on to the choice.
    FuocoScelta();
}

// ---- the run ----------------------------------------------------------------------------------

void InizioTunnel::ClickInviaTar()
{
    kline::StatoLink &l = kline::stato();
    // Needs a live link, an enabled screen and a boot loader version that is not blank, as the
    // level passed to the check is worked out from it.
    if (!l.Collegato || !isEnabled() || l.IdentificazioneECU.VersioneCaricatore.trimmed().isEmpty())
        return;
    // A run in progress is not started again.
    if (CodiceDellaCorsa(l.CodiceRichiesta) || CodiceDellaCorsa(l.MessaggioDifferito.Codice))
        return;
    // The run opens with the security access: without its key the working image is not
    // deleted and nothing is sent.
    if (!kline::ChiaveDisponibile()) {
        Segnalazione1.setCaption(kline::TestoChiaveMancante());
        return;
    }
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    // What a former run left is cleared before the check, so a refusal below cannot leave old
    // paths or pending map writes behind.
    p.PercorsoParametri.clear();
    p.PercorsoSoftware.clear();
    p.MappeDaScrivere = false;
    shell::stato().DirezioneAvanti = true;

    programming::SceltaTunnel scelta;
    scelta.carburante = CarburanteScelto();
    scelta.livelloCaricatore = programming::LivelloCaricatoreAvvioDa(l.IdentificazioneECU.VersioneCaricatore);
    scelta.sezione = SezioneProdotto;
    scelta.software = SoftwareScelto;
    scelta.chiave = ChiaveSoftware;
    scelta.statoMotore = ecu::stato().DatiTempoReale[0].Stato[0];
    scelta.softwareEcu = l.IdentificazioneECU.SoftwareCentralina;
    // While the check runs the screen is disabled, so a further press is turned away by the test
    // at the top.
    setEnabled(false);
    const programming::EsitoTunnel esito = ControlloTunnel(scelta);
    setEnabled(true);
    if (!esito.accettato()) {
        l.CodaMessaggi.Fermo();
        Segnalazione1.setCaption(esito.testo);
        return;
    }

    const programming::CorsaTunnel &c = *esito.corsa;
    // A software that ends before its area may be cut short: nothing is deleted or sent
    // unless the installer says so.
    if (c.misuraSoftware.corto && !ConfermoSoftwareCorto(c.percorsoSoftware, c.misuraSoftware)) {
        l.CodaMessaggi.Fermo();
        Segnalazione1.setCaption(TestoSoftwareNonInviato(c.percorsoSoftware));
        return;
    }
    QFile::remove(ecu::FileParametri::PercorsoLavoro());
    // Until the read-back is whole the working files do not hold this ECU's image.
    shell::StatoShell &s = shell::stato();
    s.DatiLetti = false;
    s.MappeLette = false;
    s.InsiemiIncerti.clear();
    // The answer handlers take everything from this shared state and not from the screen, so it
    // has to be complete before the first request is deferred below.
    p.PercorsoParametri = c.percorsoParametri;
    p.PercorsoSoftware = c.percorsoSoftware;
    p.DatiParametri = c.datiParametri;
    p.DatiSoftware = c.datiSoftware;
    p.InvioSoftware = c.invioSoftware;
    p.MappeDaScrivere = c.mappeDaScrivere;
    ecu::StatoLettura &area = ecu::statoLettura();
    area.InizioArea = std::int32_t(c.inizio);
    area.FineArea = std::int32_t(c.fine);
    area.TotaleDownload = std::int32_t(c.totaleDownload);
    // The progress counter starts from zero here, and again in RipresaCollegamento when the run
    // begins anew.
    area.ContatoreAvanzamento = 0;
    Segnalazione1.setCaption(QString());
    Segnalazione.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_82"));
    const kline::IdentitaCentralina &id = l.IdentificazioneECU;
    // Remembers which ECU the run was prepared for. RipresaCollegamento compares it with the one
    // that answers after a reconnection.
    identitaAvvio_ = {id.CodiceHardware, id.Matricola, id.Codice77};
    l.ContaRitentativi = 0;
    // Last step of the start: the seed request is not sent here but left to the link after
    // IntervalloAccesso, under code 800.
    kline::ImpostoMessaggioDifferito(kline::RichiestaSeme(), PrimoCodice, TimeOutAccesso, IntervalloAccesso);
    Avanzamento.Nascondo();
}

// Judges by the request in progress, or by the deferred one when there is none. For example 820 is
// refused at once; 848 is refused with PosizioneLista at 3, a write list under way, and allowed
// with it at -1.
bool InizioTunnel::UscitaPermessa() const
{
    const kline::StatoLink &l = kline::stato();
    int codice = l.CodiceRichiesta;
    if (codice == -1)
        codice = l.MessaggioDifferito.Codice;
    if (CodiceVincolato(codice))
        return false;
    // 848 is the start map's writes before the reset, the map read-back after it.
    return codice != ecu::CodiceLettura::TunnelMappe || l.CodaMessaggi.PosizioneLista < 0;
}

// Leaves the guided installation from the button, Esc or the window's close. The order matters:
// first the permission and the question, then the link stopped, and the screen closed last.
void InizioTunnel::ClickEsciTar()
{
    if (!EsciTar.isEnabled())
        return;
    if (!UscitaPermessa()) {
        platform::beep();
        return;
    }
    if (!shell::ConfermoAbbandonoGuidata())
        return;
    // A run not yet past its date write stops here: nothing more goes to the ECU.
    kline::StatoLink &l = kline::stato();
    kline::FermoSequenze();
    ecu::ChiudoFileProgrammazione();
    // A request of the run may still wait for its answer. Its timer is stopped and sending is
    // allowed again; otherwise the timeout would still fire for a run given up, and the link would
    // stay blocked.
    if (CodiceDellaCorsa(l.CodiceRichiesta)) {
        l.TimeOutReq.fermo();
        l.PossoInviare = true;
    }
    l.CodiceRichiesta = -1;
    shell::StatoShell &s = shell::stato();
    s.ProceduraGuidataAttiva = false;
    s.DirezioneAvanti = false;
    // A run that erased and did not complete: the car is not to be driven so.
    ecu::AvvisoEcuNonIntegra();
    shell::ChiudoVideata(*this, false);
    shell::AggiornoTitoloPrincipale();
}

void InizioTunnel::NascondoBarra()
{
    Avanzamento.Nascondo();
}

// Common end of a run that was refused or met another ECU: closes the programming files, stops the
// write queue, shows the reason and gives the screen back. It leaves CodiceRichiesta alone, so
// callers that need it cleared do so themselves.
void InizioTunnel::FineCorsa(const QString &testo1)
{
    ecu::ChiudoFileProgrammazione();
    kline::stato().CodaMessaggi.Fermo();
    Segnalazione1.setCaption(testo1);
    Segnalazione.setCaption(QString());
    Avanzamento.Fine();
    EsciTar.setEnabled(true);
    setEnabled(true);
    platform::resetPointer();
}

// Handles a lost answer in three ways: at 826 the run waits to go on, at 800 it waits to start
// again, and at other codes of the band it is over. At 810, for instance, the queue is emptied,
// the failure is shown and the progress ended.
void InizioTunnel::TimeOutCollegamento(int codice)
{
    // Comes before the band test, so that a lost keep-alive gives the screen back as well.
    setEnabled(true);
    if (!CodiceDellaCorsa(codice))
        return;
    if (codice == CodiceRipresa) {
        kline::stato().CodaMessaggi.Fermo();
        Segnalazione1.setCaption(QString());
        Segnalazione.setCaption(QString());
        // The run goes on through the reconnection: its share given up for the busy bar at
        // once, never a moment without a bar.
        Avanzamento.Nascondo();
        EsciTar.setEnabled(true);
        return;
    }
    kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    ecu::ChiudoFileProgrammazione();
    // The position goes back before the list, so no write is in progress. The -1 in the first
    // entry below then marks the list itself as empty.
    coda.PosizioneLista = -1;
    // At 800 the run starts again after the reconnection, its map writes still queued.
    if (codice != PrimoCodice)
        coda.CodiceLista[0] = -1;
    // After a refusal the ECU is reset and the link tested (890, 891): their silence is no
    // cause of its own, and the refusal stays told.
    if (codice < CodiceResetRinuncia)
        Segnalazione1.setCaption(TestoInizioTunnel("SEGNALAZIONE.5"));
    Segnalazione.setCaption(QString());
    // Only a run not past its security access starts again after the reconnection.
    if (codice == PrimoCodice)
        NascondoBarra();
    else
        Avanzamento.Fine();
    EsciTar.setEnabled(true);
}

// Decides what follows a reconnection: 800 repeats the run from the security access, 826 starts
// the read-back, and any other code only clears the request.
void InizioTunnel::RipresaCollegamento(int codice)
{
    kline::StatoLink &l = kline::stato();
    const shell::Modello modello = shell::edizione().modello();
    // For these two models the step ends with the reconnection, whatever the code: the guided
    // installation is closed without a read-back and without a next step.
    if (modello == shell::Modello::TKR || modello == shell::Modello::TKRHVP) {
        kline::FermoSequenze();
        l.CodiceRichiesta = -1;
        shell::StatoShell &s = shell::stato();
        s.ProceduraGuidataAttiva = false;
        s.DirezioneAvanti = false;
        platform::resetPointer();
        ecu::AvvisoEcuNonIntegra();
        shell::ChiudoVideata(*this, false);
        shell::AggiornoTitoloPrincipale();
        return;
    }
    const auto altra = kline::ConfrontoCentralina(identitaAvvio_, l.IdentificazioneECU);
    // Only these two codes go on to work with the ECU, so only for them does its identity matter.
    if ((codice == PrimoCodice || codice == CodiceRipresa) && altra) {
        // Another ECU answered: the start calibration prepared for the one before does not go
        // to it, and its image is not taken for the one programmed. Told as every run tells it.
        qWarning().noquote() << "start calibration stopped at" << codice << ": another ECU answered the reconnection";
        kline::FermoSequenze();
        l.CodiceRichiesta = -1;
        l.PossoInviare = true;
        FineCorsa(kline::TestoAltraCentralina(*altra));
        return;
    }
    switch (codice) {
    case PrimoCodice:
        // Sending is held back until the request below is made, so that nothing else slips in
        // before the security access.
        l.PossoInviare = false;
        setEnabled(false);
        Segnalazione1.setCaption(QString());
        Segnalazione.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_82"));
        // The run is repeated from its beginning, so progress counted before the break no longer
        // holds.
        ecu::statoLettura().ContatoreAvanzamento = 0;
        kline::InvioRichiesta(kline::RichiestaSeme(), PrimoCodice, TimeOutAccesso);
        Avanzamento.Nascondo();
        return;
    case CodiceRipresa: {
        l.CodiceRichiesta = -1;
        // The read-back has to start without a working file, so that no part of an earlier image
        // can pass for what the ECU now holds.
        QFile::remove(ecu::FileParametri::PercorsoLavoro());
        // Leaves the ECU the usual pause between messages before the first block is asked for.
        platform::Attendo(ecu::richieste().PausaTraMessaggi());
        ecu::StatoLettura &area = ecu::statoLettura();
        area.InizioArea = std::int32_t(ecu::FileParametri::PrimoIndirizzo);
        area.FineArea = std::int32_t(ecu::FileParametri::UltimoIndirizzo);
        // The reading position and the bar both start again with the parameter area; the values
        // left by the download describe a different area.
        area.IndirizzoCorrente = area.InizioArea;
        area.ValoreBarra = 0;
        area.MassimoBarra = ecu::BlocchiParametri;
        Avanzamento.Valore(0, ecu::BlocchiParametri);
        Segnalazione1.setCaption(QString());
        Segnalazione.setCaption(shell::SostituiscoMarcatore(TestoInizioTunnel("SEGNALAZIONE.7"), QStringLiteral("Fxx"),
                                                            shell::edizione().EstImmagine));
        // Given back only now, with the area and bar ready, because the first answer will rely on
        // them.
        l.PossoInviare = true;
        kline::ImpostoMessaggioDifferito(ecu::RichiestaParametri(ecu::FileParametri::PrimoIndirizzo, ecu::ParoleBloccoParametri),
                                         ecu::CodiceLettura::TunnelParametri, ecu::TimeOutBlocco, ecu::IntervalloAvvio);
        return;
    }
    default:
        l.CodiceRichiesta = -1;
        return;
    }
}

// Called for a refusal under any code from 800 to 899. A refusal at 820 shows the reason and
// defers a reset under 890; if that is refused in turn, 890 is not below the limit and no further
// reset follows, so the two cannot loop.
void InizioTunnel::RinunciaCorsa(int codice)
{
    // The ECU answered and refused: said with its reason, not as a silence.
    FineCorsa(shell::CompongoTesto(QStringLiteral("InizioTunnel"), QStringLiteral("SEGNALAZIONE.17"),
                                   {kline::stato().MotivoRinuncia}));
    // The ECU is reset once; a refusal of that reset or of the test after it gives up quietly.
    if (codice < CodiceResetRinuncia)
        kline::ImpostoMessaggioDifferito(kline::RichiestaReset(), CodiceResetRinuncia, TimeOutAccesso,
                                         IntervalloAccesso);
}

// Ends a successful step: the working image is declared whole, the link goes back to its
// keep-alive and the next guided step opens. It undoes the flags that ClickInviaTar cleared, and
// is reached only through the end of the map read-back.
void InizioTunnel::FineLettura()
{
    // The working files now hold the image of the ECU just programmed.
    shell::StatoShell &s = shell::stato();
    s.DatiLetti = true;
    s.MappeLette = true;
    // What was just read matches the ECU, so no edit is pending.
    s.ParametriModificati = false;
    s.MappeModificate = false;
    kline::StatoLink &l = kline::stato();
    l.CodiceRichiesta = -1;
    // The sequence is stopped before the keep-alive is set and its timer started; the other way
    // round the stop could end the new one.
    l.SequenzaMessaggi.Fermo();
    kline::ImpostoMantenimento();
    l.TentativiFalliti = 0;
    l.PossoInviare = true;
    l.InvioMessaggio.avvio(IntervalloMantenimento);
    platform::resetPointer();
    // The screen may be gone after this call, so the lines below use no member; s refers to the
    // shell's own state.
    shell::ScaricoVideata(this);
    // The step's caption goes with it; the next step puts its own.
    shell::AggiornoTitoloPrincipale();
    // The count goes up first, so the step opened is the next one: from 3 it opens 4.
    ++s.PassoGuidato;
    shell::AproPassoGuidato(s.PassoGuidato);
}

// ---- layout -----------------------------------------------------------------------------------

void InizioTunnel::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    screens::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    // The type frame and the software frame side by side, centred.
    const int yBox = 1100;
    // With w = 12000 the two frames and their gap take 9700, so the left one starts at 1150 and
    // the right one at 5650. With w = 9000 the result would be -350, and the margin of 300 is used
    // instead.
    const int xTipo = std::max(Spazio, (w - LarghezzaTipo - Spazio - LarghezzaSW) / 2);
    // Four rows of 400, three fuels and direct injection, with 350 above and 100 below: 2050 in
    // all.
    const int altezzaTipo = 350 + 4 * 400 + 100;
    BoxTipo.Move(xTipo, yBox, LarghezzaTipo, altezzaTipo);
    for (int i = 0; i < 3; ++i)
        GPLMetano(i).Move(200, 350 + i * 400, LarghezzaTipo - 400, AltezzaRiga);
    DirectInj(0).Move(200, 350 + 3 * 400, LarghezzaTipo - 400, AltezzaRiga);
    const int xSW = xTipo + LarghezzaTipo + Spazio;
    BoxSW.Move(xSW, yBox, LarghezzaSW, 3700);
    for (int i = 0; i < 2; ++i)
        TipoSW(i).Move(200, 350 + i * 400, LarghezzaSW - 400, AltezzaRiga);
    for (int i = 0; i < 3; ++i)
        VersioneS(i).Move(200 + i * 900, 1150, 900, AltezzaRiga);
    ListaSW.Move(200, 1550, LarghezzaSW - 400, 1100);
    ListaLab.Move(200, 1550, 10, 10);
    Segnalazione2.Move(200, 2750, LarghezzaSW - 400 - LarghezzaTasto - 200, 2 * AltezzaRiga);
    TastoOK.Move(LarghezzaSW - 200 - LarghezzaTasto, 3100, LarghezzaTasto, AltezzaTasto);
    // The name labels and Avanzate under the type frame.
    const int yNomi = yBox + altezzaTipo + 100;
    for (int i = 0; i < 3; ++i)
        Versione(i).Move(xTipo + i * 900, yNomi, 900, AltezzaRiga);
    Avanzate.Move(xTipo, yNomi + AltezzaRiga + 150, LarghezzaTasto, AltezzaTasto);
    // ESCI centred at the bottom with INVIA at its right, the bar and the texts above them.
    const int yEsci = h - int(1.2 * AltezzaTasto);
    EsciTar.Move((w - LarghezzaTasto) / 2, yEsci, LarghezzaTasto, AltezzaTasto);
    InviaTar.Move((w - LarghezzaTasto) / 2 + LarghezzaTasto + Spazio, yEsci, LarghezzaTasto, AltezzaTasto);
    // The lower part is built upwards from the buttons: the bar ends 150 above them, and each text
    // keeps a gap of 100 to what lies below it.
    const int yBarra = yEsci - 400;
    const int larghezzaTesti = std::max(3000, w - 2 * Spazio);
    BarraLettura.Move(Spazio, yBarra, larghezzaTesti, 250);
    Segnalazione1.Move(Spazio, yBarra - 2 * AltezzaRiga - 100, larghezzaTesti, 2 * AltezzaRiga);
    Segnalazione.Move(Spazio, yBarra - 4 * AltezzaRiga - 200, larghezzaTesti, 2 * AltezzaRiga);
    EsciTar.setVisible(true);
    InviaTar.setVisible(true);
    EsciTar.setEnabled(true);
    // The moves above put the name labels back to a fixed width of 900. MostroNome fits them to
    // their text again, and needs the frame already in its new place because it starts from
    // BoxTipo.x().
    if (!SoftwareScelto.isEmpty())
        MostroNome(SoftwareScelto);
}

// ---- registration -------------------------------------------------------------------------------

void RegistroInizioTunnel()
{
    shell::RegistroVideata(QStringLiteral("InizioTunnel"),
                           [](QWidget *parent) { return std::make_unique<InizioTunnel>(parent); });
    kline::PassiVideata passi;
    passi.TimeOut = screens::PassoAperta<InizioTunnel>(&InizioTunnel::TimeOutCollegamento);
    passi.Ripresa = screens::PassoAperta<InizioTunnel>(&InizioTunnel::RipresaCollegamento);
    kline::RegistroPassiVideata(shell::CodiceVideata::InizioTunnel, passi);
    kline::RegistroBandaNegativa(PrimoCodice, UltimoCodice, screens::PassoAperta<InizioTunnel>(&InizioTunnel::RinunciaCorsa));
}

InizioTunnel *InizioTunnelAperta()
{
    return screens::AperturaVideata<InizioTunnel>::Aperta();
}

} // namespace screens
