/*
 * Edits the deformation maps of one probe at a time from a calibration set. Leggo loads the set
 * into the shared ecu::parametri() records, and MostroSonda draws the selected probe and takes its
 * word and cells as the saved copies. Edits then live as grid text and in ConfigDeformazione until
 * PortoNellaSonda moves them into the records, before a write or, outside the KPW edition, at a
 * probe switch. ControlloCambiamenti compares that text and word with the saved copies, so those
 * copies must be renewed after each display or successful write. ConservoCopie provides the way
 * back when a write fails.
 */
#include "screens/lambda/DeformazioneOff.h"

#include "files/StatoFile.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Pointer.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/lambda/Lambda.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

using ecu::MappaSonda;

// One key serves as the section of the screen's texts and as the name it is registered under, so a
// change here moves both.
const QString SezioneOff = QStringLiteral("DeformazioneOff");

// This counts buttons, not records: CheSondaClick checks against ecu::NumeroSonde before an index
// reaches the probe records.
constexpr int Sonde = 3;    // PRECAT1, PRECAT2 and POSTCAT, which does nothing
// A set bit takes the centre map out of use, so AbilCentro shows its opposite.
constexpr int BitCentroEscluso = 0x01;
// The bits of the configuration word that this screen may change. PortoNellaSonda clears and
// rewrites just these and passes the rest of the word through.
constexpr int BitSchermo = BitCentroEscluso | BitDeformazione;
// Function key codes run consecutively, so F1 + 4 is F5.
constexpr int TastoF5 = platform::key::F1 + 4;

// Design geometry (twips).
constexpr int AltoCheSonda = 720, LarghezzaCheSonda = 1575, AltezzaTastoOff = 495;
constexpr int AltoLabAnt = 1320, LarghezzaLabAnt = 1455, LarghezzaDatoAnt = 1095, AltezzaEtichettaOff = 375;
constexpr int LarghezzaColon = 150;
constexpr int AltoAbil = 1800, LarghezzaAbil = 3375;
constexpr int AltoCartelleOff = 2280, AltezzaCartelleDisegno = 4695;
constexpr int LarghezzaBox = 4095, AltezzaBox = 1935;

// The cells of a grid's block, from the current cell towards the far corner.
template <class Fai>
void PerBlocco(const platform::Grid &g, Fai fai)
{
    // A block may have been selected towards the left. With Col 5 and ColSel 2 the step is -1 and
    // the columns visited are 5, 4, 3, 2.
    const int passoColonna = g.ColSel() >= g.Col() ? 1 : -1;
    for (int a : RigheBlocco(g))
        for (int b = g.Col();; b += passoColonna) {
            // The callback runs before the end test, so column ColSel is included and a block one
            // column wide is visited once instead of being skipped.
            fai(a, b);
            if (b == g.ColSel())
                break;
        }
}

// Keeps "not a number" apart from a real 0: callers test for the empty result before they use the
// value.
std::optional<double> Numero(const QString &testo)
{
    if (!TestoNumerico(testo))
        return std::nullopt;
    return shell::ConvertoTestoInNumero(testo);
}

// An axis header: numbers within a word, each above the one before.
bool AsseValido(const platform::Grid &g, bool righe)
{
    // Empty until the first cell is accepted, so the first breakpoint may be 0 and has nothing to
    // be compared with.
    std::optional<double> prima;
    for (int i = 0; i < LatoMappa; ++i) {
        // The giri headers run down column 0 and the MAP headers along row 0, hence the two ways
        // of indexing.
        const std::optional<double> v = Numero(righe ? g.TextMatrix(i, 0) : g.TextMatrix(0, i));
        // The empty test must stay first because the others dereference v. Equal neighbours fail
        // too: 500, 1000, 1000 is refused at the third cell.
        if (!v || *v < 0 || *v > MassimoParola || (prima && *v <= *prima))
            return false;
        prima = v;
    }
    return true;
}

// Unlike an axis, a map has no order to keep: neighbouring cells may be equal or fall, and the
// lower limit is MinimoParola instead of 0.
bool MappaValida(const platform::Grid &g)
{
    for (int a = 0; a < LatoMappa; ++a)
        for (int b = 0; b < LatoMappa; ++b) {
            const std::optional<double> v = Numero(g.TextMatrix(a, b));
            if (!v || *v < MinimoParola || *v > MassimoParola)
                return false;
        }
    return true;
}

} // namespace

double ApplicoOperazione(Operazione operazione, double k, double v)
{
    switch (operazione) {
    case Operazione::Prodotto: v = k * v; break;
    case Operazione::Somma: v = v + k; break;
    case Operazione::Differenza: v = v - k; break;
    // Adds k percent of the current value: with k = 10 a cell of 205 becomes 225.5, which the last
    // line rounds to 226.
    case Operazione::Percentuale: v = v + k * v / 100; break;
    }
    // The clamp comes before the rounding; as both limits are whole numbers, rounding cannot leave
    // the range again. A difference of 300 on a cell of 200 gives -100 and ends as 0.
    return std::floor(std::clamp(v, 0.0, MassimoParola) + 0.5);
}

DeformazioneOff::DeformazioneOff(QWidget *parent)
    : VideataOffline(SezioneOff, parent), TelaioDeformazione(*this, SezioneOff)
{
    // The controls must exist first: the handlers, the texts and the layout all reach into the
    // control arrays by index.
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    // The bulk box covers the maps: it is filled, not see-through.
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxOperazione})
        ColoroSfondo(*w, sfondo);
    resize(900, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    Oper.Clear();
    // TastoOKClick casts the list index straight to Operazione, so these must keep the enum's
    // order: index 2 is "*" and Prodotto is 2.
    for (const char *o : {"+", "-", "*", "%"})
        Oper.AddItem(QString::fromLatin1(o));
    Cartelle.setTab(0);
    InitDeformazione();
    // Agrees with CreoControlli, which paints button 0 red as the selected probe.
    SondaSelezionata = 0;
    // In the KPW edition no set is open until FILE has picked one; the other editions start
    // on the set another offline editor left open.
    if (shell::edizione().EdizioneKPW)
        files::fileOffline().clear();
    // The first layout is asked for here, after the texts and the starting state are in place, and
    // does not wait for a Resize event.
    Disposizione();
}

QString DeformazioneOff::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(SezioneOff, chiave);
}

void DeformazioneOff::Avviso(const QString &chiave) const
{
    Segnalo(Testo(chiave));
}

// Loads the control arrays and places what sits in the bulk box. The position of the other
// controls depends on the window size and is left to Disposizione.
void DeformazioneOff::CreoControlli()
{
    for (int i = 0; i < Sonde; ++i) {
        platform::CommandButton &b = CheSonda.Load(i, this);
        b.setWidth(LarghezzaCheSonda);
        b.setHeight(AltezzaTastoOff);
        b.setBackColor(i == 0 ? platform::colour::Red : GrigioSonda);
    }
    // Both enable boxes start unusable because there is nothing to edit yet; MostroSonda decides
    // their state once a set has been read.
    AbilDef.setEnabled(false);
    AbilCentro.setParent(this);
    AbilCentro.setObjectName(QStringLiteral("AbilCentro"));
    AbilCentro.setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        LabAnt.Load(i, this);
        // The indexes of DuePunti are not consecutive: 0 stands beside LabOP(0), 4 and 5 beside
        // the LabAnt pair, 10 inside the bulk box. Disposizione looks them up by these numbers.
        DuePunti.Load(4 + i, this).setCaption(QStringLiteral(": "));
        DatoAnt.Load(i, this);   // empty on this screen: there are no live data offline
    }
    LabOP.Load(0, this);
    DuePunti.Load(0, this).setCaption(QStringLiteral(": "));
    NomeFileSelezionato.setWordWrap(true);

    BoxOperazione.setParent(this);
    BoxOperazione.setObjectName(QStringLiteral("BoxOperazione"));
    BoxOperazione.Move(0, 0, LarghezzaBox, AltezzaBox);
    // From here on positions are relative to the bulk box, so moving the box carries its contents
    // along and Disposizione need not touch them.
    LabOP.Load(1, &BoxOperazione).Move(360, 480, 1320, 285);
    DuePunti.Load(10, &BoxOperazione).setCaption(QStringLiteral(": "));
    DuePunti(10).Move(1680, 480, 300, 285);
    Oper.setParent(&BoxOperazione);
    Oper.setObjectName(QStringLiteral("Oper"));
    Oper.Move(2040, 480, 735, 315);
    Opera.setParent(&BoxOperazione);
    Opera.setObjectName(QStringLiteral("Opera"));
    Opera.setMaxLength(8);
    Opera.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Opera.Move(2880, 480, 975, 315);
    for (auto [b, x] : {std::pair{&TastoOK, 480}, std::pair{&TastoAnn, 2280}}) {
        b->setParent(&BoxOperazione);
        b->Move(x, 1200, 1335, AltezzaTastoOff);
    }
    TastoOK.setObjectName(QStringLiteral("TastoOK"));
    TastoAnn.setObjectName(QStringLiteral("TastoAnn"));
    // The box starts closed, both disabled and hidden; AproOperazione undoes both and
    // TastoAnnClick sets them again.
    BoxOperazione.setEnabled(false);
    BoxOperazione.setVisible(false);
}

void DeformazioneOff::ImpostoGestori()
{
    CheSonda.connect(&platform::CommandButton::Click, [this](int i) { CheSondaClick(i); });
    AbilDef.Click = [this] { AbilDefClick(); };
    AbilCentro.Click = [this] { AbilCentroClick(); };
    // The handlers capture m by value because they run long after this loop has ended.
    for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit}) {
        platform::Grid &g = Mappa(m);
        g.KeyPress = [this, m](int &tasto) { TastoMappa(m, tasto); };
        // Moving to another cell accepts the text just typed, the same as Enter does, so a
        // half-typed cell is not left behind.
        g.LeaveCell = [this, m] { InvioMappa(m); };
        g.KeyDown = [this](int &tasto, int maiuscole) {
            // F5 counts only without modifier keys. Setting the key to 0 marks it as taken.
            if (tasto == TastoF5 && maiuscole == 0) {
                tasto = 0;
                AproOperazione();
            }
        };
    }
    // Enter in the operator list acts as Tab and takes the installer on to the next control.
    Oper.KeyPress = [](int &tasto) {
        if (tasto == platform::key::Return)
            tasto = platform::key::Tab;
    };
    Opera.GotFocus = [this] { Opera.setText(Opera.Text().trimmed()); };
    Opera.KeyPress = [this](int &tasto) {
        if ((tasto >= '0' && tasto <= '9') || tasto == platform::key::Back)
            return;
        // Either character types the configured decimal separator. If that is a comma and the
        // field holds "1,5", a further point or comma becomes 0 and is dropped.
        if (tasto == '.' || tasto == ',') {
            const QChar separatore = shell::stato().SeparatoreDecimale;
            tasto = Opera.Text().contains(separatore) ? 0 : separatore.unicode();
            return;
        }
        // Space empties the field; the key itself then falls through to the last line and is
        // swallowed.
        if (tasto == platform::key::Space)
            Opera.setText(QString());
        // Whatever is left is refused, the minus sign included. A reduction by 10 % is therefore
        // typed as a product with 0.9, which takes 200 to 180.
        tasto = tasto == platform::key::Return ? platform::key::Tab : 0;
    };
    TastoOK.Click = [this] { TastoOKClick(); };
    TastoAnn.Click = [this] { TastoAnnClick(); };
}

void DeformazioneOff::ImpostoTesti()
{
    setCaption(Testo(QStringLiteral("CAPTION")));
    const QString tasti = QStringLiteral("TASTI");
    ImpostoTestiTelaio();
    AbilCentro.setCaption(Testo(QStringLiteral("ABILCENTRO.CAPTION")));
    BoxOperazione.setCaption(Testo(QStringLiteral("BOXOPERAZIONE.CAPTION")));
    TastoOK.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    TastoAnn.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ANNULLA")));
    // Text keys are built from the control's index, as in LABANT.0 and LABANT.1, so a newly loaded
    // control needs a text under its own number.
    for (int i : LabAnt.indexes())
        LabAnt(i).setCaption(Testo(QStringLiteral("LABANT.%1").arg(i)));
    for (int i : LabOP.indexes())
        LabOP(i).setCaption(Testo(QStringLiteral("LABOP.%1").arg(i)));
    for (int i : CheSonda.indexes())
        CheSonda(i).setCaption(Testo(QStringLiteral("CHESONDA.%1").arg(i)));
}

void DeformazioneOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoTastiFile(w, h);
    TastoFile.setVisible(shell::edizione().EdizioneKPW);
    Esci.setVisible(true);

    // A margin of 100 on either side: a width of 10000 gives 9800 starting at 100. The lower limit
    // keeps a very narrow window from producing a negative width.
    const int larghezza = std::max(w - 200, 0);
    const int sinistra = w / 2 - larghezza / 2;
    // The tabs get their design height, or more when AltezzaCartelle asks for more.
    DispongoTelaio(sinistra, AltoCartelleOff, larghezza, std::max(AltezzaCartelleDisegno, AltezzaCartelle()));

    LabOP(0).Move(120, 120, 1800, AltezzaEtichettaOff);
    DuePunti(0).Move(1920, 120, 240, AltezzaEtichettaOff);
    NomeFileSelezionato.Move(2160, 120, std::max(w - 2160 - 120, 0), AltezzaTastoOff);
    for (int i = 0; i < 2; ++i) {
        // The two value groups start at the left edge and at the middle of the usable width.
        const int x = sinistra + larghezza * i / 2;
        LabAnt(i).Move(x, AltoLabAnt, LarghezzaLabAnt, AltezzaEtichettaOff);
        DuePunti(4 + i).Move(x + LarghezzaLabAnt, AltoLabAnt, LarghezzaColon, AltezzaEtichettaOff);
        DatoAnt(i).Move(x + LarghezzaLabAnt + LarghezzaColon, AltoLabAnt, LarghezzaDatoAnt, AltezzaEtichettaOff);
    }
    AbilDef.Move(sinistra, AltoAbil, std::min(LarghezzaAbil, larghezza / 2), AltezzaEtichettaOff);
    AbilCentro.Move(sinistra + larghezza / 2, AltoAbil, std::min(LarghezzaAbil, larghezza / 2), AltezzaEtichettaOff);
    // Button 1 is centred and the other two stand 1.2 button widths to either side. At the design
    // width of 1575 that is 1890, which leaves a gap of 315.
    const int centro = sinistra + larghezza / 2 - CheSonda(0).Width() / 2;
    CheSonda(1).Move(centro, AltoCheSonda);
    CheSonda(0).Move(centro - int(1.2 * CheSonda(0).Width()), AltoCheSonda);
    CheSonda(2).Move(centro + int(1.2 * CheSonda(1).Width()), AltoCheSonda);
}

// ---- the screen's fields -----------------------------------------------------------------------

void DeformazioneOff::InitDeformazione()
{
    // The current and the saved word start equal, so a screen with no set shows no pending change.
    ConfigDeformazione = ConfigDeformazioneSalvata = 0;
    for (auto &mappa : MappeSalvate)
        for (auto &riga : mappa)
            riga.fill(0);
}

void DeformazioneOff::CopieDallaSonda()
{
    const ecu::Parametri &p = ecu::parametri();
    const ecu::DeformazioneLambda &d = p.DeformazioneSonda[std::size_t(SondaSelezionata)];
    // Both copies keep just the bits of this screen. Other bits of the word can neither count as a
    // change nor be written back from here.
    ConfigDeformazione = ConfigDeformazioneSalvata = ParolaIntera(d.Config.Valore) & BitSchermo;
    for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit}) {
        const auto &celle = ecu::MappaDi(p, SondaSelezionata, m);
        for (int a = 0; a < LatoMappa; ++a)
            for (int b = 0; b < LatoMappa; ++b)
                MappeSalvate[std::size_t(m)][std::size_t(a)][std::size_t(b)] = celle[std::size_t(a)][std::size_t(b)].Valore;
    }
}

void DeformazioneOff::MostroSonda()
{
    // The saved copies first: the display's change of AbilDef, handled as a click, then finds
    // the word it set.
    CopieDallaSonda();
    // Draws from the records just copied, so the grids and the saved copies describe the same
    // probe.
    VisualizzoDatiDeformazione(*this, SondaSelezionata);
    for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit}) {
        const platform::Grid &g = Mappa(m);
        // The accepted texts are read back from the grids, already formatted, so a refused entry
        // returns to exactly what was displayed.
        for (int a = 0; a < LatoMappa; ++a)
            for (int b = 0; b < LatoMappa; ++b)
                TestiAccettati[std::size_t(m)][std::size_t(a)][std::size_t(b)] = g.TextMatrix(a, b);
    }
    // AbilCentro shows bit 0 inverted; it is set from here without its handler.
    const bool prima = AbilCentro.blockSignals(true);
    AbilCentro.setValue((ConfigDeformazione & BitCentroEscluso) ? 0 : 1);
    AbilCentro.blockSignals(prima);
    // The centre map can be switched only while the deformation is on and the display has left
    // AbilDef usable.
    AbilCentro.setEnabled((ConfigDeformazione & BitDeformazione) && AbilDef.Enabled());
}

bool DeformazioneOff::ControlloDatiDeformazione()
{
    // With the deformation off the maps are out of use, so their contents cannot block a save.
    if (!(ConfigDeformazione & BitDeformazione))
        return true;
    // The axes stand on both tabs, filled from the same breakpoints. One copy is checked, and the
    // focus goes to the copy on the tab in view.
    const bool ritardo = Cartelle.Tab() == 1;
    if (!AsseValido(VettGiriA, true)) {
        (ritardo ? VettGiriR : VettGiriA).setFocus();
        return false;
    }
    if (!AsseValido(VettMAPA, false)) {
        (ritardo ? VettMAPR : VettMAPA).setFocus();
        return false;
    }
    // An excluded centre map is not checked; the second map is checked whenever the deformation is
    // on.
    if (!(ConfigDeformazione & BitCentroEscluso) && !MappaValida(MappaAnt)) {
        // The tab is brought forward before the focus is set, since the failing grid may be on the
        // hidden one.
        Cartelle.setTab(0);
        MappaAnt.setFocus();
        return false;
    }
    if (!MappaValida(MappaRit)) {
        Cartelle.setTab(1);
        MappaRit.setFocus();
        return false;
    }
    return true;
}

bool DeformazioneOff::ControlloCambiamenti() const
{
    if (ConfigDeformazione != ConfigDeformazioneSalvata)
        return true;
    // With the deformation off before and after, cell texts are ignored: only the word could have
    // counted, and it is unchanged.
    if (!(ConfigDeformazione & BitDeformazione))
        return false;
    for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit}) {
        if (m == MappaSonda::Ant && (ConfigDeformazione & BitCentroEscluso))
            continue;
        const platform::Grid &g = m == MappaSonda::Ant ? MappaAnt : MappaRit;
        for (int a = 0; a < LatoMappa; ++a)
            for (int b = 0; b < LatoMappa; ++b) {
                // Numbers are compared, not texts, so the same value written differently is no
                // change. A text that is not a number is passed over here and left to
                // ControlloDatiDeformazione.
                const std::optional<double> v = Numero(g.TextMatrix(a, b));
                if (v && *v != MappeSalvate[std::size_t(m)][std::size_t(a)][std::size_t(b)])
                    return true;
            }
    }
    return false;
}

void DeformazioneOff::PortoNellaSonda()
{
    ecu::Parametri &p = ecu::parametri();
    const auto s = std::size_t(SondaSelezionata);
    // Clears this screen's bits in the given word and puts in the current ones. The word is passed
    // as a parameter because the two records below may differ in their other bits.
    auto bit = [this](double parola) { return double((ParolaIntera(parola) & ~BitSchermo) | ConfigDeformazione); };
    p.DeformazioneSonda[s].Config.Valore = bit(p.DeformazioneSonda[s].Config.Valore);
    // Both records stand for the same configuration word of the probe, so they must receive the
    // same bits.
    p.SondaLambda[s].ConfigSonda.Valore = bit(p.SondaLambda[s].ConfigSonda.Valore);
    for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit}) {
        const platform::Grid &g = Mappa(m);
        auto &celle = ecu::MappaDi(p, SondaSelezionata, m);
        for (int a = 0; a < LatoMappa; ++a)
            for (int b = 0; b < LatoMappa; ++b) {
                // A cell left alone keeps the word the set held, never its text read again.
                const std::optional<double> v = Numero(g.TextMatrix(a, b));
                if (v && *v != MappeSalvate[std::size_t(m)][std::size_t(a)][std::size_t(b)])
                    celle[std::size_t(a)][std::size_t(b)].Valore = *ValoreCella(g.TextMatrix(a, b));
            }
    }
}

// ---- probe and enable boxes --------------------------------------------------------------------

bool DeformazioneOff::SalvoInPosto()
{
    // The check comes before anything is touched: a refusal leaves the records, the file and the
    // selected probe as they were.
    if (!ControlloDatiDeformazione()) {
        Avviso(QStringLiteral("SEGNALAZIONE.2"));
        return false;
    }
    const QString aperto = files::fileOffline().trimmed();
    if (aperto.isEmpty() || !SetValido())
        return true;   // nothing to write into: the switch goes on
    // Taken before the write because Scrivo moves the edits into the records first and can still
    // fail afterwards.
    const std::function<void()> ripristino = ConservoCopie();
    // Clears any earlier file error, so the reason SalvataggioFallito adds belongs to this write.
    shell::AzzeroErroreFile();
    if (!ScrivoSetAperto()) {
        // The records and saved copies go back, but the grids are not redrawn: the installer's
        // entries stay on the screen for another try.
        ripristino();
        SalvataggioFallito();
        return false;
    }
    return true;
}

void DeformazioneOff::CheSondaClick(int sonda)
{
    if (sonda < 0 || sonda >= ecu::NumeroSonde)
        return;   // POSTCAT has no deformation
    if (shell::edizione().EdizioneKPW) {
        // The save question writes the open set in place, its image rebuilt.
        if (SetValido() && ControlloCambiamenti()) {
            const int r = Chiedo(files::Domanda::CambiamentiFile);
            // Chiedo has just marked the question as one of FILE's. Without this reset the next
            // refused check would be told with FILE's message.
            domandaFile_ = false;
            // Yes goes on only after a successful save. No goes on without one, and MostroSonda
            // then draws over the edits from the records. Any other answer stays on the current
            // probe.
            if (r == shell::Risposta::Si) {
                if (!SalvoInPosto())
                    return;
            } else if (r != shell::Risposta::No) {
                return;
            }
        }
    } else if (SetValido()) {
        // Nothing reaches the disk in this edition: the edits stay with the probe in memory.
        PortoNellaSonda();
    }
    // Reached only when the switch is certain, so a cancelled or failed one keeps the old button
    // red.
    for (int i : CheSonda.indexes())
        CheSonda(i).setBackColor(i == sonda ? platform::colour::Red : GrigioSonda);
    // Must be set before MostroSonda, which reads the probe to show from this field.
    SondaSelezionata = sonda;
    if (SetValido())
        MostroSonda();
}

void DeformazioneOff::AbilDefClick()
{
    const bool spuntato = AbilDef.Value() == 1;
    ConfigDeformazione = spuntato ? (ConfigDeformazione | BitDeformazione) : (ConfigDeformazione & ~BitDeformazione);
    // The maps and the centre box follow the enable at once; the word reaches the records later,
    // with PortoNellaSonda.
    Cartelle.setEnabled(spuntato);
    AbilCentro.setEnabled(spuntato);
}

void DeformazioneOff::AbilCentroClick()
{
    // Ticked means the centre map is in use, so the exclusion bit is cleared and its tab opened
    // again.
    if (AbilCentro.Value() == 1) {
        Cartelle.setTabEnabled(0, true);
        ConfigDeformazione &= ~BitCentroEscluso;
        return;
    }
    // The second tab is selected before the first is disabled below, so the tab in view is never
    // the disabled one.
    Cartelle.setTab(1);
    ConfigDeformazione |= BitCentroEscluso;
    // The focus moves only while the tabs are enabled; with the deformation off the map cannot
    // take it.
    if (Cartelle.Enabled())
        MappaRit.setFocus();
    Cartelle.setTabEnabled(0, false);
}

// ---- map editing -------------------------------------------------------------------------------

void DeformazioneOff::TastoMappa(MappaSonda mappa, int &tasto)
{
    if (tasto == platform::key::Tab || tasto == platform::key::Escape)
        return;   // the focus moves on, the form leaves
    // Keeps the typed key in k and hands 0 back to the grid, which would otherwise act on it as
    // well.
    const int k = std::exchange(tasto, 0);   // the grid itself does nothing with the others
    if (k == platform::key::Return) {
        InvioMappa(mappa);
        BloccoScelto(mappa);
    } else {
        ModificoMappa(mappa, k);
    }
}

void DeformazioneOff::InvioMappa(MappaSonda mappa)
{
    platform::Grid &g = Mappa(mappa);
    Testi &accettati = TestiAccettati[std::size_t(mappa)];
    // The current cell decides for the whole block: if its text is not a number, every cell of the
    // block returns to its accepted text. After an accepted "120", typing "-" brings "120" back.
    if (!TestoNumerico(g.Text())) {
        PerBlocco(g, [&](int a, int b) { g.setTextMatrix(a, b, accettati[std::size_t(a)][std::size_t(b)]); });
        return;
    }
    // An empty or half-typed cell of the block reads 0; every value is held to what a word
    // carries.
    PerBlocco(g, [&](int a, int b) {
        const QString testo = platform::formatNumber(ValoreCella(g.TextMatrix(a, b)).value_or(0), u"#0");
        g.setTextMatrix(a, b, testo);
        // The new text becomes the one a later refusal returns to.
        accettati[std::size_t(a)][std::size_t(b)] = testo;
    });
}

// ---- the bulk box ------------------------------------------------------------------------------

void DeformazioneOff::AproOperazione()
{
    // Centred across the window and on the middle of the tabs, worked out at each opening because
    // the window may have been resized.
    BoxOperazione.Move(ScaleWidth() / 2 - BoxOperazione.Width() / 2,
                       Cartelle.Top() + Cartelle.Height() / 2 - BoxOperazione.Height() / 2);
    BoxOperazione.setEnabled(true);
    BoxOperazione.setVisible(true);
    BoxOperazione.raise();
    // The maps, ESCI and FILE are held while the box is open; TastoAnnClick must release the same
    // three.
    for (QWidget *w : std::initializer_list<QWidget *>{&Cartelle, &Esci, &TastoFile})
        w->setEnabled(false);
    Oper.setListIndex(int(Operazione::Percentuale));
    Oper.setFocus();
}

bool DeformazioneOff::TastoOKClick()
{
    if (Oper.ListIndex() < 0) {
        platform::beep();
        Oper.setFocus();
        return false;
    }
    // The operand is checked before any cell is touched, so a bad one leaves the map as it was and
    // the box open.
    const std::optional<double> k = Numero(Opera.Text());
    if (!k) {
        platform::beep();
        Opera.setFocus();
        return false;
    }
    const auto operazione = Operazione(Oper.ListIndex());
    // The box belongs to neither map; the tab in view tells which one it works on.
    platform::Grid &g = Cartelle.Tab() == 1 ? MappaRit : MappaAnt;
    PerBlocco(g, [&](int a, int b) {
        // A cell without a number is left alone. With "%" and 5, a cell of 400 becomes 420. The
        // results are grid text and reach the records with PortoNellaSonda.
        if (const std::optional<double> v = Numero(g.TextMatrix(a, b)))
            g.setTextMatrix(a, b, platform::formatNumber(ApplicoOperazione(operazione, *k, *v), u"#0"));
    });
    // A successful OK closes the box the same way as Annulla.
    TastoAnnClick();
    return true;
}

void DeformazioneOff::TastoAnnClick()
{
    BoxOperazione.setEnabled(false);
    BoxOperazione.setVisible(false);
    TastoFile.setEnabled(shell::edizione().EdizioneKPW);
    Esci.setEnabled(true);
    // F5 is handled by the map grids, which sit on these tabs, so they were enabled when the box
    // opened and may be enabled again.
    Cartelle.setEnabled(true);
    (Cartelle.Tab() == 1 ? MappaRit : MappaAnt).setFocus();
}

// ---- the file cycle ----------------------------------------------------------------------------

bool DeformazioneOff::ControlloDati()
{
    // The mark set by Chiedo is used up here and kept in fallitoDaFile_ for ControlloFallito, so
    // it serves one check and cannot colour a later one.
    fallitoDaFile_ = std::exchange(domandaFile_, false);
    return ControlloDatiDeformazione();
}

void DeformazioneOff::ControlloFallito()
{
    // Before opening another set the refusal is told as the unreadable set is.
    Avviso(fallitoDaFile_ ? QStringLiteral("SEGNALAZIONE.0") : QStringLiteral("SEGNALAZIONE.2"));
}

bool DeformazioneOff::Cambiamenti() const
{
    // Without a valid set the grids hold nothing worth saving, so no change is reported.
    return SetValido() && ControlloCambiamenti();
}

QString DeformazioneOff::TestoRifiuto() const
{
    return Testo(QStringLiteral("SEGNALAZIONE.0"));
}

void DeformazioneOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    // Both reads must succeed. The second supplies the fitted bits and the option that decides
    // whether AbilDef is usable.
    ImpostoSetValido(PrendoDatiFileDeformazione(set.Parametri()) && PrendoOpzioneDeformazione(set.Parametri()));
    NomeFileSelezionato.setCaption(percorso);
    if (SetValido())
        MostroSonda();
    else
        Segnalo(Testo(QStringLiteral("SEGNALAZIONE.0")) + u'\n' + MotivoNonLetto(percorso, set));
    TastoFile.setEnabled(shell::edizione().EdizioneKPW);
    // Saving needs both a readable set and the KPW edition.
    TastoSalva.setEnabled(SetValido() && shell::edizione().EdizioneKPW);
}

void DeformazioneOff::NessunSet()
{
    ImpostoSetValido(false);
    TastoSalva.setEnabled(false);
    TastoFile.setEnabled(shell::edizione().EdizioneKPW);
}

bool DeformazioneOff::Scrivo(const files::FileTaratura &set)
{
    // The edits enter the records first because the writer takes its values from there. On failure
    // they stay there until the function from ConservoCopie is run.
    PortoNellaSonda();
    if (!SalvoTaratureDeformazione(set.Parametri()))
        return false;
    // The saved copies are renewed from what was written, so ControlloCambiamenti finds no
    // difference right after a save.
    CopieDallaSonda();
    return true;
}

std::function<void()> DeformazioneOff::ConservoCopie()
{
    // The base class restores its part and this screen its saved word and maps, in one call. The
    // copies are held by value, but the function also keeps this and must not outlive the screen.
    return [this, parametri = VideataOffline::ConservoCopie(), config = ConfigDeformazioneSalvata, mappe = MappeSalvate] {
        parametri();
        ConfigDeformazioneSalvata = config;
        MappeSalvate = mappe;
    };
}

void DeformazioneOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.3"))));
}

int DeformazioneOff::Chiedo(files::Domanda domanda)
{
    // Noted before the question is asked, so that ControlloDati finds it when the answer leads to
    // a check.
    domandaFile_ = domanda == files::Domanda::CambiamentiFile;
    // FILE, ESCI and the probe buttons all ask whether the set is to be saved.
    return VideataOffline::Chiedo(domanda);
}

void RegistroDeformazioneOff()
{
    // Registers a way to build the screen; the object itself is created when the shell calls this
    // function.
    shell::RegistroVideata(SezioneOff, [](QWidget *parent) { return std::make_unique<DeformazioneOff>(parent); });
}

} // namespace screens
