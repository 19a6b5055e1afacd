/*
 * Builds the installation frame that a tuning screen puts on its form, and moves values between
 * its fields and the records of ecu::parametri(), the state it shares with the rest of the
 * program. An accepted displacement reaches its record when the field is left, while the
 * breakpoint and injector boxes work on text alone until their OK stores it. ControlloDati then
 * judges the records, not the text, and reopens the box that holds a refused value. The screen
 * supplies StatoAbilVideata, which shows a box and locks what lies behind it. ImpostoTestiTelaio
 * has to run before a check can write a message, because the messages take their wording from the
 * section it remembers.
 */
#include "screens/installation/TelaioImpianto.h"

#include "ecu/installation/Installazione.h"
#include "screens/AvvisoLimiti.h"
#include "screens/FiltroCaselle.h"
#include "screens/installation/RicercheImpianto.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace screens {

using platform::ComboBox;
using platform::Label;
using platform::TextBox;
using C = ControlloImpianto;

namespace {

// Geometry in twips.
constexpr int Margine = 150;
// Row k of a column starts at 350 + k * (345 + 100) twips, so the third row (k = 2) lies at 1240.
constexpr int CimaRighe = 350;
constexpr int AltezzaRiga = 345;
constexpr int DistanzaRighe = 100;
constexpr int LarghezzaEtichetta = 2500;
constexpr int LarghezzaDuePunti = 120;
constexpr int LarghezzaLista = 2700;
constexpr int LarghezzaCilindrata = 1200;
constexpr int LarghezzaUnita = 700;
constexpr int DistanzaColonne = 700;
constexpr int LarghezzaTasto = 2200;
constexpr int AltezzaTasto = 400;
constexpr int LarghezzaCampoLimite = 600;
constexpr int RigaIniettori = 340;

// Marks a refused field; the LostFocus handlers paint it white again once they accept its value.
constexpr platform::Colour Rosso = platform::colour::Red;

double NumeroCasella(const QString &testo)
{
    return shell::ConvertoTestoInNumero(testo);
}

QString TestoLimite(double valore)
{
    return AllineatoA(platform::formatNumber(valore, u"#0"), TelaioImpianto::LunghezzaLimite);
}

// A Qt widget that has not been shown yet already counts as hidden, so isHidden alone would drop
// the whole frame from a layout done before the form appears. Only a widget hidden by an explicit
// call counts as not visible here, whatever the state of its parents.
bool Visibile(const QWidget *w)
{
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

bool EdizioneKPW()
{
    return shell::edizione().EdizioneKPW;
}

// The record limits of a breakpoint row's records, the same for the 17 of a row.
const std::array<ecu::ParametroCentralina, 17> &RecordRiga(int riga)
{
    // Any row other than 0 and 1 gives the throttle records, the same convention as RigaLimiti and
    // NomeLimite; the three must keep the same row order.
    const auto &p = ecu::parametri();
    return riga == 0 ? p.LimitiGiri : riga == 1 ? p.LimitiMAP : p.LimitiTPS;
}

} // namespace

// Spreads the fields between the first and the last of a row so that each gap is q times the one
// before it. It works on the text of the fields, not on the records, and leaves the row alone when
// either end is not a number. The two ends are not rewritten, so the last gap takes up what the
// rounding has left over.
void CalcoloLimiti(platform::ControlArray<platform::TextBox> &riga, double q)
{
    constexpr int ultimo = ecu::NumeroLimiti - 1;
    if (!TestoNumerico(riga(0).Text()) || !TestoNumerico(riga(ultimo).Text()))
        return;
    const double primo = NumeroCasella(riga(0).Text());
    const double fine = NumeroCasella(riga(ultimo).Text());
    // First gap of a geometric series whose 16 gaps add up to fine - primo; q must differ from 1,
    // or this divides zero by zero. With q = 1.1 between 500 and 6500 the first gap is about
    // 166.9, so field 1 becomes 667, and field 2 is 667 + 183.6, shown as 851.
    const double passo = (q - 1) / (std::pow(q, ultimo) - 1) * (fine - primo);
    // Each field builds on the rounded one before it, so the rounding carries along.
    for (int i = 1; i < ultimo; ++i) {
        const double v = NumeroCasella(riga(i - 1).Text()) + passo * std::pow(q, i - 1);
        riga(i).setText(TestoLimite(v));
    }
}

// The three Creo methods load the control arrays and ImpostoGestoriCampi then hangs the handlers
// on their elements, so it has to come last. The records of ecu::parametri() must already have
// their formats by then, as the injector handlers read them during construction.
TelaioImpianto::TelaioImpianto(platform::Form &form, bool conGiri)
    : form_(form), conGiri_(conGiri)
{
    BoxImpianto.setParent(&form);
    Segnalazione.setParent(&form);
    Segnalazione.setWordWrap(true);
    for (auto *b : {&BoxLimiti, &BoxPInj}) {
        b->setParent(&BoxImpianto);
        // Drawn opaque over the frame's rows, in the frame's own colour.
        b->setAutoFillBackground(true);
        // Both boxes start hidden and disabled and stay so until AproLimiti or AproIniettori has
        // the screen's StatoAbilVideata show them.
        b->hide();
        b->setEnabled(false);
    }
    CreoRighe();
    CreoLimiti();
    CreoIniettori();
    ImpostoGestoriCampi();
}

TelaioImpianto::~TelaioImpianto() = default;

// righe_ ties a label index to the controls beside it, and layout, tab order and EtichettaDi all
// work from it. The two lists of row 0 share one place, since DispongoTelaio gives the controls of
// a row the same rectangle. The index is also the number in the text key LTARIMPIANTO.n, so
// renumbering a row changes the caption it gets.
void TelaioImpianto::CreoRighe()
{
    righe_ = {{0, {&GPLMetano, &IniezioneDiretta}}, {1, {&TurboAsp}},          {2, {&VarodexSemi}},
              {3, {&NCilindri}},                    {4, {&ListaIniettori}},    {5, {&Cilindrata}},
              {6, {&ListaSensMAP}},                 {7, {&ListaSensAcqua}},    {8, {&ListaCommutatori}},
              {9, {&Pressostato}},                  {10, {&SegnaleTPS}},       {11, {&SegnaleLambda1}},
              {12, {&SegnaleLambda2}}};
    if (conGiri_)
        righe_.push_back({13, {&ListaGiri}});
    // Without the engine-speed row the last two rows move up by one: petrol pressure is label 13
    // instead of 14, and the pump row 14 instead of 15.
    const int pressione = conGiri_ ? 14 : 13;
    righe_.push_back({pressione, {&PressBenzina}});
    righe_.push_back({pressione + 1, {&PWMPompa}});
    for (const Riga &r : righe_) {
        LTarImpianto.Load(r.etichetta, &BoxImpianto);
        DuePunti.Load(IndiceDuePunti(r.etichetta), &BoxImpianto).setCaption(QStringLiteral(":"));
        for (QWidget *w : r.controlli)
            w->setParent(&BoxImpianto);
    }
    // The list exists even when it has no row, because Lista still returns it. It is hidden
    // explicitly so that Visibile does not take it for a control waiting to be shown.
    if (!conGiri_) {
        ListaGiri.setParent(&BoxImpianto);
        ListaGiri.hide();
        ListaGiri.setEnabled(false);
    }
    Cilindrata.setMaxLength(8);
    Cilindrata.setAlignment(Qt::AlignRight);
    UMis.Load(0, &BoxImpianto);
    UMis.Load(1, &BoxImpianto).setCaption(QStringLiteral("3"));
    for (ComboBox *l : {&GPLMetano, &IniezioneDiretta, &TurboAsp, &VarodexSemi, &NCilindri, &ListaIniettori,
                        &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori, &ListaGiri, &SegnaleTPS,
                        &SegnaleLambda1, &SegnaleLambda2, &Pressostato, &PressBenzina, &PWMPompa}) {
        // Online the direct-injection and pressure-switch lists keep Enter to themselves.
        l->setEnterMovesFocus(!conGiri_ || (l != &IniezioneDiretta && l != &Pressostato));
    }
    for (auto *b : {&AvanzateImpianto, &AvanzateIniettore})
        b->setParent(&BoxImpianto);
}

// The rows start at 400, 1100 and 1800 twips with their fields 280 lower, so the last fields end
// at 2410, just above the buttons at 2550.
void TelaioImpianto::CreoLimiti()
{
    // A row per axis: its caption and its rule above 17 fields of 4 characters.
    for (int r = 0; r < 3; ++r) {
        auto &etichette = r == 0 ? LabLG : (r == 1 ? LabLM : LabLT);
        auto &campi = RigaLimiti(r);
        const int y = 400 + r * 700;
        etichette.Load(0, &BoxLimiti).Move(150, y, 3000, 250);
        etichette.Load(1, &BoxLimiti).Move(3300, y, 6000, 250);
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            TextBox &t = campi.Load(i, &BoxLimiti);
            t.setMaxLength(LunghezzaLimite);
            t.setAlignment(Qt::AlignRight);
            t.Move(150 + i * (LarghezzaCampoLimite + 20), y + 280, LarghezzaCampoLimite, 330);
        }
    }
    // With 17 fields this gives 300 + 17 * 620 = 10840 twips; the last field ends at 10670.
    const int larghezza = 300 + ecu::NumeroLimiti * (LarghezzaCampoLimite + 20);
    OKLimiti.setParent(&BoxLimiti);
    AnnullaLimiti.setParent(&BoxLimiti);
    OKLimiti.Move(larghezza / 2 - 1700, 2550, 1500, AltezzaTasto);
    AnnullaLimiti.Move(larghezza / 2 + 200, 2550, 1500, AltezzaTasto);
    // Cancelling must not run the Validate of the field being left, which would beep and complain
    // about a value that is being thrown away.
    AnnullaLimiti.setCausesValidation(false);
    BoxLimiti.Move(0, 0, larghezza, 3150);
    // The result is dropped on purpose: when ConfermoLimiti refuses, it has already marked the
    // field and the box simply stays open.
    OKLimiti.Click = [this] { ConfermoLimiti(); };
    AnnullaLimiti.Click = [this] { ChiudoLimiti(); };
}

void TelaioImpianto::CreoIniettori()
{
    // 21 rows in two columns: caption, field, unit.
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        // Fields 0 to 10 fill the first column and the rest the second. Field 13 falls in column
        // 1, row 2, at x = 5350 and y = 1030. The second column has only ten fields, and its free
        // eleventh place takes the OK and cancel buttons.
        const int colonna = i / 11, riga = i % 11;
        const int x = 150 + colonna * 5200, y = 350 + riga * RigaIniettori;
        LabInj.Load(i, &BoxPInj).Move(x, y + 30, 2900, 280);
        TextBox &t = ParInj.Load(i, &BoxPInj);
        t.setMaxLength(LunghezzaIniettore);
        t.setAlignment(Qt::AlignRight);
        t.Move(x + 3000, y, 1200, 310);
        // A field shown but not typed keeps its number readable.
        QPalette pal = t.palette();
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
        t.setPalette(pal);
        MisInj.Load(i, &BoxPInj).Move(x + 4280, y + 30, 800, 280);
    }
    EspInj.setParent(&BoxPInj);
    // The exponent of the first field's unit, a small label raised beside it; AproIniettori shows
    // and hides it together with that unit.
    EspInj.setCaption(QStringLiteral("2"));
    EspInj.Move(MisInj(0).Left() + 420, MisInj(0).Top() - 60, 300, 200);
    OkIniettore.setParent(&BoxPInj);
    AnnullaIniettore.setParent(&BoxPInj);
    OkIniettore.Move(5500, 350 + 10 * RigaIniettori + 40, 1900, AltezzaTasto);
    AnnullaIniettore.Move(7600, 350 + 10 * RigaIniettori + 40, 1900, AltezzaTasto);
    AnnullaIniettore.setCausesValidation(false);
    BoxPInj.Move(0, 0, 10600, 350 + 11 * RigaIniettori + 200);
    OkIniettore.Click = [this] { ConfermoIniettore(); };
    AnnullaIniettore.Click = [this] { ChiudoIniettori(); };
}

platform::ControlArray<platform::TextBox> &TelaioImpianto::RigaLimiti(int riga)
{
    return riga == 0 ? LimGiri : riga == 1 ? LimMAP : LimTPS;
}

Intervallo TelaioImpianto::IntervalloLimite(int riga, int indice) const
{
    return IntervalloRecord(RecordRiga(riga)[std::size_t(indice)]);
}

// Breakpoints are counted from 1 for the user, so index 0 is named with the row's caption followed
// by 1.
QString TelaioImpianto::NomeLimite(int riga, int indice) const
{
    const auto &etichette = riga == 0 ? LabLG : (riga == 1 ? LabLM : LabLT);
    return etichette(0).Caption() + u' ' + QString::number(indice + 1);
}

void TelaioImpianto::SegnoLimite(int riga, int indice, bool beep)
{
    // Outside the KPW edition the middle fields are hidden: the first of the row is marked.
    const bool intermedio = indice > 0 && indice < ecu::NumeroLimiti - 1;
    SegnoCampo(RigaLimiti(riga)(intermedio && !EdizioneKPW() ? 0 : indice), beep);
}

void TelaioImpianto::SegnoCampo(QWidget &campo, bool beep)
{
    if (beep)
        platform::beep();
    platform::detail::setBackColor(&campo, Rosso);
    campo.setFocus();
}

// Writes a refusal and remembers its text. The link to a field is cleared because most refusals
// belong to none; CampoMancante sets it again after calling this, and the reverse order would lose
// it.
void TelaioImpianto::Avviso(const QString &testo)
{
    ultimoErrore_ = testo;
    campoAvviso_ = nullptr;
    riga_.Scrivo(testo, Messaggio::Rifiuto);
}

void TelaioImpianto::PulisoAvviso()
{
    // Only a refusal goes: the lock's notice or another message shown since stays.
    riga_.Tolgo(Messaggio::Rifiuto);
    ultimoErrore_.clear();
    campoAvviso_ = nullptr;
}

// Returns true without touching anything when the value is inside the interval. Otherwise the
// field turns red and the range is told in all three modes, and segno decides the rest: Controllo
// also moves the focus to the field, Validazione only beeps, Uscita does neither. Leaving a field
// runs both a Validazione and a Uscita check, so only one of them may sound.
bool TelaioImpianto::AccettoValore(QWidget &campo, const QString &nome, double valore, const Intervallo &ammesso,
                                   const QString &formato, Segno segno)
{
    if (ammesso.Contiene(valore))
        return true;
    if (segno == Segno::Controllo) {
        // The focus moves before the message is written, because the LostFocus of the field being
        // left may end in PulisoAvviso and would wipe a message already on the line.
        SegnoCampo(campo);
    } else {
        if (segno == Segno::Validazione)
            platform::beep();
        platform::detail::setBackColor(&campo, Rosso);
    }
    AvvisoFuoriIntervallo(nome, ammesso, formato);
    return false;
}

// Both ends are written in the field's own format and with the program's decimal separator, so
// that they read like the value the user typed. An empty format falls back to whole numbers.
void TelaioImpianto::AvvisoFuoriIntervallo(const QString &nome, const Intervallo &ammesso, const QString &formato)
{
    const QString sep(shell::stato().SeparatoreDecimale);
    const QString f = formato.isEmpty() ? QStringLiteral("#0") : formato;
    Avviso(shell::CompongoTesto(sezione_, QStringLiteral("SEGNALAZIONE.5"),
               {nome, platform::formatNumber(ammesso.minimo, f, sep), platform::formatNumber(ammesso.massimo, f, sep)}));
}

void TelaioImpianto::AvvisoCrescente(const QString &nome)
{
    Avviso(shell::CompongoTesto(sezione_, QStringLiteral("SEGNALAZIONE.6"), {nome}));
}

// Gives the text as the box shows it, rounded by the record's display format and padded to the
// box's width. Reading it back can therefore lose digits the record had, which is why
// ConfermoIniettore reads back only the fields that can be typed.
QString TelaioImpianto::TestoIniettore(int campo, double valore) const
{
    const auto &r = ecu::parametri().ParametriIniettore[std::size_t(campo)];
    const QString formato = r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato;
    return AllineatoA(platform::formatNumber(valore, formato, QString(shell::stato().SeparatoreDecimale)),
                      LunghezzaIniettore);
}

void TelaioImpianto::ImpostoGestoriCampi()
{
    // A list the message line named as empty: the message goes once it has a choice.
    for (C c : {C::GPLMetano, C::IniezioneDiretta, C::TurboAsp, C::VarodexSemi, C::NCilindri, C::ListaIniettori,
                C::Pressostato, C::ListaSensMAP, C::ListaSensAcqua, C::ListaCommutatori, C::ListaGiri, C::SegnaleTPS,
                C::SegnaleLambda1, C::SegnaleLambda2, C::PressBenzina, C::PWMPompa}) {
        platform::ComboBox *lista = Lista(c);
        // The list is also the context object of the connection, so Qt drops the handler when the
        // list goes. A selection cleared to -1 does not count as a choice and leaves the message
        // standing.
        QObject::connect(lista, &QComboBox::currentIndexChanged, lista, [this, lista](int voce) {
            if (voce >= 0 && campoAvviso_ == lista)
                PulisoAvviso();
        });
    }
    // The handlers keep a reference to the shared records, not a copy, so they judge by the limits
    // in force when a field is left, including limits that changed after construction.
    auto &p = ecu::parametri();
    const QString formatoCilindrata = QStringLiteral("#0");
    Cilindrata.GotFocus = [this] { Cilindrata.setText(Cilindrata.Text().trimmed()); };
    Cilindrata.KeyPress = [this](int &k) { FiltroCasellaNumerica(Cilindrata, k, SegnoMeno::Mai, false); };
    // A displacement outside its limits is refused where it is typed; the record keeps its
    // value until the field holds one it can take.
    auto cilindrataAmmessa = [this, &p, formatoCilindrata](Segno segno) {
        const std::optional<double> v = CilindrataCasella();
        // Text that is not a number passes here: it is neither marked nor stored, and
        // CampoMancante is the one that tells of an empty box.
        if (!v)
            return true;
        const int etichetta = EtichettaDi(C::Cilindrata);
        return AccettoValore(Cilindrata, LTarImpianto(etichetta).Caption(), *v, IntervalloRecord(p.CilindrataMotore),
                             formatoCilindrata, segno);
    };
    // A value outside its limits is marked red and told as the field is left; the focus goes
    // where the installer sends it, and the exit and OK checks hold the screen on the field.
    Cilindrata.Validate = [cilindrataAmmessa](bool &) { cilindrataAmmessa(Segno::Validazione); };
    Cilindrata.LostFocus = [this, &p, cilindrataAmmessa, formatoCilindrata] {
        if (!TestoNumerico(Cilindrata.Text()) || !cilindrataAmmessa(Segno::Uscita))
            return;
        // The text is rounded first and the record then filled from that text, so the record holds
        // exactly the number on the screen.
        Cilindrata.setText(platform::formatNumber(NumeroCasella(Cilindrata.Text()), formatoCilindrata));
        p.CilindrataMotore.Valore = NumeroCasella(Cilindrata.Text());
        Cilindrata.setBackColor(platform::colour::White);
        PulisoAvviso();
    };

    for (int r = 0; r < 3; ++r) {
        auto &campi = RigaLimiti(r);
        const double q = r == 0 ? RapportoLimitiGiri : RapportoLimitiPressione;
        // Only the throttle row may take a minus sign; engine speed and pressure refuse the key.
        const SegnoMeno meno = r == 2 ? SegnoMeno::UnoSolo : SegnoMeno::Mai;
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            TextBox *t = &campi(i);
            auto ammesso = [this, t, r, i](Segno segno) {
                return !TestoNumerico(t->Text())
                       || AccettoValore(*t, NomeLimite(r, i), NumeroCasella(t->Text()), IntervalloLimite(r, i),
                                        QStringLiteral("#0"), segno);
            };
            // The alignment blanks use up the field's maximum length, so they are removed on entry
            // to leave room for typing; LostFocus puts them back through TestoLimite.
            t->GotFocus = [t] { t->setText(t->Text().trimmed()); };
            t->KeyPress = [t, meno](int &k) { FiltroCasellaNumerica(*t, k, meno, false); };
            t->Validate = [ammesso](bool &) { ammesso(Segno::Validazione); };
            t->LostFocus = [this, t, i, &campi, q, ammesso] {
                if (!TestoNumerico(t->Text()) || !ammesso(Segno::Uscita))
                    return;
                t->setText(TestoLimite(NumeroCasella(t->Text())));
                t->setBackColor(platform::colour::White);
                PulisoAvviso();
                // Leaving the first or the last field spreads the row between them.
                if (i == 0 || i == ecu::NumeroLimiti - 1)
                    CalcoloLimiti(campi, q);
            };
        }
    }

    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        TextBox *t = &ParInj(i);
        const auto &r = p.ParametriIniettore[std::size_t(i)];
        // Whether the decimal separator may be typed is settled once, when the frame is built,
        // while the range and the message format are read anew at each check.
        const bool decimali = r.Formato.contains(u'.');
        auto ammesso = [this, t, i, &p](Segno segno) {
            const auto &f = p.ParametriIniettore[std::size_t(i)];
            // Locked or disabled fields are accepted as they are, since the user could not correct
            // a refusal there.
            return t->Locked() || !t->isEnabled() || !TestoNumerico(t->Text())
                   || AccettoValore(*t, LabInj(i).Caption().trimmed(), NumeroCasella(t->Text()),
                                    IntervalloRecord(f, ecu::CampoMillisecondi(i)), f.Formato, segno);
        };
        t->GotFocus = [t] {
            if (!t->Locked())
                t->setText(t->Text().trimmed());
        };
        t->KeyPress = [t, decimali](int &k) { FiltroCasellaNumerica(*t, k, SegnoMeno::CasellaVuota, decimali); };
        t->Validate = [ammesso](bool &) { ammesso(Segno::Validazione); };
        t->LostFocus = [this, t, i, ammesso] {
            if (t->Locked() || !TestoNumerico(t->Text()) || !ammesso(Segno::Uscita))
                return;
            t->setBackColor(platform::colour::White);
            // Only the text changes here; the record waits for ConfermoIniettore, so that
            // cancelling the box leaves the injector as it was.
            t->setText(TestoIniettore(i, NumeroCasella(t->Text())));
            PulisoAvviso();
        };
    }
}

// Finds the row by the control it holds, so the label follows the numbering chosen in CreoRighe.
// The pump label has no control of its own and is found through the pump list. A control without a
// row, such as the engine-speed list in a frame built without it, gives -1, which must not be used
// as an index.
int TelaioImpianto::EtichettaDi(C controllo) const
{
    const QWidget *w = controllo == C::Cilindrata ? static_cast<const QWidget *>(&Cilindrata)
                       : controllo == C::EtichettaPWM ? &PWMPompa
                                                      : Lista(controllo);
    for (const Riga &r : righe_)
        if (std::find(r.controlli.begin(), r.controlli.end(), w) != r.controlli.end())
            return r.etichetta;
    return -1;
}

void TelaioImpianto::ImpostoTestiTelaio(const QString &sezione)
{
    // Kept because the refusal messages are composed later from the same section.
    sezione_ = sezione;
    auto testo = [&](const QString &chiave) { return shell::LeggoTesto(sezione, chiave); };
    auto tasto = [](const char *chiave) { return shell::LeggoTesto(QStringLiteral("TASTI"), QLatin1String(chiave)); };
    BoxImpianto.setCaption(testo(QStringLiteral("BOXIMPIANTO.CAPTION")));
    // Runs over the labels actually loaded, as their number depends on whether the frame has the
    // engine-speed row.
    for (int i : LTarImpianto.indexes())
        LTarImpianto(i).setCaption(testo(QStringLiteral("LTARIMPIANTO.") + QString::number(i)));
    UMis(0).setCaption(shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_7")));
    AvanzateImpianto.setCaption(testo(QStringLiteral("AVANZATEIMPIANTO.CAPTION")));
    AvanzateIniettore.setCaption(testo(QStringLiteral("AVANZATEINIETTORE.CAPTION")));

    BoxLimiti.setCaption(testo(QStringLiteral("BOXLIMITI.CAPTION")));
    for (int i = 0; i < 2; ++i) {
        LabLG(i).setCaption(testo(QStringLiteral("LABLG.") + QString::number(i)));
        LabLM(i).setCaption(testo(QStringLiteral("LABLM.") + QString::number(i)));
        LabLT(i).setCaption(testo(QStringLiteral("LABLT.") + QString::number(i)));
    }
    OKLimiti.setCaption(tasto("OK"));
    AnnullaLimiti.setCaption(tasto("ANNULLA"));
    ListaIniettori.setToolTip(testo(QStringLiteral("LISTAINIETTORI.TOOLTIPTEXT")));
    BoxPInj.setCaption(testo(QStringLiteral("BOXPINJ.CAPTION")));
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        LabInj(i).setCaption(testo(QStringLiteral("LABINJ.") + QString::number(i)));
        // A field without a unit holds its unit key empty.
        MisInj(i).setCaption(shell::LeggoTestoAncheVuoto(sezione, QStringLiteral("MISINJ.") + QString::number(i)));
    }
    OkIniettore.setCaption(testo(QStringLiteral("OKINIETTORE.CAPTION")));
    AnnullaIniettore.setCaption(testo(QStringLiteral("ANNULLAINIETTORE.CAPTION")));

    const auto &c = ecu::parametri().CilindrataMotore;
    Cilindrata.setToolTip(platform::formatNumber(c.Minimo, c.Formato) + QStringLiteral("...")
                          + platform::formatNumber(c.Massimo, c.Formato));
}

// Refreshes the frame from the records without disturbing the user's place in it. A focus outside
// this form is left alone, and one inside is given back only if its control is still enabled and
// visible after the refresh.
void TelaioImpianto::VisualizzoTelaio(const QString &codiceHardware)
{
    QPointer<QWidget> fuoco = form_.window()->focusWidget();
    if (fuoco && !form_.isAncestorOf(fuoco))
        fuoco = nullptr;
    if (fuoco)
        fuoco->clearFocus();
    VisualizzoDatiImpianto(*this, codiceHardware);
    if (fuoco && fuoco->isEnabled() && fuoco->isVisible())
        fuoco->setFocus(Qt::OtherFocusReason);
    SegnaloCatalogo();
}

// Gives the displacement as it would be stored, rounded to a whole number, or nothing when the box
// holds no number. The range check thus judges the rounded value: 1598.6 is judged as 1599.
std::optional<double> TelaioImpianto::CilindrataCasella() const
{
    if (!TestoNumerico(Cilindrata.Text()))
        return std::nullopt;
    return NumeroCasella(platform::formatNumber(NumeroCasella(Cilindrata.Text()), u"#0"));
}

// Lays the visible rows out in two columns with no gaps for hidden ones, then sizes the frame. It
// depends on which controls are visible and on the items of the lists, so it has to run again
// after either changes.
void TelaioImpianto::DispongoTelaio()
{
    std::vector<const Riga *> mostrate;
    for (const Riga &r : righe_)
        if (std::any_of(r.controlli.begin(), r.controlli.end(), Visibile))
            mostrate.push_back(&r);
    const int n = int(mostrate.size());
    // An odd row goes to the first column: 13 visible rows split into 7 and 6, and row k = 9
    // becomes the third of the second column.
    const int prima = (n + 1) / 2;
    auto larghezza = [this](const QWidget *w) {
        if (w == &Cilindrata)
            return LarghezzaCilindrata + LarghezzaUnita;
        // A list is at least as wide as its longest item, its arrow and frame beside it.
        int testo = 0;
        if (const auto *l = dynamic_cast<const ComboBox *>(w))
            for (int i = 0; i < l->ListCount(); ++i)
                testo = std::max(testo, l->fontMetrics().horizontalAdvance(l->List(i)));
        return std::max(LarghezzaLista, platform::pixelsToTwips(testo + 44));
    };
    int colonna[2] = {LarghezzaLista, LarghezzaLista};
    // A column is as wide as its widest control; where two lists share a row both are measured,
    // even if one of them is hidden.
    for (int k = 0; k < n; ++k)
        for (const QWidget *w : mostrate[std::size_t(k)]->controlli)
            colonna[k < prima ? 0 : 1] = std::max(colonna[k < prima ? 0 : 1], larghezza(w));
    const int xControllo = LarghezzaEtichetta + LarghezzaDuePunti + 30;
    const int x[2] = {Margine, Margine + xControllo + colonna[0] + DistanzaColonne};
    for (int k = 0; k < n; ++k) {
        const Riga &r = *mostrate[std::size_t(k)];
        const int c = k < prima ? 0 : 1;
        const int y = CimaRighe + (k - c * prima) * (AltezzaRiga + DistanzaRighe);
        LTarImpianto(r.etichetta).Move(x[c], y + 30, LarghezzaEtichetta, AltezzaRiga - 60);
        DuePunti(IndiceDuePunti(r.etichetta)).Move(x[c] + LarghezzaEtichetta, y + 30, LarghezzaDuePunti,
                                                  AltezzaRiga - 60);
        for (QWidget *w : r.controlli) {
            const int l = w == &Cilindrata ? LarghezzaCilindrata : colonna[c];
            // The controls are held as plain QWidget pointers, whose geometry is in pixels, hence
            // the conversion from twips.
            w->setGeometry(platform::twipsToPixels(x[c] + xControllo), platform::twipsToPixels(y),
                           platform::twipsToPixels(l), platform::twipsToPixels(AltezzaRiga));
        }
        if (r.controlli.front() == &Cilindrata) {
            // The unit as wide as its text needs and the exponent right after it: "cm" and "3"
            // read as one unit.
            UMis(0).Move(x[c] + xControllo + LarghezzaCilindrata + 60, y + 30,
                         platform::pixelsToTwips(UMis(0).sizeHint().width()),
                         AltezzaRiga - 60);
            UMis(1).Move(UMis(0).Left() + UMis(0).Width(), y, 150, 200);
        }
    }
    const int yTasti = CimaRighe + prima * (AltezzaRiga + DistanzaRighe) + 100;
    int xTasto = Margine;
    // Takes the direct children only: buttons a screen adds to the frame join the row, while those
    // inside the two boxes are left out.
    for (QPushButton *b : BoxImpianto.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *tasto = dynamic_cast<platform::CommandButton *>(b);
        if (!tasto || !Visibile(tasto))
            continue;
        tasto->Move(xTasto, yTasti, LarghezzaTasto, AltezzaTasto);
        xTasto += LarghezzaTasto + 200;
    }
    const int larghezzaRighe = x[1] + xControllo + colonna[1] + Margine;
    // The frame must also hold either box, since both are placed inside it. However few the rows
    // are, the breakpoint box keeps it about 10840 + 200 twips wide and the injector box about
    // 4290 + 450 high.
    BoxImpianto.setWidth(std::max({larghezzaRighe, BoxLimiti.Width() + 200, BoxPInj.Width() + 200}));
    BoxImpianto.setHeight(std::max({yTasti + AltezzaTasto + 200, BoxLimiti.Height() + 450, BoxPInj.Height() + 450}));
}

// Chains the rows, the frame's buttons, both boxes and then the screen's own controls. Qt can only
// link widgets of the same window, so the controls passed in must already have their parent.
// Hidden and disabled ones may stay in the chain, because Tab skips them.
void TelaioImpianto::OrdinoTabulazione(std::initializer_list<QWidget *> seguenti)
{
    std::vector<QWidget *> ordine;
    for (const Riga &r : righe_)
        ordine.insert(ordine.end(), r.controlli.begin(), r.controlli.end());
    for (QPushButton *b : BoxImpianto.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        ordine.push_back(b);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < ecu::NumeroLimiti; ++i)
            ordine.push_back(&RigaLimiti(r)(i));
    ordine.push_back(&OKLimiti);
    ordine.push_back(&AnnullaLimiti);
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i)
        ordine.push_back(&ParInj(i));
    ordine.push_back(&OkIniettore);
    ordine.push_back(&AnnullaIniettore);
    ordine.insert(ordine.end(), seguenti.begin(), seguenti.end());
    for (std::size_t k = 1; k < ordine.size(); ++k)
        QWidget::setTabOrder(ordine[k - 1], ordine[k]);
}

// ---- breakpoint box ----------------------------------------------------------------------

void TelaioImpianto::AproLimiti()
{
    const auto &p = ecu::parametri();
    // At the right of the frame, 50 twips in, centred on its height.
    BoxLimiti.Move(BoxImpianto.Width() - BoxLimiti.Width() - 50, BoxImpianto.Height() / 2 - BoxLimiti.Height() / 2);
    // The box has to be shown and enabled before the end of this method, where a field takes the
    // focus.
    StatoAbilVideata(false, BoxNumeroLimiti);
    BoxLimiti.raise();
    // The fields are refilled from the records at each opening, so nothing remains of an earlier
    // edit that was cancelled.
    for (int i = 0; i < ecu::NumeroLimiti; ++i) {
        LimGiri(i).setText(TestoLimite(p.LimitiGiri[std::size_t(i)].Valore));
        LimMAP(i).setText(TestoLimite(p.LimitiMAP[std::size_t(i)].Valore));
        LimTPS(i).setText(TestoLimite(p.LimitiTPS[std::size_t(i)].Valore));
    }
    // Outside the KPW edition only the first and the last breakpoint of each row are typed;
    // the middle ones follow them.
    const bool tutti = EdizioneKPW();
    for (int r = 0; r < 3; ++r)
        for (int i = 1; i < ecu::NumeroLimiti - 1; ++i) {
            RigaLimiti(r)(i).setVisible(tutti);
            RigaLimiti(r)(i).setEnabled(tutti);
        }
    LimGiri(0).setFocus();
}

// Checks that the fields hold numbers, stores all three rows and closes the box. A refusal returns
// before the first record is written, so the rows are stored together or not at all.
bool TelaioImpianto::ConfermoLimiti()
{
    auto &p = ecu::parametri();
    const bool tutti = EdizioneKPW();
    // Every field that is shown must hold a number (in the KPW edition without a beep).
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            if (!tutti && i != 0 && i != ecu::NumeroLimiti - 1)
                continue;
            if (!TestoNumerico(RigaLimiti(r)(i).Text())) {
                SegnoCampo(RigaLimiti(r)(i), !tutti);
                return false;
            }
        }
    // The hidden middle fields always follow the first and the last.
    if (!tutti) {
        // Repeated here because LostFocus does not spread a row whose end value it refused, while
        // that value is still stored below.
        CalcoloLimiti(LimGiri, RapportoLimitiGiri);
        CalcoloLimiti(LimMAP, RapportoLimitiPressione);
        CalcoloLimiti(LimTPS, RapportoLimitiPressione);
    }
    // The rows are stored as they stand, in range or not, rising or not: the check before the
    // installation is saved refuses what the ECU cannot take, reopening the box on the field.
    for (int i = 0; i < ecu::NumeroLimiti; ++i) {
        p.LimitiGiri[std::size_t(i)].Valore = NumeroCasella(LimGiri(i).Text());
        p.LimitiMAP[std::size_t(i)].Valore = NumeroCasella(LimMAP(i).Text());
        p.LimitiTPS[std::size_t(i)].Valore = NumeroCasella(LimTPS(i).Text());
    }
    PulisoAvviso();
    ChiudoLimiti();
    return true;
}

// Serves both OK and cancel, and writes no record itself. The focus can go back to the button only
// after StatoAbilVideata has enabled it again.
void TelaioImpianto::ChiudoLimiti()
{
    StatoAbilVideata(true, BoxNumeroLimiti);
    AvanzateImpianto.setFocus();
}

// ---- injector box ------------------------------------------------------------------------

void TelaioImpianto::AproIniettori()
{
    const auto &p = ecu::parametri();
    const auto &e = shell::edizione();
    // When this is false, the first two fields show their raw record values and their units are
    // hidden further down, as those units belong to the converted numbers.
    const bool convertiti = !e.modello93();
    BoxPInj.Move(BoxImpianto.Width() - BoxPInj.Width() - 50, BoxImpianto.Height() / 2 - BoxPInj.Height() / 2);
    StatoAbilVideata(false, BoxNumeroIniettori);
    BoxPInj.raise();
    const QString sep(shell::stato().SeparatoreDecimale);
    TextBox *primo = nullptr;
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        const auto &r = p.ParametriIniettore[std::size_t(i)];
        TextBox &t = ParInj(i);
        if (i <= 1 && convertiti) {
            // AlphaInjG in its 1/65536 units, QInjG from ECU ticks to ms.
            const double v = i == 0 ? r.Valore / 65536.0 : r.Valore * e.TickCentralina / 1000.0;
            t.setText(AllineatoA(platform::formatNumber(v, u"#0.000", sep), LunghezzaIniettore));
            t.setToolTip(QString());
        } else {
            const QString formato = r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato;
            t.setText(TestoIniettore(i, r.Valore));
            t.setToolTip(platform::formatNumber(r.Minimo, formato, sep) + QStringLiteral("...")
                         + platform::formatNumber(r.Massimo, formato, sep));
        }
        // The first two fields are for display only; the screen decides on the others through
        // CampoIniettoreModificabile.
        const bool modificabile = i > 1 && CampoIniettoreModificabile(i);
        t.setEnabled(modificabile);
        if (modificabile && !primo)
            primo = &t;
    }
    MisInj(0).setVisible(convertiti);
    MisInj(1).setVisible(convertiti);
    EspInj.setVisible(convertiti);
    if (primo)
        primo->setFocus();
    else
        AnnullaIniettore.setFocus();
}

// Works in two passes: all typed fields are checked first, and only then are the records written,
// so a refusal halfway leaves the injector unchanged and the box open.
bool TelaioImpianto::ConfermoIniettore()
{
    auto &p = ecu::parametri();
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        TextBox &t = ParInj(i);
        if (!t.Enabled() || t.Locked())
            continue;
        const auto &r = p.ParametriIniettore[std::size_t(i)];
        if (!TestoNumerico(t.Text())) {
            SegnoCampo(t);
            return false;
        }
        if (!AccettoValore(t, LabInj(i).Caption().trimmed(), NumeroCasella(t.Text()),
                           IntervalloRecord(r, ecu::CampoMillisecondi(i)), r.Formato))
            return false;
    }
    // Only the fields the installer can type are read back: the others keep their values
    // whole, with no rounding through their display format.
    for (int i = 2; i < ecu::NumeroCampiIniettore; ++i)
        if (CampoIniettoreModificabile(i))
            p.ParametriIniettore[std::size_t(i)].Valore = NumeroCasella(ParInj(i).Text());
    // The typed data may no longer fit the injector that was selected, so the list is placed again
    // on the entry found from the installation type and the first two fields, which this box does
    // not change.
    const int indice = CercoIniettore(p.TipoImpianto.Valore, p.ParametriIniettore[0].Valore,
                                      p.ParametriIniettore[1].Valore, Voci(C::ListaIniettori));
    platform::setQuietly(ListaIniettori, [&] { ListaIniettori.setListIndex(indice); });
    SegnaloCatalogo();
    PulisoAvviso();
    // T_Impianto sets IniettoreDigitato here; the call comes before the closing so that the flag
    // already stands when StatoAbilVideata restores the screen.
    IniettoreConfermato();
    ChiudoIniettori();
    return true;
}

void TelaioImpianto::ChiudoIniettori()
{
    StatoAbilVideata(true, BoxNumeroIniettori);
    ListaIniettori.setFocus();
}

// ---- checks ------------------------------------------------------------------------------

bool TelaioImpianto::CampoMancante(C campo)
{
    // Returns false in every case, so that a check can end by returning this call. A control
    // without a row gives -1 and is told with an empty name.
    const int etichetta = EtichettaDi(campo);
    const QString nome = etichetta >= 0 ? LTarImpianto(etichetta).Caption().trimmed() : QString();
    if (campo == C::Cilindrata) {
        SegnoCampo(Cilindrata);
        const Intervallo ammesso = IntervalloRecord(ecu::parametri().CilindrataMotore);
        // An empty box is told as a missing number, a number as one outside the range.
        if (TestoNumerico(Cilindrata.Text())) {
            AvvisoFuoriIntervallo(nome, ammesso, QStringLiteral("#0"));
        } else {
            const QString sep(shell::stato().SeparatoreDecimale);
            Avviso(TestoFuoriLimitiCampo(nome, Cilindrata.Text(), platform::formatNumber(ammesso.minimo, u"#0", sep),
                                         platform::formatNumber(ammesso.massimo, u"#0", sep)));
        }
        campoAvviso_ = &Cilindrata;
        return false;
    }
    platform::beep();
    platform::ComboBox *lista = Lista(campo);
    // A list that is hidden or disabled cannot take the focus, but its message is written all the
    // same.
    if (lista && lista->isEnabled() && lista->isVisible()) {
        QWidget *prima = QApplication::focusWidget();
        lista->setFocus();
        // The field being left refused its value and kept the focus: its own refusal stands
        // on the line, so that the line and the focus name the same field.
        if (prima && prima != lista && QApplication::focusWidget() == prima)
            return false;
    }
    Avviso(shell::CompongoTesto(sezione_, QStringLiteral("SEGNALAZIONE.7"), {nome}));
    // Set after Avviso, which clears it. The handler connected in ImpostoGestoriCampi then removes
    // the message as soon as this list has a choice.
    campoAvviso_ = lista;
    return false;
}

// Stops at the first refusal, with the field marked and the reason on the message line, so the
// order of the checks is the order in which the user meets the errors. It reads the records, so
// what has been typed must be stored before it is called.
bool TelaioImpianto::ControlloDati()
{
    const auto &p = ecu::parametri();
    const bool kpw = EdizioneKPW();
    ultimoErrore_.clear();
    // The KPW edition may go on without an injector chosen from the list.
    if (ListaIniettori.ListIndex() < 0 && !kpw) {
        platform::beep();
        ListaIniettori.setFocus();
        Avviso(shell::CompongoTesto(sezione_, QStringLiteral("SEGNALAZIONE.7"),
                   {LTarImpianto(EtichettaDi(C::ListaIniettori)).Caption()}));
        return false;
    }
    const auto &c = p.CilindrataMotore;
    if (!AccettoValore(Cilindrata, LTarImpianto(EtichettaDi(C::Cilindrata)).Caption(), c.Valore,
                       IntervalloRecord(c), QStringLiteral("#0")))
        return false;
    auto crescente = [this](int riga) {
        const auto &lim = RecordRiga(riga);
        // Equal neighbours are refused too. If the fourth breakpoint is 3000 and the fifth 2900,
        // the fourth field is marked and the message names number 5, the one that fails to rise.
        for (int i = 0; i < ecu::NumeroLimiti - 1; ++i)
            if (!(lim[std::size_t(i)].Valore < lim[std::size_t(i) + 1].Valore)) {
                AproLimiti();
                SegnoLimite(riga, i);
                AvvisoCrescente(NomeLimite(riga, i + 1));
                return false;
            }
        return true;
    };
    auto nelLimite = [this](int riga, int i, const Intervallo &ammesso) {
        const double v = RecordRiga(riga)[std::size_t(i)].Valore;
        if (ammesso.Contiene(v))
            return true;
        // The box is opened first because a field can take the focus only when shown and enabled,
        // and the message comes last so that the change of focus does not wipe it.
        AproLimiti();
        SegnoLimite(riga, i);
        AvvisoFuoriIntervallo(NomeLimite(riga, i), ammesso, QStringLiteral("#0"));
        return false;
    };
    if (!crescente(0) || !crescente(1))
        return false;
    // A turbo needs its last pressure breakpoint above 1000 mbar.
    if ((std::llround(p.TipoImpianto.Valore) & 1)
        && !nelLimite(1, ecu::NumeroLimiti - 1, {1001, IntervalloLimite(1, ecu::NumeroLimiti - 1).massimo}))
        return false;
    // Checking the two ends is enough for the throttle row: the strict rise required just below
    // keeps the middle values between them. That is why the later loop over the limits covers only
    // rows 0 and 1.
    for (int i : {0, ecu::NumeroLimiti - 1})
        if (!nelLimite(2, i, IntervalloLimite(2, i)))
            return false;
    if (!crescente(2))
        return false;
    for (int campo : {12, 15, 18, 19, 20}) {
        if (campo == 15 && !kpw)
            continue;
        const auto &r = p.ParametriIniettore[std::size_t(campo)];
        if (r.Valore < r.Minimo || r.Valore > r.Massimo) {
            AproIniettori();
            // The result is ignored because the value is already known to be outside; the call is
            // made for the mark and the message.
            AccettoValore(ParInj(campo), LabInj(campo).Caption().trimmed(), r.Valore, {r.Minimo, r.Massimo},
                          r.Formato);
            return false;
        }
    }
    // What is about to be written must fit its words: every breakpoint, every coefficient.
    for (int riga = 0; riga < 2; ++riga)
        for (int i = 0; i < ecu::NumeroLimiti; ++i)
            if (!nelLimite(riga, i, IntervalloLimite(riga, i)))
                return false;
    for (int campo = 0; campo < ecu::NumeroCampiIniettore; ++campo) {
        const auto &r = p.ParametriIniettore[std::size_t(campo)];
        // Here the range comes from the number of bytes the field is written in, not from the
        // record's limits, so it also covers the coefficients that the loop above does not look
        // at. Fields in milliseconds are left out.
        const Intervallo parola = IntervalloParola(r.NumByte, ecu::CampoMillisecondi(campo));
        if (!ecu::CampoMillisecondi(campo) && !parola.Contiene(r.Valore)) {
            AproIniettori();
            AccettoValore(ParInj(campo), LabInj(campo).Caption().trimmed(), r.Valore, parola, QStringLiteral("#0"));
            return false;
        }
    }
    return true;
}

// ---- VistaImpianto -------------------------------------------------------------------

ComboBox *TelaioImpianto::Lista(C c)
{
    switch (c) {
    case C::GPLMetano: return &GPLMetano;
    case C::IniezioneDiretta: return &IniezioneDiretta;
    case C::TurboAsp: return &TurboAsp;
    case C::VarodexSemi: return &VarodexSemi;
    case C::NCilindri: return &NCilindri;
    case C::ListaIniettori: return &ListaIniettori;
    case C::Pressostato: return &Pressostato;
    case C::ListaSensMAP: return &ListaSensMAP;
    case C::ListaSensAcqua: return &ListaSensAcqua;
    case C::ListaCommutatori: return &ListaCommutatori;
    case C::ListaGiri: return &ListaGiri;
    case C::SegnaleTPS: return &SegnaleTPS;
    case C::SegnaleLambda1: return &SegnaleLambda1;
    case C::SegnaleLambda2: return &SegnaleLambda2;
    case C::PressBenzina: return &PressBenzina;
    case C::PWMPompa: return &PWMPompa;
    // These two have no list: one is a text box, the other the label of the pump row. They give a
    // null pointer, so callers must test the result or treat these two first.
    case C::Cilindrata:
    case C::EtichettaPWM:
        break;
    }
    return nullptr;
}

const ComboBox *TelaioImpianto::Lista(C c) const
{
    // Reuses the switch above, which changes nothing in the object, and hands the result back as
    // const.
    return const_cast<TelaioImpianto *>(this)->Lista(c);
}

QStringList TelaioImpianto::Voci(C c) const
{
    QStringList v;
    if (const ComboBox *l = Lista(c))
        for (int i = 0; i < l->ListCount(); ++i)
            v << l->List(i);
    return v;
}

// Position for position the counterpart of Voci: entry i here belongs to text i there. Both are
// empty for a control that is not a list.
QList<int> TelaioImpianto::DatiVoci(C c) const
{
    QList<int> v;
    if (const ComboBox *l = Lista(c))
        for (int i = 0; i < l->ListCount(); ++i)
            v << l->ItemData(i);
    return v;
}

// Replaces the whole content, so a selection has to be made afterwards with Seleziono.
void TelaioImpianto::ImpostoVoci(C c, const QStringList &voci)
{
    if (ComboBox *l = Lista(c)) {
        l->Clear();
        for (const QString &v : voci)
            l->AddItem(v);
    }
}

void TelaioImpianto::Seleziono(C c, int posizione)
{
    // A position past the end clears the selection instead of failing: 5 in a list of 4 items
    // becomes -1.
    if (ComboBox *l = Lista(c))
        l->setListIndex(posizione < l->ListCount() ? posizione : -1);
}

void TelaioImpianto::ImpostoTesto(C c, const QString &testo)
{
    // The displacement is the only control here with free text; a request for another one is
    // ignored.
    if (c == C::Cilindrata)
        Cilindrata.setText(testo);
}

void TelaioImpianto::Abilito(C c, bool abilitato)
{
    if (c == C::Cilindrata) {
        Cilindrata.setEnabled(abilitato);
    } else if (c == C::EtichettaPWM) {
        // The pump row's label and colon are switched apart from its list, which has its own
        // identifier, PWMPompa.
        const int e = EtichettaDi(C::EtichettaPWM);
        LTarImpianto(e).setEnabled(abilitato);
        DuePunti(IndiceDuePunti(e)).setEnabled(abilitato);
    } else if (ComboBox *l = Lista(c)) {
        l->setEnabled(abilitato);
    }
}

// DispongoTelaio reads the visibility set here, so it must run afterwards for the rows to close
// up.
void TelaioImpianto::Mostro(C c, bool visibile)
{
    if (c == C::Cilindrata) {
        Cilindrata.setVisible(visibile);
    } else if (c == C::EtichettaPWM) {
        const int e = EtichettaDi(C::EtichettaPWM);
        LTarImpianto(e).setVisible(visibile);
        DuePunti(IndiceDuePunti(e)).setVisible(visibile);
    } else if (ComboBox *l = Lista(c)) {
        l->setVisible(visibile);
    }
}

// Nothing here unlocks a list again, and the displacement and the pump label are ignored because
// they have no list.
void TelaioImpianto::Blocco(C c)
{
    if (ComboBox *l = Lista(c))
        l->setLocked(true);
}

} // namespace screens
