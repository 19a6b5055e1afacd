/*
 * Lays out the changeover parameters on two pages of one form and moves them between the boxes and
 * the shared ecu::parametri(). One item index ties together the name, colon, box and unit of a row
 * and the stored parameter. FormattoVoce takes a box into its Valore, while the refusal methods
 * put back the value the caller held before and show it again. MostroAvanzata and MostroPrincipale
 * swap the pages and then call a hook, as does leaving a box through Lasciata, so the screen using
 * the frame decides what follows. The advanced page has its own OK, which checks its items before
 * storing them.
 */
#include "screens/changeover/TelaioCommutazione.h"

#include "ecu/Parametri.h"
#include "platform/forms/NumberFormat.h"
#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace screens {

namespace {

using ecu::NumeroVociCommutazione;
using ecu::PaginaCommutazione;
using platform::Label;
using platform::TextBox;

// Serves both as the typing limit and as the width FormattoVoce aligns to, so the two stay equal.
constexpr int LunghezzaCasella = 8;

// Geometry (twips): a row is the name, ": ", the box and the unit.
constexpr int AltezzaRiga = 330;
constexpr int PassoRiga = 400;
constexpr int PrimaRiga = 330;
constexpr int LarghezzaDuePunti = 150;
constexpr int LarghezzaCasellaT = 1000;
constexpr int LarghezzaUnita = 700;
constexpr int Margine = 150;
constexpr int LarghezzaPagina = 13200;
constexpr int LarghezzaMezzo = 6350;          // a frame of half the page
constexpr int NomeMezzo = 3900;               // the name in it
constexpr int NomeIntero = 9300;              // the name in a frame of the whole page
constexpr int LarghezzaTasto = 1650;
constexpr int AltezzaTasto = 420;

constexpr int AltezzaFrame(int righe)
{
    // Two rows give 330 + 2 * 400 + 80 = 1210 twips.
    return PrimaRiga + righe * PassoRiga + 80;
}

ecu::ParametroCentralina &Voce(int i)
{
    // A reference into the shared parameters: assigning to its Valore changes the stored item
    // directly. An index out of range throws instead of reaching a neighbour.
    return ecu::parametri().ParametriCommutazione.at(std::size_t(i));
}

} // namespace

TelaioCommutazione::TelaioCommutazione(platform::Form &form, QString sezione)
    : TastoOKR(&form), TastoAnnullaR(&form), Avanzate(&form), form_(form), sezione_(std::move(sezione))
{
    // The boxes must be loaded first, since ImpostoCaselle sets its handlers on those that exist.
    CreoPagine();
    ImpostoCaselle();
}

TelaioCommutazione::~TelaioCommutazione()
{
    // The handlers capture this frame. They are cleared so that a focus change while the widgets
    // are being destroyed cannot call into an object already going away.
    DatoComm.forEach([](int, TextBox &casella) {
        casella.GotFocus = nullptr;
        casella.LostFocus = nullptr;
        casella.Validate = nullptr;
        casella.KeyPress = nullptr;
    });
}

QString TelaioCommutazione::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(sezione_, chiave);
}

void TelaioCommutazione::CreoRiga(int voce, QWidget *contenitore, int x, int y, int larghezzaNome)
{
    // Positions are relative to the container. In a half-page frame x runs 150 for the name, 4050
    // for the colon, 4200 for the box and 5300 for the unit, which ends at 6000, inside the 6350
    // of the frame.
    LabComm.Load(voce, contenitore).Move(x, y + 30, larghezzaNome, AltezzaRiga - 30);
    x += larghezzaNome;
    DuePunti.Load(voce, contenitore).Move(x, y + 30, LarghezzaDuePunti, AltezzaRiga - 30);
    DuePunti(voce).setCaption(QStringLiteral(": "));
    x += LarghezzaDuePunti;
    TextBox &casella = DatoComm.Load(voce, contenitore);
    casella.Move(x, y, LarghezzaCasellaT, AltezzaRiga);
    casella.setMaxLength(LunghezzaCasella);
    casella.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    x += LarghezzaCasellaT + 100;
    MisComm.Load(voce, contenitore).Move(x, y + 30, LarghezzaUnita, AltezzaRiga - 30);
}

void TelaioCommutazione::CreoPagine()
{
    // Main page: item 0 on top, the cold engine at the left, the warm engine at the right.
    platform::Frame &principale = BoxCom.Load(0, &form_);
    // The two engine frames start below the row of item 0: 330 + 400 + 100 = 830.
    const int altoMacchina = PrimaRiga + PassoRiga + 100;
    principale.Move(0, 0, LarghezzaPagina, altoMacchina + AltezzaFrame(2) + 150);
    CreoRiga(0, &principale, 2 * Margine, PrimaRiga, NomeMezzo + 1800);
    // The frame indexes run against the layout: index 1 is at the left with items 1 and 3, index 0
    // at the right with 2 and 4. The captions follow the index, not the position.
    const struct { int indice; int x; int voci[2]; } macchine[] = {{1, Margine, {1, 3}},
                                                                   {0, 2 * Margine + LarghezzaMezzo, {2, 4}}};
    for (const auto &m : macchine) {
        platform::Frame &f = BoxMacchina.Load(m.indice, &principale);
        f.Move(m.x, altoMacchina, LarghezzaMezzo, AltezzaFrame(2));
        for (int r = 0; r < 2; ++r)
            CreoRiga(m.voci[r], &f, Margine, PrimaRiga + r * PassoRiga, NomeMezzo);
    }

    // Advanced page: the two changeover directions side by side, the end of gas under them.
    platform::Frame &avanzata = BoxCom.Load(1, &form_);
    // Heights build on each other: BoxRicomm starts at 2010 + 300 + 100 = 2410 and the buttons at
    // 2410 + 3610 + 120 = 6140. A row added to a frame needs its count changed here and in the
    // Move of that frame.
    const int altoRicomm = AltezzaFrame(4) + 2 * Margine + 100;
    const int altoTasti = altoRicomm + AltezzaFrame(8) + 120;
    avanzata.Move(0, 0, LarghezzaPagina, altoTasti + AltezzaTasto + 150);
    const struct { platform::Frame *f; int x; std::initializer_list<int> voci; } direzioni[] = {
        {&BoxBG, Margine, {5, 6, 7, 11}}, {&BoxGB, 2 * Margine + LarghezzaMezzo, {8, 9, 10}}};
    for (const auto &d : direzioni) {
        d.f->setParent(&avanzata);
        d.f->Move(d.x, 250, LarghezzaMezzo, AltezzaFrame(4));
        // The row comes from the order in the list, not from the item number: item 11 takes the
        // fourth row of BoxBG, after 7.
        int r = 0;
        for (int v : d.voci)
            CreoRiga(v, d.f, Margine, PrimaRiga + r++ * PassoRiga, NomeMezzo);
    }
    BoxRicomm.setParent(&avanzata);
    BoxRicomm.Move(Margine, altoRicomm, LarghezzaPagina - 2 * Margine, AltezzaFrame(8));
    int r = 0;
    for (int v = 12; v <= 20; ++v) {
        // Row 19 takes no place of its own: it lies under row 20, hidden.
        CreoRiga(v, &BoxRicomm, Margine, PrimaRiga + r * PassoRiga, NomeIntero);
        if (v != ecu::VoceNascostaCommutazione)
            ++r;
    }
    // The hidden item keeps its four controls, because loops such as the one in Testi index every
    // item without a gap.
    const int v = ecu::VoceNascostaCommutazione;
    for (QWidget *w : std::initializer_list<QWidget *>{&DatoComm(v), &LabComm(v), &MisComm(v), &DuePunti(v)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    for (platform::CommandButton *b : {&TastoOKR, &TastoAnnullaR}) {
        b->setParent(&avanzata);
        b->setWidth(LarghezzaTasto);
        b->setHeight(AltezzaTasto);
    }
    // The pair is centred with a gap of a fifth of a button: 6600 - 1815 = 4785 for OK, ending at
    // 6435, and 6600 + 165 = 6765 for the other.
    TastoOKR.Move(LarghezzaPagina / 2 - int(1.1 * LarghezzaTasto), altoTasti);
    TastoAnnullaR.Move(LarghezzaPagina / 2 + int(0.1 * LarghezzaTasto), altoTasti);
    avanzata.setVisible(false);
    avanzata.setEnabled(false);

    Avanzate.setWidth(LarghezzaTasto);
    Avanzate.setHeight(AltezzaTasto);
    Avanzate.Click = [this] { MostroAvanzata(); };
    TastoOKR.Click = [this] { TastoOKRClick(); };
    // Goes back without writing any Valore; the hook runs once the main page is showing.
    TastoAnnullaR.Click = [this] {
        MostroPrincipale();
        AvanzataAnnullata();
    };
}

void TelaioCommutazione::ImpostoCaselle()
{
    DatoComm.forEach([this](int i, TextBox &casella) {
        casella.GotFocus = [this, &casella] {
            // Kept before trimming, so a restored text has its original alignment. One string
            // serves all the boxes, as only one has the focus at a time.
            TestoPrecedente = casella.Text();
            casella.setText(casella.Text().trimmed());
        };
        casella.KeyPress = [&casella](int &tasto) {
            FiltroCasellaNumerica(casella, tasto, SegnoMeno::CasellaVuota, true);
        };
        // Runs before the box is left. Text that is no number is replaced by the one it had at
        // entry, and leaving is refused only when that is no number either, for instance in a box
        // that was empty from the start.
        casella.Validate = [this, &casella](bool &annulla) {
            if (TestoNumerico(casella.Text()))
                return;
            casella.setText(TestoPrecedente);
            annulla = !TestoNumerico(casella.Text());
        };
        casella.LostFocus = [this, i] { Lasciata(i); };
    });
}

void TelaioCommutazione::ImpostoTestiTelaio()
{
    // These captions are also read back: NomeVoce and the refusal messages take names and units
    // from them. The unit of item 16 is cleared last because the loop has just filled it.
    const QString tasti = QStringLiteral("TASTI");
    TastoOKR.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    Avanzate.setCaption(shell::LeggoTesto(tasti, QStringLiteral("AVANZATE")));
    TastoAnnullaR.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ANNULLA1")));
    for (int i : BoxCom.indexes())
        BoxCom(i).setCaption(Testo(QStringLiteral("BOXCOM.") + QString::number(i)));
    for (int i : BoxMacchina.indexes())
        BoxMacchina(i).setCaption(Testo(QStringLiteral("BOXMACCHINA.") + QString::number(i)));
    BoxBG.setCaption(Testo(QStringLiteral("BOXBG.CAPTION")));
    BoxGB.setCaption(Testo(QStringLiteral("BOXGB.CAPTION")));
    BoxRicomm.setCaption(Testo(QStringLiteral("BOXRICOMM.CAPTION")));
    for (int i : LabComm.indexes()) {
        LabComm(i).setCaption(Testo(QStringLiteral("LABCOMM.") + QString::number(i)));
        // A field without a unit holds its unit key empty.
        MisComm(i).setCaption(shell::LeggoTestoAncheVuoto(sezione_, QStringLiteral("MISCOMM.") + QString::number(i)));
    }
    // The consumption threshold has a unit only where it is scaled.
    if (shell::edizione().modello93())
        MisComm(16).setCaption(QString());
}

void TelaioCommutazione::ColoroTelaio(const QColor &sfondo)
{
    for (int i : BoxCom.indexes())
        ColoroSfondo(BoxCom(i), sfondo);
    for (int i : BoxMacchina.indexes())
        ColoroSfondo(BoxMacchina(i), sfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxBG, &BoxGB, &BoxRicomm})
        ColoroSfondo(*w, sfondo);
}

void TelaioCommutazione::DispongoPagine(int larghezza, int alto)
{
    // The left edge never goes negative: a width of 12000 would give -600 for a page of 13200 and
    // takes 0 instead. Both pages share the same place because only one is shown at a time.
    const int x = std::max(0, (larghezza - BoxCom(0).Width()) / 2);
    BoxCom(0).Move(x, alto);
    BoxCom(1).Move(x, alto);
    // Placed from the bottom of the main page, so it follows the Move above.
    Avanzate.Move((larghezza - Avanzate.Width()) / 2,
                  BoxCom(0).Top() + BoxCom(0).Height() + int(0.2 * Avanzate.Height()));
}

std::array<QString, ecu::NumeroVociCommutazione> TelaioCommutazione::Testi() const
{
    // Takes the boxes of both pages, shown or not, with the index of the item as position.
    std::array<QString, NumeroVociCommutazione> testi;
    for (int i = 0; i < NumeroVociCommutazione; ++i)
        testi[std::size_t(i)] = DatoComm(i).Text();
    return testi;
}

bool TelaioCommutazione::ControlloDatiCommutazione()
{
    // The qualified name calls the check in ecu, not this method. An empty result means that
    // nothing was refused.
    const std::optional<ecu::VoceDaSegnare> fallita = ecu::ControlloDatiCommutazione(Testi());
    if (fallita)
        Segno(*fallita);
    return !fallita;
}

void TelaioCommutazione::Segno(const ecu::VoceDaSegnare &voce)
{
    platform::beep();
    // The page of the item is brought up before its box gets the focus, because a box in a
    // disabled frame cannot take it.
    const bool avanzata = voce.pagina == PaginaCommutazione::Avanzata;
    if (avanzata && !AvanzataAperta())
        MostroAvanzata();
    else if (!avanzata && AvanzataAperta())
        MostroPrincipale();
    TextBox &casella = DatoComm(voce.voce);
    casella.setBackColor(platform::colour::Red);
    casella.setFocus(Qt::OtherFocusReason);
    // Told last, when the box is already marked. The marked item is passed as the side the message
    // is worded from.
    AvvisoRifiuto(MotivoRifiuto(voce, voce.voce));
}

void TelaioCommutazione::TolgoSegni()
{
    // Only red boxes are reset; another colour set on a box stays.
    DatoComm.forEach([](int, TextBox &casella) {
        if (casella.BackColor() == platform::colour::Red)
            casella.setBackColor(platform::colour::White);
    });
}

bool TelaioCommutazione::RifiutoDellaVoce(const ecu::VoceDaSegnare &fallita, int voce)
{
    // With maggiore at -1 the failure is a limit of one item. Otherwise it is an order between two
    // and concerns both: with maggiore 3 and minore 1, items 3 and 1 answer true and item 2 false.
    if (fallita.maggiore == -1)
        return fallita.voce == voce;
    return fallita.maggiore == voce || fallita.minore == voce;
}

void TelaioCommutazione::RifiutoVoce(const ecu::VoceDaSegnare &fallita, int voce, double prima)
{
    platform::beep();
    // Composed before anything is put back, because it quotes the text in the box. With 120 typed
    // over 80 the message tells 120, and the box then shows 80.
    const QString motivo = MotivoRifiuto(fallita, voce);
    // Restored before MostroVoce, whose text is asked for by item number alone and so comes from
    // the stored value.
    Voce(voce).Valore = prima;
    DatoComm(voce).setBackColor(platform::colour::White);
    MostroVoce(voce, ecu::TestoVoceCommutazione(voce), ecu::SuggerimentoVoceCommutazione(voce));
    AvvisoRifiuto(motivo);
}

bool TelaioCommutazione::RifiutoRisoluzione(int voce, double prima, bool dcPienoA32767)
{
    const auto &r = Voce(voce);
    // The value that would be held for the one now stored. None, or exactly the same, means there
    // is nothing to refuse and the item is left untouched.
    const std::optional<double> tenuto =
        ecu::ValoreTenuto(ecu::parametri(), ecu::commutazione(), voce, shell::edizione().modello93(), dcPienoA32767);
    if (!tenuto || *tenuto == r.Valore)
        return false;
    platform::beep();
    const QString unita = MisComm(voce).Caption().trimmed();
    auto conUnita = [&](double v) {
        return platform::formatNumber(v, r.Formato) + (unita.isEmpty() ? QString() : QStringLiteral(" ") + unita);
    };
    // Built while r.Valore is still the value entered: r refers to the stored item, which the
    // restore below changes. If 10.3 would be held as 10.5, the message names both and the box
    // returns to prima.
    const QString testo = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("RISOLUZIONE_CAMPO"),
                                               {NomeVoce(voce), conUnita(r.Valore), conUnita(*tenuto)});
    Voce(voce).Valore = prima;
    DatoComm(voce).setBackColor(platform::colour::White);
    MostroVoce(voce, ecu::TestoVoceCommutazione(voce), ecu::SuggerimentoVoceCommutazione(voce));
    AvvisoRifiuto(testo);
    return true;
}

QString TelaioCommutazione::ValoreMostrato(int voce) const
{
    // An item without a unit gets no trailing space.
    const QString unita = MisComm(voce).Caption().trimmed();
    return DatoComm(voce).Text().trimmed() + (unita.isEmpty() ? QString() : QStringLiteral(" ") + unita);
}

QString TelaioCommutazione::MotivoRifiuto(const ecu::VoceDaSegnare &fallita, int lato) const
{
    // A limit failure quotes the text as typed, and the unit follows the maximum only, so that a
    // range reads like "0" and "100 s".
    if (fallita.maggiore == -1) {
        const auto &r = Voce(fallita.voce);
        const QString unita = MisComm(fallita.voce).Caption().trimmed();
        return TestoFuoriLimitiCampo(NomeVoce(fallita.voce), DatoComm(fallita.voce).Text(),
                                     platform::formatNumber(r.Minimo, r.Formato),
                                     platform::formatNumber(r.Massimo, r.Formato)
                                         + (unita.isEmpty() ? QString() : QStringLiteral(" ") + unita));
    }
    // The item that must be the smaller one is told as lying below the other.
    const bool sotto = lato == fallita.minore;
    // The message is told from the side of lato, with names and values in the same order. A lato
    // that is not the smaller item is treated as the larger one.
    const int questa = sotto ? fallita.minore : fallita.maggiore;
    const int altra = sotto ? fallita.maggiore : fallita.minore;
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), sotto ? QStringLiteral("FUORIORDINE_SOTTO")
                                                                   : QStringLiteral("FUORIORDINE"),
        {NomeVoce(questa), NomeVoce(altra), ValoreMostrato(questa), ValoreMostrato(altra)});
}

QString TelaioCommutazione::NomeVoce(int voce) const
{
    QString nome = LabComm(voce).Caption().trimmed();
    // Items of the same name stand in frames of their own: the frame tells which one.
    const auto *frame = dynamic_cast<const platform::Frame *>(LabComm(voce).parentWidget());
    // Items 1 to 11 get their frame's caption in brackets. Item 0 and items 12 to 20 stand
    // directly in a page or in BoxRicomm and keep the bare name.
    if (frame && frame != &BoxCom(0) && frame != &BoxCom(1) && frame != &BoxRicomm)
        nome += QStringLiteral(" (") + frame->Caption().trimmed() + QStringLiteral(")");
    return nome;
}

bool TelaioCommutazione::FormattoVoce(int voce)
{
    TextBox &casella = DatoComm(voce);
    // On false the stored value, the text and the colour are all unchanged.
    if (!TestoNumerico(casella.Text()))
        return false;
    casella.setBackColor(platform::colour::White);
    auto &r = Voce(voce);
    casella.setText(AllineatoA(platform::formatNumber(shell::ConvertoTestoInNumero(casella.Text()), r.Formato),
                               LunghezzaCasella));
    // Read back from the formatted text, so the stored value is exactly the one shown. With a
    // format of one decimal, 12.34 is shown and stored as 12.3.
    r.Valore = shell::ConvertoTestoInNumero(casella.Text());
    return true;
}

void TelaioCommutazione::MostroAvanzata()
{
    // The boxes are filled again from the stored values, so text left there without being stored
    // does not come back at the next opening.
    for (int i = 5; i < NumeroVociCommutazione; ++i)
        DatoComm(i).setText(ecu::TestoVoceCommutazione(i));
    BoxCom(0).setVisible(false);
    BoxCom(0).setEnabled(false);
    BoxCom(1).setEnabled(true);
    BoxCom(1).setVisible(true);
    Avanzate.setEnabled(false);
    Avanzate.setVisible(false);
    // The hook runs when the page is already visible and enabled, so it may set the focus there.
    AvanzataMostrata();
}

void TelaioCommutazione::MostroPrincipale()
{
    BoxCom(0).setEnabled(true);
    BoxCom(0).setVisible(true);
    Avanzate.setEnabled(true);
    Avanzate.setVisible(true);
    BoxCom(1).setEnabled(false);
    BoxCom(1).setVisible(false);
    // Runs last for the same reason; when OK was pressed, the values are stored by then.
    PrincipaleMostrata();
}

void TelaioCommutazione::TastoOKRClick()
{
    // All the items are checked before any is stored, so one bad value leaves the whole page
    // unstored and open. The range starts at 5 because items 0 to 4 belong to the main page.
    if (auto fallita = ecu::ControlloLimitiCommutazione(Testi(), 5, NumeroVociCommutazione - 1)) {
        platform::beep();
        DatoComm(fallita->voce).setBackColor(platform::colour::Red);
        DatoComm(fallita->voce).setFocus(Qt::OtherFocusReason);
        return;
    }
    // The hidden item keeps its stored value, since its box cannot be edited.
    for (int i = 5; i < NumeroVociCommutazione; ++i) {
        if (i != ecu::VoceNascostaCommutazione)
            Voce(i).Valore = shell::ConvertoTestoInNumero(DatoComm(i).Text());
    }
    MostroPrincipale();
}

void TelaioCommutazione::MostroVoce(int voce, const QString &testo, const QString &suggerimento)
{
    // Changes only what is shown; the stored value is the caller's concern.
    DatoComm(voce).setText(testo);
    DatoComm(voce).setToolTip(suggerimento);
}

} // namespace screens
