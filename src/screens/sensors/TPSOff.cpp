/*
 * Lets the user type a throttle sensor's electrical minimum and maximum for a calibration file
 * set, and turns the pair into the offset, constant and gain that a save writes. Leggo fills the
 * parameter record, the boxes and the chart lines from the chosen set. The start button then opens
 * an edit in which leaving a box recomputes the calibration; confirm closes it only with an
 * accepted pair that fits the ECU words, and cancel restores the saved copy. File, exit and sensor
 * controls are disabled during an edit. The flag accettata_ carries the verdict on the pair
 * between these steps.
 */
#include "screens/sensors/TPSOff.h"

#include "screens/sensors/ApprendimentoTPS.h"
#include "screens/sensors/SensoriComune.h"
#include "screens/sensors/TelaioTPS.h"

#include "charts/Disegno.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/live/DatiLive.h"
#include "files/FileTaratura.h"
#include "kline/Identificazione.h"
#include "platform/forms/NumberFormat.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <cmath>

namespace screens {

using platform::Label;
using platform::TextBox;

namespace {

// A maximum must be more than the band above the minimum (an idle reading above
// SogliaInversione marks an inverted sensor).
constexpr double FondoScala = 1023;
// In converter counts; it also sets how far above the minimum the yellow threshold line lies.
constexpr double Banda = 150;
// Spread over the counts between minimum and maximum, this gives the gain: the narrower the
// sensor's range, the larger the gain.
constexpr double Escursione = 3800;

// Geometry (twips).
constexpr int TopBoxTPS = 500;

constexpr platform::Colour Sfondo = platform::Rgb(192, 255, 192);
constexpr platform::Colour RossoMassimo = platform::Rgb(255, 64, 64);
constexpr platform::Colour Azzurro = platform::Rgb(0, 200, 255);

QString InteroAllineato(double v)
{
    return AllineatoA(platform::formatNumber(v, u"#0"), 4);
}

} // namespace

// An inverted sensor is mirrored about 1023 so that one test serves both directions, and mirrored
// back for the result. Minimum 100 and maximum 900 give offset 800 and gain 3800 / 800 x 1024 =
// 4864. Minimum 900 and maximum 100 become 123 and 923, pass the test as 923 > 273, and give
// offset 7200 and gain -4864.
CalibrazioneTPS CalcoloCalibrazioneTPS(double minimo, double massimo)
{
    CalibrazioneTPS c;
    c.invertito = minimo > SogliaInversione;
    const double a = c.invertito ? FondoScala - minimo : minimo;
    const double b = c.invertito ? FondoScala - massimo : massimo;
    // Both lines are set before the test, so a refused pair can still be drawn. They are in
    // mirrored counts when the sensor is inverted.
    c.lineaMinimo = a;
    c.lineaSoglia = a + Banda;
    // The test is strict: with a minimum of 100, a maximum of 250 is refused and 251 accepted.
    // Passing it also keeps the divisor of the gain away from zero.
    c.accettata = b > a + Banda;
    if (!c.accettata)
        return c;
    c.lineaMassimo = b;
    c.minimo = c.invertito ? FondoScala - a : a;
    c.massimo = c.invertito ? FondoScala - b : b;
    c.offset = c.minimo * 8;
    c.costante = CostanteCalibrata;
    c.amplificazione = shell::Arrotondo(Escursione / (c.massimo - c.minimo) * 1024, 0);
    return c;
}

TPSOff::TPSOff(QWidget *parent) : VideataOffline(QStringLiteral("TPSOff"), parent)
{
    // The controls come first, because the texts and the box handlers are assigned by walking the
    // indexes already loaded.
    CreoControlli();
    ImpostoTesti();
    ImpostoCaselle();
    AbilSensTPS.connect(&platform::OptionButton::Click, [this](int i) { OpzioneSensore(i); });
    IniTarTPS.Click = [this] { IniTarTPSClick(); };
    ConfermaTPS.Click = [this] { ConfermaTPSClick(); };
    AnnullaTPS.Click = [this] { AnnullaTPSClick(); };
    Resize = [this] { Disposizione(); };

    // The screen keeps its own light green, whatever the edition's colour.
    const QColor sfondo = shell::ColoreQt(Sfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxTPS, &P_TPS, &AbilSensTPS(0), &AbilSensTPS(1)})
        ColoroSfondo(*w, sfondo);
    resize(900, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    PreparoGrafico();
    // The set's calibration starts empty; no set is open until FILE has picked one.
    ecu::Parametri &p = ecu::parametri();
    // The parameter record is shared and outlives this form, so both copies are cleared to keep
    // out values left by another screen.
    for (ecu::ParametroCentralina *r : {&p.OffsetTPS, &p.CostanteTPS, &p.AmplTPS, &p.AbilSensoriTPS})
        r->Valore = r->ValoreSalvato = 0;
    files::fileOffline().clear();
    // Leggo enables the frame once a set has been read.
    BoxTPS.setEnabled(false);
    Disposizione();
}

QString TPSOff::Testo(const char *chiave) const
{
    return Testo(QString::fromLatin1(chiave));
}

QString TPSOff::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(QStringLiteral("TPSOff"), chiave);
}

QString TPSOff::Testo(const QString &chiave, const QStringList &valori) const
{
    return shell::CompongoTesto(QStringLiteral("TPSOff"), chiave, valori);
}

TelaioTPS TPSOff::Telaio()
{
    // The initialisation is positional, so the order here must follow the members of TelaioTPS.
    return {BoxTPS, AbilSensTPS, AbilDiagnosi, LabTarTPS, P_TPS, NomeTPS, Msg_TPS,
            GraficoTPS, BoxScalaXTPS, BoxScalaYTPS, ScalaXTPS, ScalaYTPS};
}

void TPSOff::CreoControlli()
{
    LabOP.Load(0, this);
    DuePunti.Load(1, this).setCaption(QStringLiteral(": "));
    NomeFileSelezionato.setWordWrap(true);
    BoxTPS.setParent(this);
    CreoTelaioTPS(Telaio());
    // Engine speed and opening on the first row stay empty offline; the electrical minimum
    // and maximum on the second are typed.
    for (int k = 0; k < 4; ++k) {
        TextBox &dato = DatiTarTPS.Load(k, &BoxTPS);
        dato.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dato.setMaxLength(4);
        const QRect posto = PostoDatoTPS(k);
        dato.Move(posto.x(), posto.y(), posto.width(), posto.height());
    }
    CaselleModificabili(false);
    // Start and confirm share row 0 and so the same place; IniTarTPSClick and FineModifica swap
    // them, and only one is visible at a time.
    for (auto [tasto, riga] : {std::pair{&IniTarTPS, 0}, std::pair{&ConfermaTPS, 0}, std::pair{&AnnullaTPS, 1}}) {
        tasto->setParent(&P_TPS);
        const QRect posto = PostoTastoTPS(riga);
        tasto->Move(posto.x(), posto.y(), posto.width(), posto.height());
    }
    for (platform::CommandButton *b : {&ConfermaTPS, &AnnullaTPS}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    for (platform::PictureBox *striscia : {&BoxScalaXTPS, &BoxScalaYTPS}) {
        striscia->setBackColor(Sfondo);
        striscia->setFont(charts::FontAssi());
    }
    // The minimum, maximum and threshold lines and the warning label over the plot, hidden.
    for (platform::LineShape *l : {&MinimoTPS, &MassimoTPS})
        l->setVisible(false);
    SogliaTPS.Load(0, &GraficoTPS).setVisible(false);
    Informo.setParent(&GraficoTPS);
    Informo.setVisible(false);
}

void TPSOff::PreparoGrafico()
{
    for (platform::PictureBox *striscia : {&BoxScalaXTPS, &BoxScalaYTPS})
        striscia->Cls();
    PreparoGraficoTPS(Telaio(), Cancella, 0, CampioniGraficoTPS);
}

void TPSOff::ImpostoTesti()
{
    setCaption(Testo("CAPTION"));
    LabOP(0).setCaption(Testo("LABOP.0"));
    IniTarTPS.setCaption(Testo("INITARTPS"));
    const QString tasti = QStringLiteral("TASTI");
    AnnullaTPS.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ANNULLA")));
    ConfermaTPS.setCaption(shell::LeggoTesto(tasti, QStringLiteral("CONFERMA")));
    // Captions follow the loaded indexes, so a label with a new index needs a LABTARTPS key with
    // that number.
    for (int k : LabTarTPS.indexes())
        LabTarTPS(k).setCaption(Testo(QStringLiteral("LABTARTPS.") + QString::number(k)));
    NomeTPS.setCaption(Testo("NOMETPS"));
    BoxTPS.setCaption(Testo("BOXTPS.CAPTION"));
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setCaption(Testo(i == 0 ? "ABILSENSTPS.0" : "ABILSENSTPS.1"));
    AbilDiagnosi.setCaption(Testo("ABILDIAGNOSI.CAPTION"));
}

void TPSOff::ImpostoCaselle()
{
    for (int k : DatiTarTPS.indexes()) {
        TextBox *t = &DatiTarTPS(k);
        // Removes the padding added for display, which would otherwise use up part of the four
        // characters allowed.
        t->GotFocus = [t] {
            if (!t->Locked())
                t->setText(t->Text().trimmed());
        };
        t->KeyPress = [t](int &tasto) { FiltroCasellaNumerica(*t, tasto, SegnoMeno::Mai, false); };
        t->LostFocus = [this, t, k] {
            if (t->Locked())
                return;
            // An emptied box stands for 0, as it shows.
            if (t->Text().trimmed().isEmpty())
                t->setText(QStringLiteral("0"));
            // Text that is not a number leaves the last computed calibration in place.
            if (!TestoNumerico(t->Text()))
                return;
            // Leaving either box recomputes the whole pair, since the verdict and the gain depend
            // on both values.
            CalcoloCalTPS();
            // A refusal is told only on leaving the maximum: after a new minimum, the maximum may
            // still be the old one and not fit yet.
            if (k == 2)
                Msg_TPS.setCaption(Testo("MSG_TPS.1"));
            else if (k == 3 && !accettata_)
                Msg_TPS.setCaption(TestoRifiutoCoppia());
        };
    }
}

void TPSOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoNomeFile(LabOP(0), DuePunti(1), w, {.etichetta = 900, .duePunti = 200, .altezzaNome = 330});
    // The lower limit of 0 keeps the left edge in view when the window is narrower than the frame.
    BoxTPS.Move(std::max(0, (w - LarghezzaBoxTPS) / 2), TopBoxTPS);
    DisponoTastiFile(w, h);
}

void TPSOff::Linea(platform::LineShape &linea, double y, platform::Colour colore)
{
    // The line spans the plot's whole sample range, with y in converter counts.
    linea.setPoints(0, y, CampioniGraficoTPS, y);
    linea.setBorderColor(colore);
    linea.setVisible(true);
}

void TPSOff::LineeDelSet()
{
    // The limits in statoTPS must be current before this runs; AnnullaTPSClick recomputes them
    // just before calling it.
    const ecu::StatoTPS &t = ecu::statoTPS();
    Linea(MinimoTPS, t.MinElTPS, Azzurro);
    Linea(SogliaTPS(0), t.MinElTPS + Banda, platform::colour::Yellow);
    Linea(MassimoTPS, t.MaxElTPS, RossoMassimo);
}

// ---- sensor option -----------------------------------------------------------------------

void TPSOff::OpzioneSensore(int indice)
{
    // Only the option that is now selected acts, so a click from one that is off changes nothing.
    if (!AbilSensTPS(indice).Value())
        return;
    const bool montato = indice == 1;
    MostroPannello(montato);
    auto &sensore = ecu::parametri().AbilSensoriTPS;
    const qint64 byte = std::llround(sensore.Valore);
    // Only bit 0 changes and the rest of the byte is kept: 6 becomes 7 when the sensor is fitted,
    // 7 becomes 6 when it is taken off.
    sensore.Valore = double(montato ? byte | 1 : byte & ~qint64(1));
    // The diagnosis is shown as the set holds it; it is never edited here.
    AbilDiagnosi.setValue(ecu::diagnosiImpianto().DiagnosiTPS ? 1 : 0);
    // The table consulted here is the one Leggo loads for the software of the open set.
    AbilDiagnosi.setVisible(montato && diagnostics::stato().TabellaDiagnosi[CodiceP1120].Previsto);
}

// ---- editing the calibration -------------------------------------------------------------

void TPSOff::CaselleModificabili(bool modificabili)
{
    for (int k : DatiTarTPS.indexes()) {
        TextBox &t = DatiTarTPS(k);
        // Boxes 2 and 3 are the minimum and maximum; 0 and 1 stay locked even during an edit. The
        // handlers in ImpostoCaselle rely on this lock to ignore boxes that are not being edited.
        const bool aperta = modificabili && (k == 2 || k == 3);
        t.setLocked(!aperta);
        t.setBackColor(aperta ? platform::colour::White : platform::colour::Black);
        t.setForeColor(aperta ? platform::colour::Black : platform::colour::Green);
    }
}

void TPSOff::IniTarTPSClick()
{
    for (platform::CommandButton *b : {&ConfermaTPS, &AnnullaTPS}) {
        b->setEnabled(true);
        b->setVisible(true);
    }
    IniTarTPS.setEnabled(false);
    IniTarTPS.setVisible(false);
    // FineModifica gives these buttons back, so every way of ending an edit has to pass through
    // it.
    for (platform::CommandButton *b : {&Esci, &TastoFile, &TastoSalva})
        b->setEnabled(false);
    // The sensor stays fitted while it is calibrated: taken off, the area would hide the
    // buttons that end the edit.
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setEnabled(false);
    // CalcoloCalTPS below replaces the minimum at once, while the maximum stays -1 until a pair is
    // accepted.
    ecu::statoTPS().MinElTPS = -1;
    ecu::statoTPS().MaxElTPS = -1;
    invertito_ = false;
    // Computing from the present boxes makes accettata_ and the lines match what is shown before
    // anything is typed.
    CalcoloCalTPS();
    Msg_TPS.setCaption(Testo("MSG_TPS.0"));
    // Unlocking comes before the focus, because GotFocus trims only an unlocked box.
    CaselleModificabili(true);
    DatiTarTPS(2).setFocus();
}

void TPSOff::CalcoloCalTPS()
{
    const CalibrazioneTPS c = CalcoloCalibrazioneTPS(shell::ConvertoTestoInNumero(DatiTarTPS(2).Text()),
                                                     shell::ConvertoTestoInNumero(DatiTarTPS(3).Text()));
    ecu::StatoTPS &t = ecu::statoTPS();
    invertito_ = c.invertito;
    // For an inverted sensor this is the mirrored count, 123 for a typed 900; an accepted pair
    // puts the typed value back below.
    t.MinElTPS = c.lineaMinimo;
    Linea(MinimoTPS, c.lineaMinimo, Azzurro);
    Linea(SogliaTPS(0), c.lineaSoglia, platform::colour::Yellow);
    accettata_ = c.accettata;
    // After a refusal the parameters still hold the previous calibration while the boxes show the
    // new pair, so checking the parameters alone would not reveal it. ConfermaTPSClick therefore
    // tests accettata_ as well.
    if (!c.accettata)
        return;   // the maximum line and the calibration keep what they had
    Linea(MassimoTPS, c.lineaMassimo, RossoMassimo);
    t.MinElTPS = c.minimo;
    t.MaxElTPS = c.massimo;
    ecu::Parametri &p = ecu::parametri();
    // Only Valore is written; ValoreSalvato remains the point to which cancel returns.
    p.OffsetTPS.Valore = c.offset;
    p.CostanteTPS.Valore = c.costante;
    p.AmplTPS.Valore = c.amplificazione;
}

QString TPSOff::TestoRifiutoCoppia()
{
    // The values fill the placeholders of the text by position: band, inversion threshold, then
    // both boxes as typed.
    return Testo(
        "MSG_TPS.4",
        {QString::number(Banda), QString::number(SogliaInversione), DatiTarTPS(2).Text().trimmed(), DatiTarTPS(3).Text().trimmed()});
}

void TPSOff::FineModifica(const char *messaggio)
{
    // Shared by confirm and cancel, this reverses what IniTarTPSClick did to the buttons, boxes
    // and sensor options. It leaves the calibration alone, so the caller must have settled that
    // first.
    Informo.setCaption(QString());
    Informo.setVisible(false);
    Msg_TPS.setCaption(Testo(messaggio));
    Esci.setEnabled(true);
    AbilitoTastiFile();
    CaselleModificabili(false);
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setEnabled(true);
    IniTarTPS.setEnabled(true);
    IniTarTPS.setVisible(true);
    for (platform::CommandButton *b : {&ConfermaTPS, &AnnullaTPS}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
}

bool TPSOff::ConfermaTPSClick()
{
    // The box being left counts, as its lost focus would have computed it.
    if (TestoNumerico(DatiTarTPS(2).Text()) && TestoNumerico(DatiTarTPS(3).Text()))
        CalcoloCalTPS();
    // The boxes must show the calibration a save writes: a refused pair, or values no ECU
    // word holds, keep the edit open.
    if (!accettata_ || !ecu::TPSInCampo(ecu::parametri(), 0)) {
        platform::beep();
        // An accepted pair can arrive here only because a value does not fit its ECU word, so it
        // gets the range message; otherwise the message quotes the refused pair.
        Msg_TPS.setCaption(accettata_ ? Testo("SEGNALAZIONE.3") : TestoRifiutoCoppia());
        DatiTarTPS(3).setFocus();
        return false;
    }
    FineModifica("MSG_TPS.2");
    return true;
}

void TPSOff::AnnullaTPSClick()
{
    // Cancel drops every edit not saved to the set, a confirmed one included: the
    // calibration goes back to the values last read from or saved to the file.
    ecu::Parametri &p = ecu::parametri();
    for (ecu::ParametroCentralina *r : {&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS})
        r->Valore = r->ValoreSalvato;
    // The limits are worked out again only after the parameters are restored, and the lines and
    // boxes that follow are filled from them.
    CalcoloMinMaxTPS();
    LineeDelSet();
    const ecu::StatoTPS &t = ecu::statoTPS();
    // The restored calibration counts as accepted, whatever pair was refused during the edit.
    accettata_ = true;
    DatiTarTPS(0).setText(QString());
    DatiTarTPS(1).setText(QString());
    MostroMinMax(InteroAllineato(t.MinElTPS), InteroAllineato(t.MaxElTPS));
    FineModifica("MSG_TPS.3");
}

// ---- VistaTaraturaTPS --------------------------------------------------------------------

void TPSOff::MostroMinMax(const QString &minimo, const QString &massimo)
{
    // Trimming first lets plain numbers and text already padded by InteroAllineato end up with the
    // same alignment.
    DatiTarTPS(2).setText(AllineatoA(minimo.trimmed(), 4));
    DatiTarTPS(3).setText(AllineatoA(massimo.trimmed(), 4));
}

void TPSOff::SelezionoSensore(int indice)
{
    platform::OptionButton &o = AbilSensTPS(indice);
    // Read before the change, since afterwards the option is on in either case.
    const bool gia = o.Value();
    platform::setQuietly(o, [&] { o.setValue(true); });
    // Already selected, the option raises no click: its display follows all the same.
    if (gia)
        OpzioneSensore(indice);
}

void TPSOff::AzzeroSensore()
{
    for (int i : AbilSensTPS.indexes()) {
        platform::OptionButton &o = AbilSensTPS(i);
        platform::setQuietly(o, [&] {
            // Qt does not let the checked button of an auto-exclusive group be cleared, so
            // exclusivity is lifted for the change and restored at once.
            o.setAutoExclusive(false);
            o.setValue(false);
            o.setAutoExclusive(true);
        });
    }
}

void TPSOff::MostroPannello(bool visibile)
{
    P_TPS.setEnabled(visibile);
    P_TPS.setVisible(visibile);
}

// ---- the file cycle ----------------------------------------------------------------------

bool TPSOff::ControlloDati()
{
    // Checks the parameters and not the boxes. Copy 0 is Valore, where CalcoloCalTPS puts its
    // results.
    return ecu::TPSInCampo(ecu::parametri(), 0);
}

void TPSOff::ControlloFallito()
{
    platform::beep();
    Segnalo(Testo("SEGNALAZIONE.3"));
}

bool TPSOff::Cambiamenti() const
{
    // Without a valid set nothing counts as changed, whatever the shared record holds.
    return SetValido() && ControlloCambiamentiTPS();
}

QString TPSOff::TestoRifiuto() const
{
    return Testo("SEGNALAZIONE.1");
}

void TPSOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    // The fault-code table of the set's software decides whether P1120 is shown.
    diagnostics::InitCodiciDiagnostica(kline::VersioneSoftwareDa(ecu::LeggoSoftwareImmagine(set.Parametri())));
    avvisoDatabase_.Segnalo();
    // Showing the set has to wait for both the fault-code table and this read: selecting the
    // sensor option looks up P1120 and the diagnosis flag.
    ImpostoSetValido(PrendoDatiFileTPS(set.Parametri()));
    NomeFileSelezionato.setCaption(percorso);
    if (SetValido()) {
        // A calibration read from file is taken as accepted without the band test, which applies
        // to typed pairs.
        accettata_ = true;
        VisualizzoTaraturaTPS(*this);
        LineeDelSet();
    } else {
        Segnalo(TestoRifiuto() + u'\n' + MotivoNonLetto(percorso, set));
    }
    IniTarTPS.setEnabled(true);
    AbilitoTastiFile();
    // After a failed read the path and the reason are shown, but the disabled frame keeps an edit
    // from starting.
    BoxTPS.setEnabled(SetValido());
}

void TPSOff::NessunSet()
{
    // The boxes and lines are not cleared here; the disabled frame alone marks that there is no
    // set to edit.
    ImpostoSetValido(false);
    BoxTPS.setEnabled(false);
    AbilitoTastiFile();
}

bool TPSOff::Scrivo(const files::FileTaratura &set)
{
    return SalvoTaratureTPS(set.Parametri());
}

std::function<void()> TPSOff::ConservoCopie()
{
    // The returned function holds its own copies, taken at the time of this call: the base form's
    // restorer and the installation's diagnosis flags. Running it later puts both back, so a
    // change to the flags made in between is undone together with the parameters.
    return [parametri = VideataOffline::ConservoCopie(), diagnosi = ecu::diagnosiImpianto()] {
        parametri();
        ecu::diagnosiImpianto() = diagnosi;
    };
}

void TPSOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo("SEGNALAZIONE.2")));
}

void RegistroTPSOff()
{
    // Only a factory is stored under this name, and the form is built when the factory runs. The
    // registration must come before the screen is asked for by name.
    shell::RegistroVideata(QStringLiteral("TPSOff"), [](QWidget *parent) { return std::make_unique<TPSOff>(parent); });
}

} // namespace screens
