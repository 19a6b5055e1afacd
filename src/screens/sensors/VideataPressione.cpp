#include "screens/sensors/VideataPressione.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/DatiTaratura.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/AvvisoLimiti.h"
#include "screens/EditoreCella.h"
#include "screens/FiltroCaselle.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/UscitaTaratura.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <utility>

namespace screens {

using platform::Label;
using platform::TextBox;

namespace {

constexpr int IntervalloTaratura = 300;
constexpr int MassimoFisico = 32767;     // a physical value travels as a signed 16-bit word


QString TestoSezione(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

// A text the installer or the ECU gave that reads as a number as it stands.
bool Numerico(const QString &testo)
{
    bool ok = false;
    const QString t = testo.trimmed();
    t.toDouble(&ok);
    return ok && !t.isEmpty();
}

// The physical boxes take only digits: a whole number that is not negative.
bool InteroNonNegativo(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

ecu::ParametroCentralina &Elettrico(const ecu::SetTaratura &set, int punto)
{
    return ecu::parametri().*(punto == Punto::Minimo ? set.ElMinimo : set.ElSpento);
}

ecu::ParametroCentralina &Fisico(const ecu::SetTaratura &set, int punto)
{
    return ecu::parametri().*(punto == Punto::Minimo ? set.FisMinimo : set.FisSpento);
}

} // namespace

namespace {

// The calibration set of a sensor: its coefficients, installation copies and the two points.
InsiemeScritto InsiemePressione(SensorePressione sensore, std::function<void()> mostro)
{
    const ecu::SetTaratura &set = ecu::SetDi(sensore);
    const QByteArray chiave = kline::RichiestaScrittura(set.lid);
    return InsiemeDiRecord<ecu::ParametroCentralina>(
        chiave, kline::NomeInsieme(chiave),
        [&set] {
            auto &p = ecu::parametri();
            std::vector<ecu::ParametroCentralina *> r;
            for (auto campo : {set.OffsetC, set.Ampl, set.OffsetF, set.AbilSensori, set.ConfigSensori, set.TipoImpianto,
                               set.ElMinimo, set.FisMinimo, set.ElSpento, set.FisSpento, set.GiriMinimo, set.GiriSpento})
                if (campo)
                    r.push_back(&(p.*campo));
            return r;
        },
        std::move(mostro));
}

} // namespace

VideataPressione *VideataPressioneAperta(int videata)
{
    VideataPressione *aperta = AperturaVideata<VideataPressione>::Aperta();
    return aperta && ecu::SetDi(aperta->Sensore()).videata == videata ? aperta : nullptr;
}

VideataPressione::VideataPressione(const DescrizionePressione &descrizione, QWidget *parent)
    : platform::Form(parent),
      Lab(QString::fromLatin1(descrizione.nomeLab)),
      LabTar(QString::fromLatin1(descrizione.nomeLabTar)),
      DatiTar(QString::fromLatin1(descrizione.nomeDatiTar)),
      descrizione_(descrizione),
      scritture_(*this, ecu::SetDi(descrizione.sensore).videata, {InsiemePressione(descrizione.sensore, [this] {
                                                                      VisualizzoTaratura(Sensore(), *this);
                                                                  })})
{
    setObjectName(QString::fromLatin1(descrizione.nome));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoSuRiga(scritture_, riga_.Parte(Messaggio::NonPresi)); };
    Apertura();
}

VideataPressione::~VideataPressione() = default;

QString VideataPressione::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(QString::fromLatin1(descrizione_.nome), chiave);
}

QString VideataPressione::Testo(const QString &chiave, const QStringList &valori) const
{
    return shell::CompongoTesto(QString::fromLatin1(descrizione_.nome), chiave, valori);
}

void VideataPressione::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    LabTar.Load(0, this);
    DuePunti.Load(4, this).setCaption(QStringLiteral(": "));
    Label &giri = DatiTar.Load(0, this);
    QFont grande = giri.font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 6);
    giri.setFont(grande);
    giri.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    for (int punto : {Punto::Minimo, Punto::Spento}) {
        platform::Frame &box = Box(punto);
        box.setParent(this);
        box.setWidth(LarghezzaBoxPressione);
        box.setHeight(AltezzaBoxPressione);
        const int yEl = 420, yFis = 900;
        Lab.Load(2 * punto, &box).Move(200, yEl + 30, 2600, AltezzaRiga - 30);
        Lab.Load(2 * punto + 1, &box).Move(200, yFis + 30, 2600, AltezzaRiga - 30);
        Label &el = DatoEl.Load(punto, &box);
        el.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        el.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        el.setAutoFillBackground(true);
        el.setBackColor(platform::colour::White);
        el.Move(2900, yEl, 1300, AltezzaRiga);
        Mis.Load(punto + 2, &box).Move(4300, yEl + 30, 700, AltezzaRiga - 30);
        Mis(punto + 2).setCaption(QStringLiteral("U.C."));
        // Take value is pressed by a click or by its Alt letter, never by the Space or Enter
        // meant for a value box: it has no place in the tab order and never holds the focus.
        Acquisisci.Load(punto, &box).Move(5300, yEl - 40, 2000, 400);
        Acquisisci(punto).setFocusPolicy(Qt::NoFocus);
        TextBox &fis = DatoFis.Load(punto, &box);
        fis.setMaxLength(10);
        fis.setAlignment(Qt::AlignRight);
        fis.setBackColor(platform::colour::White);
        fis.Move(2900, yFis, 1300, AltezzaRiga);
        Mis.Load(punto, &box).Move(4300, yFis + 30, 700, AltezzaRiga - 30);
        Legenda.Load(punto, &box).Move(5300, yFis + 30, 3100, AltezzaRiga - 30);
        Label &segnalazione = SegnalazionePunto(punto);
        segnalazione.setParent(&box);
        segnalazione.setForeColor(platform::colour::Red);
        segnalazione.setWordWrap(true);
        segnalazione.Move(200, 1380, LarghezzaBoxPressione - 400, 450);
    }
    Segnalazione.setParent(this);
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignCenter);
    for (auto *b : {&Esci, &EsciTar, &AvantiTar, &IndietroTar})
        b->setParent(this);
    AvantiTar.setToolTip(QStringLiteral("PgUp"));
    IndietroTar.setToolTip(QStringLiteral("PgDn"));
    EsciTar.setToolTip(QStringLiteral("ESC"));

    guidati_ = std::make_unique<shell::PulsantiGuidati>(*this, AvantiTar, IndietroTar, EsciTar, &Esci);
    guidati_->Uscita = [this] { return Uscita(); };
}

void VideataPressione::ImpostoGestori()
{
    Acquisisci.connect(&platform::CommandButton::Click, [this](int punto) { AcquisiscoPunto(punto); });
    const ecu::SetTaratura *set = &ecu::SetDi(Sensore());
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        TextBox *t = &DatoFis(punto);
        t->GotFocus = [this, t, punto] {
            t->setText(t->Text().trimmed());
            scartato_[std::size_t(punto)] = menoScartato_[std::size_t(punto)] = false;
        };
        t->KeyPress = [this, punto](int &tasto) { TastoFisico(punto, tasto); };
        // A value the rule refuses is not taken: the box keeps it for Enter or the leaving to
        // tell, and the point keeps its value.
        t->LostFocus = [this, t, set, punto] {
            t->setBackColor(platform::colour::White);
            if (RifiutoFisico(punto, false))
                return;
            const double v = shell::ConvertoTestoInNumero(t->Text());
            t->setText(platform::formatNumber(v, u"#0"));
            Fisico(*set, punto).Valore = shell::ConvertoTestoInNumero(t->Text());
        };
    }
    Esci.Click = [this] { Uscita(); };

    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        GestiscoTastiUscita(tasto, maiuscole, Esci, EsciTar, AvantiTar, IndietroTar);
    };
}

void VideataPressione::ImpostoTesti()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    setCaption(guidata ? shell::SostituiscoPasso(Testo(QStringLiteral("CAPTION.1"))) : Testo(QStringLiteral("CAPTION.0")));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"),
                                                    QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));

    const QString lab = QString::fromLatin1(descrizione_.chiaveLab);
    for (int i : Lab.indexes())
        Lab(i).setCaption(Testo(lab + QString::number(i)));
    LabTar(0).setCaption(Testo(QString::fromLatin1(descrizione_.chiaveLabTar) + QStringLiteral("0")));
    for (int i : Acquisisci.indexes())
        Acquisisci(i).setCaption(Testo(QStringLiteral("ACQUISISCI.") + QString::number(i)));

    BoxMinimo.setCaption(Testo(QStringLiteral("BOXMINIMO.CAPTION")));
    BoxSpento.setCaption(Testo(ChiaveBoxSpento(Sensore())));
    const UnitaFisica unita = UnitaFisicaDi(Sensore());
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        Mis(punto).setCaption(unita.unita);
        Legenda(punto).setCaption(unita.legenda);
    }
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
}

void VideataPressione::Apertura()
{
    auto &sh = shell::stato();
    const ecu::SetTaratura &set = ecu::SetDi(Sensore());
    sh.VideataAttiva = set.videata;
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxMinimo, &BoxSpento})
        ColoroSfondo(*w, sfondo);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    // The live record's quantities into text slots 0..5, those slots emptied so that no
    // text left by another screen is taken as a point; the engine state starts at 0.
    ecu::statoLive().SlotDatiLive = ecu::SlotTaratura();
    auto &campione = ecu::stato().DatiTempoReale[0];
    for (int i = 0; i < 6; ++i)
        campione.Dato[std::size_t(i)].clear();
    campione.Stato[0] = 0;

    auto &s = kline::stato();
    s.PosCiclico = 0;
    s.SequenzaMessaggi.Fermo();
    s.IntervalloCiclico = IntervalloTaratura;
    s.TimeOutCiclico = TimeOutLettura;
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidDatiTaratura));

    PreparoLetturaCoda(set.lid, set.codiceLettura);

    rifiuto_.Prendo(PrendoDatiFile(Sensore(), this, FileParametriLavoro()));
    VisualizzoTaratura(Sensore(), *this);
    AbilitoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar);
    Disposizione();
    AvvioCoda();
    rifiuto_.Dico();
}

void VideataPressione::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);

    // The engine-speed row, starting at a third of the width its three labels leave over.
    const int lLab = 2800, lDue = 150, lDati = 1600, yGiri = 850;
    const int xGiri = std::max(0, (w - (lLab + lDue + lDati)) / 3);
    LabTar(0).Move(xGiri, yGiri + 60, lLab, 360);
    DuePunti(4).Move(xGiri + lLab, yGiri + 60, lDue, 360);
    DatiTar(0).Move(xGiri + lLab + lDue, yGiri, lDati, 480);

    const int xBox = std::max(0, (w - LarghezzaBoxPressione) / 2);
    BoxMinimo.Move(xBox, 1500);
    BoxSpento.Move(xBox, BoxMinimo.Top() + AltezzaBoxPressione + 200);

    DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);

    const int altezzaSegnalazione = 500;
    Segnalazione.Move(int(0.05 * w), Esci.Top() - int(1.2 * altezzaSegnalazione), int(0.9 * w), altezzaSegnalazione);
}

// ---- points ------------------------------------------------------------------------------

void VideataPressione::AcquisiscoPunto(int punto)
{
    if (!Box(punto).Enabled())
        return;
    const auto &slot = ecu::statoLive().SlotDatiLive;
    const auto &dati = ecu::stato().DatiTempoReale[0].Dato;
    const QString testo = dati[slot[std::size_t(descrizione_.grandezzaElettrica)]];
    if (!Numerico(testo)) {
        platform::beep();   // no live value yet, or the ECU did not send it
        return;
    }
    const double v = shell::ConvertoTestoInNumero(testo);
    const int altro = punto == Punto::Minimo ? Punto::Spento : Punto::Minimo;
    const ecu::SetTaratura &set = ecu::SetDi(Sensore());
    if (descrizione_.rifiutoPuntiUguali) {
        if (v == Elettrico(set, altro).Valore) {
            SegnalazionePunto(punto).setForeColor(platform::colour::Red);
            SegnalazionePunto(punto).setCaption(Testo(QStringLiteral("SEGNALAZIONE.0")));
            return;
        }
        SegnalazionePunto(altro).setCaption(QString());
    }
    // A point taken needs no message: the frame's line is cleared (with the equal-point check,
    // the other frame's too, above) and the point shows what it took.
    SegnalazionePunto(punto).setCaption(QString());
    DatoEl(punto).setCaption(testo);
    Elettrico(set, punto).Valore = v;
    if (GiriConPunti(Sensore())) {
        const QString giri = dati[slot[ecu::Grandezza::Giri]];
        if (Numerico(giri))
            (ecu::parametri().*(punto == Punto::Minimo ? set.GiriMinimo : set.GiriSpento)).Valore =
                shell::ConvertoTestoInNumero(giri);
    }
}

void VideataPressione::DatiTaratura(const ecu::Risposta &risposta)
{
    const auto &slot = ecu::statoLive().SlotDatiLive;
    auto &campione = ecu::stato().DatiTempoReale[0];
    ecu::DecodificoDatiTaratura(risposta, slot, campione);
    DatiTar(0).setCaption(campione.Dato[slot[ecu::Grandezza::Giri]]);
    if (descrizione_.puntiDaStatoMotore && PuntiAbilitati(Sensore())) {
        // Points are taken at idle or with the engine off, not while it runs.
        const bool fermo = campione.Stato[0] == 0 || campione.Stato[0] == 1;
        BoxMinimo.setEnabled(fermo);
        BoxSpento.setEnabled(fermo);
    }
}

// ---- leaving -----------------------------------------------------------------------------

bool VideataPressione::ControlloDati()
{
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        TextBox &box = DatoFis(punto);
        const std::optional<QString> rifiuto = RifiutoFisico(punto, false);
        if (!rifiuto)
            continue;
        platform::beep();
        box.setFocus();
        // The value refused offered selected, whether the focus came to the box or was in it
        // (Esc typed there): what is typed next replaces it.
        box.selectAllText();
        AvvisoRifiuto(*rifiuto);
        return false;
    }
    return true;
}

void VideataPressione::TastoFisico(int punto, int &tasto)
{
    TextBox &t = DatoFis(punto);
    const auto i = std::size_t(punto);
    if (tasto == 13) {
        // Enter takes the value only as the one rule has it: refused, it is told and the box
        // keeps it, selected to be typed over; taken, the focus moves on as Tab does.
        if (const std::optional<QString> rifiuto = RifiutoFisico(punto, true)) {
            tasto = 0;
            scartato_[i] = menoScartato_[i] = false;
            AvvisoRifiuto(*rifiuto);
            t.setFocus();
            t.selectAllText();
            return;
        }
        tasto = 9;
        return;
    }
    if (tasto == 32)
        scartato_[i] = menoScartato_[i] = false;
    const int battuto = tasto;
    // Only digits make a pressure; a key left out is remembered for Enter to say why.
    FiltroCasellaNumerica(t, tasto, SegnoMeno::Mai, false);
    if (battuto > 32 && tasto == 0) {
        scartato_[i] = true;
        menoScartato_[i] = menoScartato_[i] || battuto == '-';
    }
}

std::optional<QString> VideataPressione::RifiutoFisico(int punto, bool tasti) const
{
    const auto i = std::size_t(punto);
    RegolaValore regola;
    regola.limiti = EditoreCella::LimitiCella{0, MassimoFisico, QStringLiteral("#0")};
    regola.scartato = tasti && scartato_[i];
    regola.menoScartato = tasti && menoScartato_[i];
    regola.vuotoRifiutato = true;
    if (const std::optional<RifiutoValore> r = VerificoValore(DatoFis(punto).Text(), regola))
        return TestoRifiutoCampo(NomeFisico(punto), *r, Mis(punto).Caption());
    if (descrizione_.sensore != SensorePressione::MAP)
        return std::nullopt;
    // The manifold pressure at idle lies below the pressure with the engine off.
    auto valore = [this](int p) {
        const QString testo = DatoFis(p).Text();
        return InteroNonNegativo(testo) ? shell::ConvertoTestoInNumero(testo) : Fisico(ecu::SetDi(Sensore()), p).Valore;
    };
    const double minimo = valore(Punto::Minimo), spento = valore(Punto::Spento);
    if (minimo <= spento)
        return std::nullopt;
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORIORDINE_SOTTO"),
                                {NomeFisico(Punto::Minimo), NomeFisico(Punto::Spento),
                                 platform::formatNumber(minimo, u"#0"), platform::formatNumber(spento, u"#0")});
}

QString VideataPressione::NomeFisico(int punto) const
{
    // The pressure's caption with the frame that tells the two points apart.
    const platform::Frame &box = punto == Punto::Minimo ? BoxMinimo : BoxSpento;
    return Lab(2 * punto + 1).Caption().trimmed() + QStringLiteral(" (") + box.Caption().remove(u'&').trimmed() + u')';
}

bool VideataPressione::Uscita()
{
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working file was read: nothing goes back, to it or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    auto &sh = shell::stato();
    const ecu::SetTaratura &set = ecu::SetDi(Sensore());
    // A value typed in the box that has the focus (Esc leaves it no lost focus) counts.
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        if (DatoFis(punto).hasFocus() && InteroNonNegativo(DatoFis(punto).Text()))
            Fisico(set, punto).Valore = shell::ConvertoTestoInNumero(DatoFis(punto).Text());
    }
    if (!ControlloDati())
        return false;
    // Both boxes hold values the rule takes now: a box left while refused (an idle pressure
    // above the engine-off one, set right by raising the other) kept its text, not its value.
    // A box showing its point's value leaves that value as it was read.
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        ecu::ParametroCentralina &fisico = Fisico(set, punto);
        if (DatoFis(punto).Text().trimmed() != platform::formatNumber(fisico.Valore, u"#0"))
            fisico.Valore = shell::ConvertoTestoInNumero(DatoFis(punto).Text());
    }
    // Asked again while the exit write waits (the ECU silent): it is given up and the leaving
    // ends with what the ECU holds.
    if (scritture_.InUscita()) {
        scritture_.AbbandonoUscita();
        return true;
    }
    if (!sh.ProceduraGuidataAttiva) {
        if (!ControlloCambiamenti(Sensore()) && !scritture_.InVolo()) {
            shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
            return true;
        }
        const QString segnalazioni = QStringLiteral("SEGNALAZIONI");
        const int risposta = shell::VisualizzoMessaggio(
            shell::LeggoTesto(segnalazioni, QStringLiteral("SEGNALAZIONE_55")), 35,
            shell::LeggoTesto(segnalazioni, QStringLiteral("TITOLO_2")), 0);
        if (risposta == shell::Risposta::No) {
            shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
            return true;
        }
        if (risposta != shell::Risposta::Si)
            return false;
        if (sh.OpzioneScelta >= 0 && sh.OpzioneScelta < int(sh.VideataModificata.size()))
            sh.VideataModificata[std::size_t(sh.OpzioneScelta)] = true;
    }
    return SalvoEScrivo();
}

bool VideataPressione::SalvoEScrivo()
{
    const ecu::SetTaratura &set = ecu::SetDi(Sensore());
    ecu::Parametri &p = ecu::parametri();
    if (PuntiAbilitati(Sensore())) {
        // Points that give no gain are refused, naming both, before anything is saved or sent.
        if (const auto verdetto = ControlloDuePunti(Sensore())) {
            shell::VisualizzoMessaggio(TestoPuntiSenzaGuadagno(*verdetto, UnitaFisicaDi(Sensore()).unita),
                                       shell::Tasti::OK, TestoSezione("SEGNALAZIONI", "TITOLO_1"), 0);
            return false;
        }
        const Coefficienti prima{(p.*set.OffsetC).Valore, (p.*set.Ampl).Valore, (p.*set.OffsetF).Valore};
        CalcoloCoefficienti(Sensore());
        if (!ecu::TaraturaInParola(set, p)) {
            // Points this close give coefficients no ECU word holds: nothing is kept.
            (p.*set.OffsetC).Valore = prima.OffsetC;
            (p.*set.Ampl).Valore = prima.Ampl;
            (p.*set.OffsetF).Valore = prima.OffsetF;
            shell::VisualizzoMessaggio(Testo(QStringLiteral("SEGNALAZIONE.1")), shell::Tasti::OK,
                                       TestoSezione("SEGNALAZIONI", "TITOLO_1"), 0);
            return false;
        }
    }
    // Whatever is in flight ends first; the file is saved once the ECU has answered.
    scritture_.Dopo(
        [this] {
            scritture_.Uscita(true, [this] { return InvioScrittura(); },
                              [this](ScrittureVideata::EsitoUscita e) { FineUscita(e); });
        },
        true);
    return true;
}

bool VideataPressione::InvioScrittura()
{
    const int prima = serviziCoda().Avviate();
    MandoTaratura(Sensore(), 0, 0, false, ecu::SetDi(Sensore()).codiceScrittura);
    return serviziCoda().Avviate() != prima;
}

void VideataPressione::FineUscita(ScrittureVideata::EsitoUscita esito)
{
    if (!esito.inviato)
        return;
    // A working file not written is told by the main window, with the file and the disk's
    // reason.
    ConcludoUscita(scritture_, esito,
                   {[this] { return SalvoTarature(Sensore(), FileParametriLavoro(), true); },
                    [this] { kline::AvvisoInterruzione(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.2")))); },
                    [this] { shell::ChiudoVideata(*this, shell::stato().ProceduraGuidataAttiva); }});
}

// ---- link steps --------------------------------------------------------------------------

void VideataPressione::TimeOutRichiesta(int /*codice*/)
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    setEnabled(true);
    codaMessaggi().Fermo();
    if (guidata)
        EsciTar.setEnabled(true);
    else
        Esci.setEnabled(true);
}

void VideataPressione::RinunciaNegativa(int)
{
    // A refused exit write: the leaving's outcome saves what the ECU holds and closes.
    if (shell::stato().VideataAttiva == ecu::SetDi(Sensore()).videata)
        setEnabled(true);
}

// ---- VistaTaratura and answer hooks ------------------------------------------------------

void VideataPressione::MostroElettrico(int punto, const QString &testo)
{
    DatoEl(punto).setCaption(testo);
}

void VideataPressione::MostroFisico(int punto, const QString &testo)
{
    DatoFis(punto).setText(testo);
}

void VideataPressione::AbilitoPunto(int punto, bool abilitato)
{
    Box(punto).setEnabled(abilitato);
}

void VideataPressione::MostroPuntiSpenti(std::optional<MotivoPuntiSpenti> motivo)
{
    const QString testo = !motivo ? QString()
                          : *motivo == MotivoPuntiSpenti::SensoreNonMontato ? Testo(QStringLiteral("PUNTISPENTI.SENSORE"))
                                                                           : Testo(QStringLiteral("PUNTISPENTI.CATALOGO"));
    // Another message on the line (a write the ECU did not take) stays.
    if (testo.isEmpty())
        riga_.Tolgo(Messaggio::PuntiSpenti);
    else
        riga_.Scrivo(testo, Messaggio::PuntiSpenti);
}

void VideataPressione::VisualizzoDati()
{
    // The set as the ECU holds it.
    scritture_.Letto();
    VisualizzoTaratura(Sensore(), *this);
}

void VideataPressione::Abilito()
{
    setEnabled(true);
    // The screen opens on the first value box; when the working file left both boxes disabled
    // at the load, the set read from the ECU enables them and the focus goes there now, unless
    // the installer already is in one.
    if (fuocoDato_)
        return;
    fuocoDato_ = true;
    if (DatoFis(Punto::Minimo).hasFocus() || DatoFis(Punto::Spento).hasFocus())
        return;
    for (int punto : {Punto::Minimo, Punto::Spento})
        if (DatoFis(punto).isEnabled() && DatoFis(punto).isVisible()) {
            DatoFis(punto).setFocus(Qt::OtherFocusReason);
            return;
        }
}

void VideataPressione::Chiudo(bool guidata)
{
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void VideataPressione::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

// ---- registration --------------------------------------------------------------------------

void RegistroVideataPressione(const DescrizionePressione &descrizione, shell::FabbricaVideata fabbrica)
{
    const ecu::SetTaratura &set = ecu::SetDi(descrizione.sensore);
    const int videata = set.videata;
    shell::RegistroVideata(QString::fromLatin1(descrizione.nome), std::move(fabbrica));
    kline::PassiVideata passi;
    passi.TimeOut = [videata](int codice) {
        if (VideataPressione *v = VideataPressioneAperta(videata))
            v->TimeOutRichiesta(codice);
    };
    kline::RegistroPassiVideata(videata, passi);
    kline::RegistroBandaNegativa(set.codiceLettura, set.codiceScrittura, [videata](int codice) {
        if (VideataPressione *v = VideataPressioneAperta(videata))
            v->RinunciaNegativa(codice);
    });
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiTaratura, {videata}, [videata](const ecu::Risposta &r) {
        if (VideataPressione *v = VideataPressioneAperta(videata))
            v->DatiTaratura(r);
    });
}

} // namespace screens
