#include "screens/automapping/MappaLight.h"

#include "ecu/FileLavoro.h"
#include "catalog/Catalogo.h"
#include "ecu/ErroreValore.h"
#include "ecu/Parametri.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "platform/forms/NumberFormat.h"
#include "screens/CodaScritture.h"
#include "screens/automapping/AcquisizioneLight.h"
#include "screens/Disposizione.h"
#include "screens/UscitaTaratura.h"
#include "screens/FiltroCaselle.h"
#include "screens/automapping/ComandiLight.h"
#include "screens/automapping/LightComune.h"
#include "screens/automapping/ScrittureLight.h"
#include "shell/Avvio.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/SceltaMappa.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace screens {

namespace {

namespace C = ecu::CodiceLight;
namespace S = ecu::SlotLight;
using platform::CommandButton;

constexpr std::uint8_t LidComandoCommutatore = 0xCE;
constexpr auto NomeSceltaMappa = "SceltaMappa";

QString TestoSegnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

// While one of the screen's questions is open no new request goes out (the answer in flight
// is still taken): the send timer is held, and started again when the question closes unless
// the link restarted it meanwhile.
class DomandaAperta
{
public:
    DomandaAperta() : invio_(kline::stato().InvioMessaggio.enabled())
    {
        kline::stato().InvioMessaggio.fermo();
        Notifico();
    }
    ~DomandaAperta()
    {
        if (invio_ && !kline::stato().InvioMessaggio.enabled()) {
            kline::stato().InvioMessaggio.setEnabled(true);
            Notifico();
        }
    }
    DomandaAperta(const DomandaAperta &) = delete;
    DomandaAperta &operator=(const DomandaAperta &) = delete;

private:
    static void Notifico()
    {
        if (kline::agganci().TimerCambiati)
            kline::agganci().TimerCambiati();
    }
    bool invio_;
};

// A number in a box's format with the locale's decimal separator, as the installer types it.
QString NumeroLocale(double valore, const QString &formato)
{
    return platform::formatNumber(valore, formato, QString(shell::stato().SeparatoreDecimale));
}

int Chiedo(const char *chiave, int stile, const char *titolo)
{
    DomandaAperta domanda;
    return shell::VisualizzoMessaggio(TestoSegnalazioni(chiave), stile, TestoSegnalazioni(titolo), 0);
}

// The run's acquisitions the leaving left in the working files alone, and the way to the
// write-back that takes them into the ECU: told after the leaving's message, in its box.
void DicoAcquisizioniInAttesa(const ecu::AcquisizioniSoloNelFile &inAttesa)
{
    if (inAttesa.Nessuna())
        return;
    const QString sezione = QStringLiteral("MappaLight");
    QStringList quali;
    if (inAttesa.puntiBenzina)
        quali << shell::LeggoTesto(sezione, QStringLiteral("ACQUISIZIONE.0"));
    if (inAttesa.tempoMinimo)
        quali << shell::LeggoTesto(sezione, QStringLiteral("ACQUISIZIONE.1"));
    kline::AvvisoInterruzione(
        shell::CompongoTesto(sezione, QStringLiteral("ATTESARISCRITTURA"), {quali.join(QStringLiteral(", "))}));
}

} // namespace

MappaLight *MappaLightAperta()
{
    return AperturaVideata<MappaLight>::Aperta();
}

namespace {

const QByteArray ChiaveLinea = kline::RichiestaScrittura(ecu::LidLight);

} // namespace

MappaLight::MappaLight(QWidget *parent)
    : platform::Form(parent),
      scritture_(*this, shell::CodiceVideata::MappaLight,
                 {InsiemeDiRecord<ecu::ParametroCentralina>(
                     ChiaveLinea, kline::NomeInsieme(ChiaveLinea),
                     [] {
                         auto &l = ecu::parametri().ParametriLight;
                         return std::vector<ecu::ParametroCentralina *>{&l[S::M], &l[S::Q], &l[S::TonMin],
                                                                        &l[S::ConfigSensori]};
                     },
                     [this] { VisualizzoDati(); })}),
      // Closed from outside (a link-up that finds the ECU needing new software): the screen
      // leaves as Esc leaves it, with the save question and the exit writes.
      apertura_(*this, {PostoUscita(*this, [this] {
                    int tasto = platform::key::Escape;
                    GestiscoTastiUscita(tasto, 0, Esci, EsciTar, AvantiTar, IndietroTar);
                })})
{
    setObjectName(QStringLiteral("MappaLight"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    Unload = [](bool &) { catalog::ChiudoDBSensori(); };
    // M and Q in the line box marked while the ECU holds other values.
    scritture_.Aggiorno = [this] {
        const std::vector<int> voci = scritture_.VociNonPrese(ChiaveLinea);
        for (auto [voce, dato] : {std::pair{0, 4}, std::pair{1, 8}})
            SegnoNonPreso(DatiG(dato), std::find(voci.begin(), voci.end(), voce) != voci.end());
    };
    Apertura();
}

MappaLight::~MappaLight() = default;

QString MappaLight::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(QStringLiteral("MappaLight"), chiave);
}

QString MappaLight::Testo(const QString &chiave, const QStringList &valori) const
{
    return shell::CompongoTesto(QStringLiteral("MappaLight"), chiave, valori);
}

bool MappaLight::ModelloCommutatore() const
{
    const auto &e = shell::edizione();
    return e.EdizioneV93M || e.EdizioneTKR || e.EdizioneTKRHVP;
}

// ---- opening -----------------------------------------------------------------------------

void MappaLight::Apertura()
{
    auto &sh = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxRetta, &BoxMolt, &BoxNoMappa, &BoxMappa(0),
                                                       &BoxMappa(1), &BoxTasti})
        ColoroSfondo(*w, sfondo);
    for (int k = 0; k < 3; ++k)
        for (QWidget *o : std::initializer_list<QWidget *>{&SelezionoB(k), &SelezionoG(k)})
            ColoroSfondo(*o, sfondo);
    sh.VideataAttiva = shell::CodiceVideata::MappaLight;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    ecu::Parametri &p = ecu::parametri();
    PreparoMappaLight(p);
    PassoIniziale = sh.PassoGuidato;
    ecu::StatoLight &s = ecu::statoLight();
    s.ErroreMassimoLight = ErrMax.Value();
    s.DeltaPortataIniziale = DeltaPortataDaPercento(DeltaPIni.Value());
    DatoErrMax.setCaption(QString::number(ErrMax.Value()));
    PortataIni.setCaption(QString::number(DeltaPIni.Value()));
    LabPerc.setCaption(QString::number(PercErr.Value()));
    Commutatore.setVisible(ModelloCommutatore());
    Commutatore.setEnabled(ModelloCommutatore());
    if (ModelloCommutatore())
        MostroCellaCommutatore(0);
    AzzeroPunti(0, 2);

    // The working files give the line shown until the ECU's is read; the start read then
    // replaces it and both copies.
    rifiuto_.Prendo(ecu::LeggoParametriLight(ecu::FileParametri::PercorsoLavoro(), ecu::FileMappe::PercorsoLavoro()));
    VisualizzoDati();
    AbilitoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar);
    AvantiTar.setEnabled(false);
    Disposizione();
    AvvioLettureMappaLight();
    rifiuto_.Dico();
}

void MappaLight::VisualizzoDati()
{
    const auto &l = ecu::parametri().ParametriLight;
    DatiG(4).setCaption(TestoLineaLight(l[S::M]));
    DatiG(8).setCaption(TestoLineaLight(l[S::Q]));
    DatoCil(2).setText(AllineatoA(TestoLineaLight(l[S::Cilindrata]), 8));
}

void MappaLight::MostroApertura(ecu::AperturaMappaLight apertura)
{
    // The light set as the ECU holds it.
    scritture_.Letto();
    using A = ecu::AperturaMappaLight;
    if (apertura == A::SenzaMAP) {
        Segnalazione2.setCaption(Testo(QStringLiteral("SEGNALAZIONE.16")));
        for (QWidget *w : std::initializer_list<QWidget *>{&BoxMappa(0), &BoxMappa(1), &Segnalazione, &BoxTasti,
                                                           &OKScollegato}) {
            w->setVisible(false);
            w->setEnabled(false);
        }
        OKCollegato.setVisible(true);
        OKCollegato.setEnabled(true);
        Commutatore.setEnabled(ModelloCommutatore());
        BoxNoMappa.setVisible(true);
        BoxNoMappa.setEnabled(true);
        BoxNoMappa.raise();
        // The changeover button stands between the frames the box covers: it stays usable.
        Commutatore.raise();
        return;
    }
    const bool pronta = apertura == A::Pronta;
    Segnalazione.setCaption(Testo(pronta ? QStringLiteral("SEGNALAZIONE.0") : QStringLiteral("SEGNALAZIONE.15")));
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxMappa(0), &BoxMappa(1), &DatoCil(2), &Avanzate, &BoxTasti})
        w->setEnabled(pronta);
}

// ---- the MAP-sensor box --------------------------------------------------------------------

bool MappaLight::AttendoSensoreMAP() const
{
    return BoxNoMappa.Enabled() && OKCollegato.Enabled();
}

void MappaLight::ChiudoBoxNoMappa()
{
    Segnalazione.setCaption(Testo(QStringLiteral("SEGNALAZIONE.0")));
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxMappa(0), &BoxMappa(1), &Segnalazione, &BoxTasti}) {
        w->setVisible(true);
        w->setEnabled(true);
    }
    Commutatore.setEnabled(ModelloCommutatore());
    BoxNoMappa.setVisible(false);
    BoxNoMappa.setEnabled(false);
}

void MappaLight::MostroBoxRimozione(bool commutatoreAbilitato)
{
    Segnalazione2.setCaption(Testo(QStringLiteral("SEGNALAZIONE.17")));
    OKCollegato.setEnabled(false);
    OKCollegato.setVisible(false);
    OKScollegato.setEnabled(true);
    OKScollegato.setVisible(true);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxMappa(0), &BoxMappa(1), &Segnalazione, &BoxTasti}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    Commutatore.setEnabled(commutatoreAbilitato && ModelloCommutatore());
    BoxNoMappa.setEnabled(true);
    BoxNoMappa.setVisible(true);
    BoxNoMappa.raise();
    Commutatore.raise();
}

void MappaLight::ClickOKCollegato()
{
    if (rifiuto_.Rifiutato())
        return;
    try {
        DichiaroSensoreMAPLight();
    } catch (const ecu::ErroreValore &) {
        shell::VisualizzoMessaggio(Testo(QStringLiteral("NONSCRITTO")), shell::Tasti::OK, TestoSegnalazioni("TITOLO_1"), 0);
    }
}

void MappaLight::ClickOKScollegato()
{
    InvioUscita([this] { RitiroSensoreMAPLight(SalvataggioScelto); });
}

// ---- run controls ----------------------------------------------------------------------------

void MappaLight::AzzeroPunti(int primoBenzina, int ultimoGas)
{
    for (int k = primoBenzina; k <= 2; ++k) {
        PallinoB(k).setColore(platform::colour::White);
        NAcqB(k).setCaption(QString());
        DatiG(0).setCaption(QString());
    }
    for (int k = ultimoGas; k >= 0; --k) {
        PallinoG(k).setColore(platform::colour::White);
        NAcqG(k).setCaption(QString());
    }
}

void MappaLight::RitiroOpzioni()
{
    for (int k = 0; k < 3; ++k)
        for (platform::OptionButton *o : {&SelezionoB(k), &SelezionoG(k)}) {
            o->setEnabled(false);
            o->setVisible(false);
            // One option of a group cannot be cleared while the group is exclusive.
            o->setAutoExclusive(false);
            o->setValue(false);
            o->setAutoExclusive(true);
        }
}

void MappaLight::ClickStart()
{
    // A refused working file: no run, its line would have nowhere to go.
    if (rifiuto_.Rifiutato()) {
        platform::beep();
        return;
    }
    const auto &sh = shell::stato();
    IngressoStartLight ingresso;
    ingresso.guidata = sh.ProceduraGuidataAttiva;
    ingresso.sceltaMappa = [] {
        shell::stato().RispostaMessaggio = shell::Risposta::Chiuso;
        DomandaAperta domanda;
        return shell::AproVideataModale(QString::fromLatin1(NomeSceltaMappa));
    };
    ingresso.cilindrata = DatoCil(2).Text();
    const RisultatoStartLight r = AvvioPuntoLight(ingresso, ecu::parametri());
    if (r.esito == EsitoStartLight::Ignorato)
        return;
    if (r.esito == EsitoStartLight::ScritturaInCorso) {
        MostroSegnalazione1(QString::fromLatin1(r.segnalazione));
        return;
    }
    if (r.primoPunto) {
        DatoDC(6).setCaption(QString());
        DatoDC(7).setCaption(QString());
        DatoDC(7).setBackColor(platform::colour::White);
    }
    if (r.esito == EsitoStartLight::CilindrataErrata) {
        DatoCil(2).setBackColor(platform::colour::Red);
        DatoCil(2).setFocus();
        return;
    }
    ClickAnnullaErr();
    RitiroOpzioni();
    Segnalazione1.setCaption(QString());
    if (r.esito == EsitoStartLight::Rifiutato) {
        MostroSegnalazione1(QString::fromLatin1(r.segnalazione));
        return;
    }
    if (r.esito != EsitoStartLight::Accettato)
        return;
    Segnalazione.setCaption(QString());
    if (r.punto && !r.punto->gas)
        DatoDC(3).setCaption(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{&DatoCil(2), &TastoStart, &IndietroTar, &Precedente})
        w->setEnabled(false);
    Precedente.setVisible(false);
    TastoStop.setEnabled(true);
    TastoStop.setFocus();
    AzzeroPunti(r.primoBenzina, r.ultimoGas);
}

void MappaLight::ClickStop()
{
    const bool opzioni = SelezionoB(0).Enabled();
    const RisultatoStopLight r = FermoPuntoLight(opzioni, FaseScelta);
    if (!r.eseguito)
        return;
    if (opzioni)
        for (int k = 0; k < 3; ++k)
            for (platform::OptionButton *o : {&SelezionoB(k), &SelezionoG(k)}) {
                o->setVisible(false);
                o->setEnabled(false);
            }
    if (r.scartato) {
        const int k = r.scartato->indice;
        (r.scartato->gas ? NAcqG(k) : NAcqB(k)).setCaption(QString());
        (r.scartato->gas ? PallinoG(k) : PallinoB(k)).setColore(platform::colour::White);
    }
    if (!r.segnalazione)
        return;
    Segnalazione.setCaption(Testo(QString::fromLatin1(r.segnalazione)));
    Precedente.setEnabled(r.ripeti);
    Precedente.setVisible(r.ripeti);
    Segnalazione1.setCaption(QString());
    DatoCil(2).setEnabled(true);
    TastoStart.setEnabled(true);
    IndietroTar.setEnabled(shell::stato().ProceduraGuidataAttiva);
    TastoStop.setEnabled(false);
}

void MappaLight::ClickPrecedente()
{
    const RisultatoRipetiLight r = RipetoPuntoLight();
    if (!r.eseguito)
        return;
    Segnalazione1.setCaption(QString());
    TastoStart.setEnabled(true);
    TastoStart.setVisible(true);
    for (CommandButton *b : {&Restart, &Precedente}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    IndietroTar.setEnabled(false);
    const ecu::StatoLight &s = ecu::statoLight();
    for (int k = 0; k < 3; ++k) {
        const auto i = std::size_t(k);
        for (auto [o, acquisito] : {std::pair{&SelezionoB(k), s.AcquisizioniBenzina.Acquisito[i]},
                                    std::pair{&SelezionoG(k), s.AcquisizioniGas.Acquisito[i]}}) {
            o->setEnabled(acquisito);
            o->setVisible(acquisito);
        }
    }
    if (!r.preselezionato)
        return;
    platform::OptionButton &o =
        r.preselezionato->gas ? SelezionoG(r.preselezionato->indice) : SelezionoB(r.preselezionato->indice);
    // Setting the option runs its Click, as the installer's choice does.
    if (o.Value())
        o.Click();
    else
        o.setValue(true);
}

void MappaLight::ClickSeleziono(bool gas, int indice)
{
    const platform::OptionButton &o = gas ? SelezionoG(indice) : SelezionoB(indice);
    if (!o.Enabled() || !o.Value())
        return;
    const SceltaPuntoLight scelta = ScelgoPuntoLight({gas, indice}, FaseScelta);
    MostroIndicazioneCommutatore(scelta.commutatore);
    Segnalazione.setCaption(Testo(QString::fromLatin1(scelta.segnalazione)));
}

void MappaLight::ClickRestart()
{
    Segnalazione.setCaption(Testo(QStringLiteral("SEGNALAZIONE.0")));
    Segnalazione1.setCaption(QString());
    TastoStart.setEnabled(true);
    TastoStart.setVisible(true);
    for (CommandButton *b : {&Precedente, &Restart}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    IndietroTar.setEnabled(false);
    RiavvioRunLight(FaseScelta);
    RitiroOpzioni();
    AzzeroPunti(0, 2);
}

void MappaLight::ClickCommutatore()
{
    const kline::StatoLink &l = kline::stato();
    if (!l.PossoInviare || !l.Collegato || !ModelloCommutatore())
        return;
    const QByteArray comando = kline::RichiestaScrittura(LidComandoCommutatore, std::uint8_t(ByteCommutatoreLight()));
    AccodoScrittura(comando, 0, false, C::FineFase);
}

// ---- the advanced box --------------------------------------------------------------------------

void MappaLight::ClickAvanzate()
{
    ecu::StatoLight &s = ecu::statoLight();
    DatoCil(0).setText(AllineatoA(NumeroLocale(s.KCarburante, QStringLiteral("#0.000")), 8));
    DatoCil(1).setText(AllineatoA(platform::formatNumber(s.MAPZeroLight, u"#0"), 8));
    s.ErroreMassimoLight = ErrMax.Value();
    for (int i : DatoTT2.indexes())
        DatoTT2(i).setCaption(QString());
    for (int i : BarraTT2.indexes())
        BarraTT2(i).setValue(BarraTT2(i).Min());
    DeltaPIni.setEnabled(s.FaseLight <= ecu::FaseRun::GasPunto2);
    DisponoBoxMolt();
    BoxMolt.setEnabled(true);
    BoxMolt.setVisible(true);
    BoxMolt.raise();
}

void MappaLight::ClickOKErr()
{
    ecu::StatoLight &s = ecu::statoLight();
    kline::stato().PosCiclico = 0;
    s.ErroreMassimoLight = ErrMax.Value();
    if (DeltaPIni.Enabled())
        s.DeltaPortataIniziale = DeltaPortataDaPercento(DeltaPIni.Value());
    s.KCarburante = shell::ConvertoTestoInNumero(DatoCil(0).Text());
    s.MAPZeroLight = shell::ConvertoTestoInNumero(DatoCil(1).Text());
    BoxMolt.setEnabled(false);
    BoxMolt.setVisible(false);
    if (TastoStart.Enabled() && TastoStart.Visible())
        TastoStart.setFocus();
    else if (Restart.Enabled() && Restart.Visible())
        Restart.setFocus();
}

void MappaLight::ClickAnnullaErr()
{
    const ecu::StatoLight &s = ecu::statoLight();
    kline::stato().PosCiclico = 0;
    ErrMax.setValue(int(std::lround(s.ErroreMassimoLight)));
    if (DeltaPIni.Enabled())
        DeltaPIni.setValue(PercentoDaDeltaPortata(s.DeltaPortataIniziale));
    BoxMolt.setEnabled(false);
    BoxMolt.setVisible(false);
}

// ---- leaving ---------------------------------------------------------------------------------

bool MappaLight::ControlloCambiamenti() const
{
    const auto &l = ecu::parametri().ParametriLight;
    return l[S::M].Valore != l[S::M].ValoreSalvato || l[S::Q].Valore != l[S::Q].ValoreSalvato;
}

bool MappaLight::CorsaInCorso()
{
    const ecu::StatoLight &s = ecu::statoLight();
    if (s.FaseLight == ecu::FaseRun::Nessuna || s.FaseLight == ecu::FaseRun::Finita)
        return false;
    if (s.FaseLight != ecu::FaseRun::AttesaMinimo)
        return true;
    // Waiting for the petrol idle point: a run only when a point is taken already (a point
    // chosen again with the option buttons).
    for (const ecu::AcquisizioneLight *punti : {&s.AcquisizioniBenzina, &s.AcquisizioniGas})
        for (std::size_t k = 0; k < punti->Acquisito.size(); ++k)
            if (punti->Acquisito[k] || punti->Campioni[k] > 0)
                return true;
    return false;
}

bool MappaLight::ConfermoUscitaCorsa()
{
    if (!CorsaInCorso())
        return true;
    const ecu::StatoLight &s = ecu::statoLight();
    int presi = 0;
    for (const ecu::AcquisizioneLight *punti : {&s.AcquisizioniBenzina, &s.AcquisizioniGas})
        for (bool acquisito : punti->Acquisito)
            presi += acquisito ? 1 : 0;
    DomandaAperta domanda;
    return shell::VisualizzoMessaggio(Testo(QStringLiteral("CORSAINCORSO"), {QString::number(presi)}),
                                      shell::Tasti::SiNo | shell::Tasti::IconaDomanda, TestoSegnalazioni("TITOLO_1"), 1)
        == shell::Risposta::Si;
}

bool MappaLight::Uscita()
{
    auto &sh = shell::stato();
    // Asked again while the exit writes wait (the ECU silent): they are given up and the
    // leaving ends with what the ECU took.
    if (scritture_.InUscita()) {
        scritture_.AbbandonoUscita();
        return true;
    }
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working files was read: nothing goes back, to them or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        Chiudo(false);
        return true;
    }
    // A write refused while a question of the leaving waits is told by the answer's path:
    // with the screen open where it stays, by the leaving's own message once it has closed.
    DomandaUscita domanda(&scritture_);
    // A run in progress is left only on purpose: a stray Esc loses no point.
    if (!ConfermoUscitaCorsa()) {
        sh.PassoGuidato = PassoIniziale;
        return false;
    }
    ClickAnnullaErr();
    SalvataggioScelto = false;
    if (!ControlloCambiamenti()) {
        domanda.Lascio();
        EscoMappaLight();
        return true;
    }
    const int risposta = Chiedo("SEGNALAZIONE_55", shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda, "TITOLO_2");
    if (risposta == shell::Risposta::Si) {
        // The screen is tuning option 10 whichever way the menu opened it (OpzioneScelta is
        // set only when the image is read first), and the confirmation of the exit write
        // looks at that element. The run is saved once the ECU has answered the line.
        sh.VideataModificata[OpzioneMappaLight] = !sh.ProceduraGuidataAttiva;
        SalvataggioScelto = true;
    } else if (risposta != shell::Risposta::No) {
        sh.PassoGuidato = PassoIniziale;
        return false;
    }
    // The exit writes carry the line again (Yes) or put back the one of this opening (No): what
    // the ECU did not take so far is theirs to tell. Only a Yes whose writes cannot go keeps
    // the screen (TermineUscita).
    if (SalvataggioScelto && !SensoreMAPDichiaratoLight())
        domanda.Consegno();
    else
        domanda.Lascio();
    if (SensoreMAPDichiaratoLight()) {
        EscoMappaLight();
        return true;
    }
    if (!InvioUscita([this] { MandoUscitaLight(SalvataggioScelto); })) {
        sh.PassoGuidato = PassoIniziale;
        return false;
    }
    return true;
}

bool MappaLight::InvioUscita(const std::function<void()> &invio)
{
    // What is in flight ends first; a value that does not fit is known only when the writes go
    // at once.
    auto fuoriCampo = std::make_shared<bool>(false);
    scritture_.Dopo(
        [this, invio, fuoriCampo] {
            scritture_.Uscita(
                SalvataggioScelto,
                [this, &invio, &fuoriCampo] {
                    const int prima = serviziCoda().Avviate();
                    try {
                        invio();
                    } catch (const ecu::ErroreValore &) {
                        *fuoriCampo = true;
                        shell::VisualizzoMessaggio(Testo(QStringLiteral("NONSCRITTO")), shell::Tasti::OK,
                                                   TestoSegnalazioni("TITOLO_1"), 0);
                        return false;
                    }
                    return serviziCoda().Avviate() != prima;
                },
                [this](ScrittureVideata::EsitoUscita e) { TermineUscita(e); });
        },
        SalvataggioScelto);
    return !*fuoriCampo;
}

void MappaLight::TermineUscita(ScrittureVideata::EsitoUscita esito)
{
    // Nothing went (a value that does not fit, told): the screen stays, and with it what the
    // ECU did not take is told.
    if (!esito.inviato) {
        scritture_.Rilascio(true);
        return;
    }
    auto &sh = shell::stato();
    if (SalvataggioScelto) {
        // The run kept: saved into the working files with the line the ECU holds, and ended as
        // every screen that writes on leaving ends it (a line refused after the run's line was
        // taken is named all the same).
        const auto nonSalvato = [this] {
            kline::AvvisoInterruzione(shell::ConMotivoFile(Testo(QStringLiteral("NONSALVATO"))));
        };
        // What the save put into the working files alone, and whether the leaving closed the
        // screen itself (the line not confirmed) rather than leaving it to the confirmation.
        const bool guidata = sh.ProceduraGuidataAttiva;
        std::optional<ecu::AcquisizioniSoloNelFile> salvate;
        bool chiusaSenzaConferma = false;
        ConcludoUscita(scritture_, esito,
                       {[&salvate] {
                            salvate = SalvoRunLight();
                            return salvate.has_value();
                        },
                        nonSalvato,
                        [this, &chiusaSenzaConferma] {
                            chiusaSenzaConferma = true;
                            Chiudo(false);
                        }});
        DicoAcquisizioniInAttesa(AcquisizioniInAttesa(salvate, chiusaSenzaConferma, guidata));
        return;
    }
    // The confirmation of the last restore write closes the screen; a restore refused while
    // the ECU held the line of this opening already closes it here.
    if (esito.tuttoPreso) {
        if (esito.senzaConferma)
            ChiudoUscita(sh.ProceduraGuidataAttiva,
                         !sh.ProceduraGuidataAttiva && sh.VideataModificata[OpzioneMappaLight]);
        return;
    }
    // A restore the ECU did not take keeps the screen open, its message told.
    sh.PassoGuidato = PassoIniziale;
    Abilito();
}

void MappaLight::EscoMappaLight()
{
    if (SensoreMAPDichiaratoLight())
        MostroBoxRimozione(false);
    else
        Chiudo(shell::stato().ProceduraGuidataAttiva);
}

void MappaLight::ClickEsciTar()
{
    // A write refused while these questions wait is told with the screen where it stays; with
    // the guided installation quit the screen goes, and a write the ECU did not take leaves
    // nothing behind to tell.
    DomandaUscita uscita(&scritture_);
    if (!ConfermoUscitaCorsa())
        return;
    const bool abbandono = [] {
        DomandaAperta domanda;
        return shell::ConfermoAbbandonoGuidata();
    }();
    if (!abbandono)
        return;
    uscita.Lascio();
    auto &sh = shell::stato();
    sh.ProceduraGuidataAttiva = false;
    sh.DirezioneAvanti = false;
    EscoMappaLight();
}

void MappaLight::ClickAvantiTar()
{
    if (SensoreMAPDichiaratoLight())
        MostroBoxRimozione(true);
    guidati_->Avanti();
}

void MappaLight::ClickIndietroTar()
{
    guidati_->Indietro();
}

void MappaLight::ChiudoUscita(bool guidata, bool chiedoSalvataggio)
{
    Chiudo(guidata);
    if (chiedoSalvataggio)
        shell::AproSalvataggio(QString::number(OpzioneMappaLight), QString());
}

void MappaLight::Abilito()
{
    tastiera_.Abilito();
}

void MappaLight::Chiudo(bool guidata)
{
    if (std::exchange(chiusa_, true))
        return;
    setEnabled(true);
    // The main window had this screen's caption: it takes its own back.
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(shell::TitoloFinestraPrincipale());
    shell::ChiudoVideata(*this, guidata);
}

void MappaLight::TornoAlMenuPrincipale()
{
    Chiudo(false);
}

// ---- link steps --------------------------------------------------------------------------------

void MappaLight::TimeOutRichiesta(int)
{
    Abilito();
    ecu::SospendoPerTimeOut();
    // A refused set keeps its controls off. A lost exit write goes again whole once the link
    // is up, and its last confirmation closes the screen.
    const bool rifiutata = ecu::parametri().ParametriLight[S::Rifiuto].Valore == 1.0;
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxMappa(0), &BoxMappa(1), &Avanzate, &BoxTasti})
        w->setEnabled(!rifiutata);
}

void MappaLight::RinunciaNegativa(int)
{
    // The outcome of the writes has told what the ECU refused; a refused exit write has ended
    // the leaving already (TermineUscita).
    if (chiusa_)
        return;
    codaMessaggi().Fermo();
    Abilito();
    ecu::SospendoPerRispostaNegativa();
}

// ---- what the live records and the engine show ------------------------------------------------

void MappaLight::MostroDatiA8(const DatiA8MappaLight &dati)
{
    for (int i = 0; i < 9; ++i)
        if (const auto &t = dati.DatoDC[std::size_t(i)])
            DatoDC(i).setCaption(*t);
    Datoig.setCaption(dati.Datoig);
}

void MostroDatiA9Light(platform::ControlArray<platform::Label> &dato, platform::ControlArray<platform::ProgressBar> &barra,
                       const DatiA9Light &dati)
{
    for (int i = 0; i < 5; ++i) {
        const auto &campo = dati.DatoTT2[std::size_t(i)];
        if (!campo)
            continue;
        dato(i).setCaption(campo->testo);
        if (campo->colore) {
            dato(i).setBackColor(campo->colore->sfondo);
            if (campo->colore->testo)
                dato(i).setForeColor(*campo->colore->testo);
        }
    }
    for (int i = 0; i < 2; ++i)
        if (const auto &v = dati.BarraTT2[std::size_t(i)])
            barra(i).setValue(int(std::lround(*v)));
}

void MappaLight::MostroDatiA9(const DatiA9Light &dati)
{
    MostroDatiA9Light(DatoTT2, BarraTT2, dati);
}

void MappaLight::MostroCellaCommutatore(int cella)
{
    if (!ModelloCommutatore() || cella < 0 || cella > 3)
        return;
    const platform::PictureClip &striscia = shell::edizione().EdizioneTKRHVP ? SequenzaCommHVP : SequenzaComm;
    MostroCellaStrisciaLight(Commutatore, striscia, cella);
}

void MappaLight::MostroPunto(FramePunti frame, int punto, const QString &conteggio, std::optional<std::uint32_t> colore)
{
    if (punto < 0 || punto > 2)
        return;
    const bool gas = frame == FramePunti::Gas;
    (gas ? NAcqG(punto) : NAcqB(punto)).setCaption(conteggio);
    if (colore)
        (gas ? PallinoG(punto) : PallinoB(punto)).setColore(*colore);
}

void MappaLight::MostroDatoG(int indice, const QString &testo)
{
    if (indice == 0 || indice == 4 || indice == 8)
        DatiG(indice).setCaption(testo);
}

void MappaLight::MostroCorrezione(const QString &testo)
{
    DatoDC(6).setCaption(testo);
}

void MappaLight::MostroErrore(const QString &testo, std::uint32_t sfondo)
{
    DatoDC(7).setCaption(testo);
    DatoDC(7).setAutoFillBackground(true);
    DatoDC(7).setBackColor(sfondo);
}

void MappaLight::MostroIndicazioneCommutatore(int n)
{
    shell::VisualizzoIndicazioneCommutatore(n, StatiMacchina(1));
}

void MappaLight::MostroSegnalazione(const QString &chiave)
{
    Segnalazione.setCaption(chiave.isEmpty() ? QString() : Testo(chiave));
}

void MappaLight::MostroSegnalazione1(const QString &chiave)
{
    Segnalazione1.setForeColor(platform::colour::Red);
    Segnalazione1.setCaption(chiave.isEmpty() ? QString() : Testo(chiave));
}

void MappaLight::MostroCompletamento(const QString &chiave)
{
    // Dark green: the run has ended well.
    Segnalazione1.setForeColor(platform::Rgb(0, 128, 0));
    Segnalazione1.setCaption(Testo(chiave));
}

void MappaLight::MostroPassoFase(const ecu::PassoFase &passo)
{
    if (passo.segnalazione)
        MostroSegnalazione(QString::fromLatin1(passo.segnalazione));
    if (passo.commutoAGas)
        MostroIndicazioneCommutatore(1);
}

void MappaLight::ImpostoPulsantiA(bool guidata)
{
    TastoStart.setEnabled(true);
    TastoStop.setEnabled(false);
    Precedente.setEnabled(true);
    Precedente.setVisible(true);
    IndietroTar.setEnabled(guidata);
}

CommandButton &MappaLight::Pulsante(PulsanteLight pulsante)
{
    switch (pulsante) {
    case PulsanteLight::TastoStart: return TastoStart;
    case PulsanteLight::TastoStop: return TastoStop;
    case PulsanteLight::Precedente: return Precedente;
    case PulsanteLight::Restart: return Restart;
    case PulsanteLight::IndietroTar: return IndietroTar;
    case PulsanteLight::AvantiTar: return AvantiTar;
    case PulsanteLight::EsciTar: return EsciTar;
    }
    return TastoStart;
}

void MappaLight::AbilitoPulsante(PulsanteLight pulsante, bool abilitato)
{
    Pulsante(pulsante).setEnabled(abilitato);
}

void MappaLight::MostroPulsante(PulsanteLight pulsante, bool visibile)
{
    Pulsante(pulsante).setVisible(visibile);
}

QString MappaLight::TestoCilindrata() const
{
    return DatoCil(2).Text();
}

int MappaLight::PosizionePercErr() const
{
    return PercErr.Value();
}

QString MappaLight::TestoErrore() const
{
    return DatoDC(7).Caption();
}

// ---- handlers ----------------------------------------------------------------------------------

void MappaLight::GestoriCasella(platform::TextBox &casella, bool decimali, const char *formato, bool bianco)
{
    platform::TextBox *c = &casella;
    c->GotFocus = [c] { c->setText(c->Text().trimmed()); };
    c->KeyPress = [c, decimali](int &tasto) { FiltroCasellaNumerica(*c, tasto, SegnoMeno::Mai, decimali); };
    const QString f = QString::fromLatin1(formato);
    c->LostFocus = [this, c, f, bianco] {
        QString testo = c->Text();
        if (c == &TOnInt && !TestoNumerico(testo))
            testo = QStringLiteral("154");
        c->setText(AllineatoA(NumeroLocale(shell::ConvertoTestoInNumero(testo), f), 8));
        if (bianco)
            c->setBackColor(platform::colour::White);
    };
}

void MappaLight::ImpostoGestori()
{
    TastoStart.Click = [this] { ClickStart(); };
    TastoStop.Click = [this] { ClickStop(); };
    Precedente.Click = [this] { ClickPrecedente(); };
    Restart.Click = [this] { ClickRestart(); };
    for (int k = 0; k < 3; ++k) {
        SelezionoB(k).Click = [this, k] { ClickSeleziono(false, k); };
        SelezionoG(k).Click = [this, k] { ClickSeleziono(true, k); };
    }
    Commutatore.Click = [this] { ClickCommutatore(); };
    Avanzate.Click = [this] { ClickAvanzate(); };
    OKErr.Click = [this] { ClickOKErr(); };
    AnnullaErr.Click = [this] { ClickAnnullaErr(); };
    ErrMax.Change = [this] { DatoErrMax.setCaption(platform::formatNumber(ErrMax.Value(), u"#0")); };
    DeltaPIni.Change = [this] { PortataIni.setCaption(platform::formatNumber(DeltaPIni.Value(), u"#0")); };
    PercErr.Change = [this] { LabPerc.setCaption(platform::formatNumber(PercErr.Value(), u"#0")); };
    OKCollegato.Click = [this] { ClickOKCollegato(); };
    OKScollegato.Click = [this] { ClickOKScollegato(); };
    addExitControls({&Esci, &EsciTar});
    Esci.Click = [this] { Uscita(); };
    EsciTar.Click = [this] { ClickEsciTar(); };
    AvantiTar.Click = [this] { ClickAvantiTar(); };
    IndietroTar.Click = [this] { ClickIndietroTar(); };
    GestoriCasella(DatoCil(0), true, "#0.000", false);
    GestoriCasella(DatoCil(1), false, "#0", false);
    GestoriCasella(DatoCil(2), false, "#0", true);
    GestoriCasella(TOnInt, false, "#0", false);

    setKeyPreview(true);
    // The form's key codes are virtual-key numbers (platform::key), not Qt's.
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == platform::key::F1 + 4) {
            tasto = 0;
            if (Commutatore.Enabled() && Commutatore.Visible())
                ClickCommutatore();
            return;
        }
        GestiscoTastiUscita(tasto, maiuscole, Esci, EsciTar, AvantiTar, IndietroTar);
    };
}

// ---- registration --------------------------------------------------------------------------------

void RegistroMappaLight()
{
    RegistroVideataAperta<MappaLight>(QStringLiteral("MappaLight"), shell::CodiceVideata::MappaLight, C::Correzione,
                                      C::Correzione + 9);
    if (!shell::VideataRegistrata(QString::fromLatin1(NomeSceltaMappa)))
        shell::RegistroVideataModale(QString::fromLatin1(NomeSceltaMappa),
                                     [](QWidget *) { return shell::MostroSceltaMappa(); });
}

} // namespace screens
