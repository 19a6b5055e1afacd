// The two boxes of the calibration panel on the diagnostics screen: the fault-code box
// BoxDati (with its picture box PicDis) and the additional-parameters box BoxAggiuntivi. What
// they check and take is in BoxDiagnosi.h; here are the controls, their keys and focus.
#include "screens/diagnostics/Diagnostica.h"

#include "diagnostics/BoxDiagnosi.h"
#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "diagnostics/TaratureDiagnosi.h"
#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/Pointer.h"
#include "screens/AvvisoLimiti.h"
#include "shell/Conversioni.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>

namespace screens {

using screens::AvvisoFuoriLimitiCampo;
using screens::AvvisoRifiuto;

namespace {

// These sizes are in twips, the unit LarghezzaTesto converts to. A row of 330 holds a control 285
// high, so stacked rows keep a gap of 45 between them.
constexpr int Riga = 330, AltezzaCampo = 285, LarghezzaCampo = 1000, LarghezzaDuePunti = 150;
constexpr int LarghezzaUnita = 900, LarghezzaTastoBox = 1215, AltezzaTastoBox = 420;
constexpr int CampoTempo = 19;      // DuePunti(19)

QString TestoDiagnostica(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("Diagnostica"), chiave, QString::fromLatin1(shell::EstensioneDiagnostica));
}

QString TastoTesto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

// A caption's width with a little air before what follows it.
int LarghezzaTesto(const platform::Label &l)
{
    return platform::pixelsToTwips(l.sizeHint().width()) + 90;
}

// Tooltip text for a range: 0 and 255 give "0 - 255". The pattern has no decimals, so a fractional
// limit is not shown in full.
QString Limiti(double minimo, double massimo)
{
    return ecu::FormattoNumero(minimo, QStringLiteral("#0")) + QStringLiteral(" - ")
           + ecu::FormattoNumero(massimo, QStringLiteral("#0"));
}

// Picks the entry of each Minimo and Massimo array that belongs to the present installation type.
// Both boxes keep it in carburanteBox_ when they open, so the tooltips, the key filter and the
// final check all use one column.
int ColonnaCarburanteBox()
{
    return diagnostics::PrendoIndiceCarburante(ecu::parametri().TipoImpianto.Valore);
}

void Campo(platform::TextBox &t)
{
    t.setMaxLength(8);
    t.setAlignment(Qt::AlignRight);
    t.setBackColor(platform::colour::White);
    t.setForeColor(platform::colour::Black);
}

// Visibility and enabling are set separately because a value can be shown but not edited, as the
// fields are outside the KPW edition.
void Mostro(QWidget &w, bool visibile, bool abilitato)
{
    w.setVisible(visibile);
    w.setEnabled(abilitato);
}

} // namespace

// Builds the controls once. Most sit at 0, 0 with only a size, because their places depend on
// caption widths and on the chosen code; the two Apro methods move them each time a box opens. It
// must run before ImpostoTestiBox and ImpostoGestoriBox, which index the arrays loaded here.
void Diagnostica::CreoBox()
{
    PicDis.setParent(&BoxDati);
    PicDis.setObjectName(QStringLiteral("PicDis"));
    for (int i = 0; i < diagnostics::NumeroCampiBox; ++i) {
        LabDati.Load(i, &PicDis).Move(0, 0, 3000, AltezzaCampo);
        Campo(DatiDia.Load(i, &PicDis));
        DatiDia(i).Move(0, 0, LarghezzaCampo, AltezzaCampo);
    }
    for (int i = 4; i <= CampoTempo; ++i)
        DuePunti.Load(i, &PicDis).setCaption(QStringLiteral(":"));
    // The loop above loads the colons as one unbroken run; these two start hidden so that they do
    // not show in the corner of the picture box.
    for (int i : {17, 18})
        Mostro(DuePunti(i), false, false);
    for (int j = 0; j < diagnostics::NumeroAggiuntiviCodice; ++j)
        LabAgg.Load(j, &PicDis);
    for (int i = 0; i < 4 + diagnostics::NumeroAggiuntiviCodice; ++i)
        Umi.Load(i, &PicDis).Move(0, 0, LarghezzaUnita, AltezzaCampo);
    UmiT.Load(0, &PicDis).Move(0, 0, 1500, AltezzaCampo);
    for (QWidget *w : std::initializer_list<QWidget *>{&TempoRicErrore, &AttivaBuzzer, &AttivaRicommutazione,
                                                       &SpiaCheck, &TastoOK, &TastoAnnulla})
        w->setParent(&PicDis);
    TempoRicErrore.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TempoRicErrore.Move(0, 0, LarghezzaCampo, AltezzaCampo);
    for (platform::CheckBox *c : {&AttivaBuzzer, &AttivaRicommutazione, &SpiaCheck})
        c->Move(0, 0, 300, AltezzaCampo);
    for (platform::CommandButton *b : {&TastoOK, &TastoAnnulla, &TastoOKA, &TastoAnnullaA})
        b->Move(0, 0, LarghezzaTastoBox, AltezzaTastoBox);
    // Cancel must be reachable while the field being edited holds a bad value, so moving to it
    // does not trigger validation.
    TastoAnnulla.setCausesValidation(false);

    // Parameters count from 1, because 0 in a code's slot means that no parameter is assigned. The
    // control index is therefore the parameter number itself.
    for (int n = 1; n <= diagnostics::NumeroAggiuntivi; ++n) {
        LabAggiuntivi.Load(n, &BoxAggiuntivi).Move(0, 0, 1500, AltezzaCampo);
        DuePuntiAgg.Load(n, &BoxAggiuntivi).Move(0, 0, LarghezzaDuePunti, AltezzaCampo);
        DuePuntiAgg(n).setCaption(QStringLiteral(":"));
        Campo(DatoAgg.Load(n, &BoxAggiuntivi));
        // Narrower than in the fault-code box: 1000 * 8 / 10 gives 800 for the field and 900 * 7 /
        // 10 gives 630 for the unit.
        DatoAgg(n).Move(0, 0, LarghezzaCampo * 8 / 10, AltezzaCampo);
        UmiAgg.Load(n, &BoxAggiuntivi).Move(0, 0, LarghezzaUnita * 7 / 10, AltezzaCampo);
        // Rows stay hidden until AproBoxAggiuntivi shows those of the listed parameters.
        for (QWidget *w : std::initializer_list<QWidget *>{&LabAggiuntivi(n), &DuePuntiAgg(n), &DatoAgg(n), &UmiAgg(n)})
            Mostro(*w, false, false);
    }
    for (platform::CommandButton *b : {&TastoOKA, &TastoAnnullaA})
        b->setParent(&BoxAggiuntivi);
    TastoAnnullaA.setCausesValidation(false);
}

// Sets the fixed captions only. Slot names and units belong to the chosen code or parameter and
// are written when a box opens.
void Diagnostica::ImpostoTestiBox()
{
    for (int i = 0; i < diagnostics::NumeroCampiBox; ++i)
        LabDati(i).setCaption(TestoDiagnostica(QStringLiteral("LABDATI.") + QString::number(i)));
    BoxAggiuntivi.setCaption(TestoDiagnostica(QStringLiteral("BOXAGGIUNTIVI.CAPTION")));
    TastoOK.setCaption(TastoTesto("OK"));
    TastoOKA.setCaption(TastoTesto("OK"));
    TastoAnnulla.setCaption(TastoTesto("ANNULLA"));
    TastoAnnullaA.setCaption(TastoTesto("ANNULLA"));
}

// The lambdas hold references to the text boxes, so the control arrays must stay loaded as long as
// the handlers can run. The code and the fuel column are read at each event, because the same
// controls serve whichever code is open.
void Diagnostica::ImpostoGestoriBox()
{
    Avanzate.Click = [this] { AproBoxDati(); };
    PAggiuntivi.Click = [this] { AproBoxAggiuntivi(); };
    TastoOK.Click = [this] { ConfermoBoxDati(); };
    TastoAnnulla.Click = [this] { ChiudoBoxDati(); };
    TastoOKA.Click = [this] { ConfermoBoxAggiuntivi(); };
    TastoAnnullaA.Click = [this] { ChiudoBoxAggiuntivi(); };
    for (int i = 0; i < diagnostics::NumeroCampiBox; ++i) {
        platform::TextBox &t = DatiDia(i);
        t.GotFocus = [&t] { t.setText(t.Text().trimmed()); };
        t.KeyPress = [this, i, &t](int &tasto) {
            // Looked up at every key rather than stored, since the limits change with the code and
            // the fuel column.
            const diagnostics::LimitiCampo l = diagnostics::LimitiDelCampo(codiceBox_, i, carburanteBox_);
            TastoCampo(tasto, t, l.minimo, l.massimo, true);
        };
        t.LostFocus = [this, i, &t] {
            // Leaving the field also removes the red that a refused confirmation put on it.
            t.setBackColor(platform::colour::White);
            t.setForeColor(platform::colour::Black);
            t.setText(diagnostics::TestoCampoLasciato(t.Text()));
            const int n = diagnostics::ParametroDelTempo(codiceBox_);
            // The detection time depends on field 0 and, for some codes, on one parameter held in
            // a slot. The test n != 0 matters: without it an empty slot, which also gives 0, would
            // match a code that has no such parameter.
            if (i == 0 || (i >= diagnostics::PrimoSlotBox && n != 0 && diagnostics::ParametroDelloSlot(codiceBox_, i - diagnostics::PrimoSlotBox) == n))
                MostroTempo(true);
        };
    }
    for (int n = 1; n <= diagnostics::NumeroAggiuntivi; ++n) {
        platform::TextBox &t = DatoAgg(n);
        t.GotFocus = [&t] { t.setText(t.Text().trimmed()); };
        t.KeyPress = [this, n, &t](int &tasto) {
            const diagnostics::ParametroAggiuntivo &a = diagnostics::stato().ParametriAggiuntivi[std::size_t(n)];
            TastoCampo(tasto, t, a.Minimo[std::size_t(carburanteBox_)], a.Massimo[std::size_t(carburanteBox_)], true);
        };
        // Numeric text is rewritten without decimals; other text stays as typed for
        // ControlloAggiuntivi to judge. The colour is not touched, so a red mark lasts until a
        // confirmation is accepted or the box is opened again.
        t.LostFocus = [&t] {
            if (ecu::TestoNumerico(t.Text()))
                t.setText(ecu::FormattoNumero(shell::ConvertoTestoInNumero(t.Text()), QStringLiteral("#0")));
        };
    }
}

// Turns the verdict of TastoNumerico into a change of the key code, which is passed by reference:
// 0 swallows the key, Tab moves on, and an untouched code lets the character in. With meno false
// the limits are replaced by a default LimitiCampo before the verdict.
void Diagnostica::TastoCampo(int &tasto, platform::TextBox &campo, double minimo, double massimo, bool meno)
{
    diagnostics::LimitiCampo l{minimo, massimo};
    if (!meno)
        l = {};
    switch (diagnostics::TastoNumerico(tasto, campo.Text(), l)) {
    case diagnostics::EffettoTasto::Accetto:
        return;
    case diagnostics::EffettoTasto::Svuoto:
        campo.setText(QString());
        tasto = 0;
        return;
    case diagnostics::EffettoTasto::Avanti:
        // The key becomes a Tab, so the focus moves as if Tab had been pressed and the field's
        // LostFocus tidies the text.
        tasto = platform::key::Tab;
        return;
    case diagnostics::EffettoTasto::Ingoio:
        tasto = 0;
        return;
    }
}

// ---- the fault-code box ---------------------------------------------------------------------

void Diagnostica::AproBoxDati()
{
    // A negative index means that no code is selected, and the table must not be indexed with it.
    const int k = CodiceSelezionato();
    if (k < 0)
        return;
    const diagnostics::CodiceDiagnosi &cod = diagnostics::stato().TabellaDiagnosi[std::size_t(k)];
    // The version is checked before any member or control changes, so a refusal leaves the panel
    // as it was. With a minimum of 5, software 4 gets the message and software 5 opens the box.
    const int minima = diagnostics::VersioneMinimaCodice(cod, shell::edizione());
    if (versioneSoftware_ < minima) {
        shell::VisualizzoMessaggio(diagnostics::TestoVersioneMinima(TestoDiagnostica(QStringLiteral("SEGNALAZIONE1.5")), minima),
                                   shell::Tasti::IconaInformazione,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
        return;
    }
    const bool kpw = shell::edizione().EdizioneKPW;
    // From here until the box closes, codiceBox_ tells the handlers, MostroTempo and the
    // confirmation which table row is being edited. It must be set before MostroTempo is called
    // below.
    codiceBox_ = k;
    carburanteBox_ = ColonnaCarburanteBox();
    BoxDati.setCaption(CalibraErrori.List(CalibraErrori.ListIndex()));
    // A margin of 240 on each side of the panel: the left offset is 240 and the width is 480 less
    // than BoxCal's.
    BoxDati.Move(240, 240, BoxCal.Width() - 480, BoxCal.Height() - 480);
    PicDis.Move(120, 300, BoxDati.Width() - 240, BoxDati.Height() - 420);

    // The characteristics in the left column, their captions as wide as the widest.
    int larghezzaEtichette = 0;
    for (int i = 0; i < diagnostics::PrimoSlotBox; ++i)
        larghezzaEtichette = std::max(larghezzaEtichette, LarghezzaTesto(LabDati(i)));
    // With a widest caption of 1500 the fields start at 120 + 1500 + 150 = 1770, and the colon
    // fills the 150 just before them.
    const int colonnaCampi = 120 + larghezzaEtichette + LarghezzaDuePunti;
    for (int i = 0; i < diagnostics::PrimoSlotBox; ++i) {
        // The order of the fields differs from that of the table, so each field is translated to
        // its characteristic before it is read.
        const diagnostics::CaratteristicaDiagnosi &c = cod.Caratteristiche[std::size_t(diagnostics::CaratteristicaDelCampo(i))];
        const int alto = 120 + i * Riga;
        platform::TextBox &t = DatiDia(i);
        t.setBackColor(platform::colour::White);
        t.setForeColor(platform::colour::Black);
        // The stored text is shown as it is, without passing through a number format.
        t.setText(c.Testo);
        t.setToolTip(Limiti(c.Minimo, c.Massimo));
        t.Move(colonnaCampi, alto);
        // An unused characteristic disappears with its caption and colon. A used one is always
        // shown, but can be edited only in the KPW edition.
        Mostro(t, c.Usato, c.Usato && kpw);
        LabDati(i).Move(120, alto, larghezzaEtichette, AltezzaCampo);
        DuePunti(4 + i).Move(colonnaCampi - LarghezzaDuePunti, alto, LarghezzaDuePunti, AltezzaCampo);
        Mostro(LabDati(i), c.Usato, true);
        Mostro(DuePunti(4 + i), c.Usato, true);
    }
    const int unita[] = {6, 7, 4, 5};      // Umi(0..3): MinFis, MaxFis, MinConvmV, MaxConvmV
    for (int u = 0; u < 4; ++u) {
        const bool usato = cod.Caratteristiche[std::size_t(diagnostics::CaratteristicaDelCampo(unita[u]))].Usato;
        Umi(u).setCaption((u < 2 ? cod.U_MIS : cod.U_MISC).trimmed());
        // The unit is placed from its field's position, so this loop has to follow the one that
        // moves the fields.
        Umi(u).Move(DatiDia(unita[u]).Left() + LarghezzaCampo + 90, DatiDia(unita[u]).Top());
        Mostro(Umi(u), usato, usato);
    }
    UmiT(0).setCaption(cod.U_MIT.trimmed());

    // The slots, the detection time and the options in the right column.
    int larghezzaDestra = 0;
    // Captions 8, 9 and 11 belong to the three options; 10 and 12 are the two alternative captions
    // of the time row and are measured further down.
    for (int i : {8, 9, 11})
        larghezzaDestra = std::max(larghezzaDestra, LarghezzaTesto(LabDati(i)));
    for (int j = 0; j < diagnostics::NumeroAggiuntiviCodice; ++j) {
        const int n = diagnostics::ParametroDelloSlot(k, j);
        platform::TextBox &t = DatiDia(diagnostics::PrimoSlotBox + j);
        if (n == 0) {
            // The controls may still be visible from a code opened earlier, so an empty slot hides
            // all four explicitly.
            for (QWidget *w : std::initializer_list<QWidget *>{&LabAgg(j), &DuePunti(12 + j), &t, &Umi(4 + j)})
                Mostro(*w, false, false);
            continue;
        }
        const diagnostics::ParametroAggiuntivo &a = diagnostics::stato().ParametriAggiuntivi[std::size_t(n)];
        LabAgg(j).setCaption(a.Nome.trimmed());
        Umi(4 + j).setCaption(a.U_MIS.trimmed());
        // Slot names can widen the column, so nothing on the right is placed until every slot has
        // been measured.
        larghezzaDestra = std::max(larghezzaDestra, LarghezzaTesto(LabAgg(j)));
        for (QWidget *w : std::initializer_list<QWidget *>{&LabAgg(j), &DuePunti(12 + j), &Umi(4 + j)})
            Mostro(*w, true, true);
        Mostro(t, true, kpw);
        t.setBackColor(platform::colour::White);
        t.setForeColor(platform::colour::Black);
        t.setText(ecu::FormattoNumero(a.Valore, QStringLiteral("#0")));
        t.setToolTip(Limiti(a.Minimo[std::size_t(carburanteBox_)], a.Massimo[std::size_t(carburanteBox_)]));
    }
    larghezzaDestra = std::max(larghezzaDestra, std::max(LarghezzaTesto(LabDati(10)), LarghezzaTesto(LabDati(12))));
    // Worked back from the right edge: margin 240, unit 900, gap 90, field 1000 and colon 150 make
    // 2380. In a picture box 9000 wide the colons stand at 6620 and the captions end there.
    const int colonnaDuePunti = PicDis.Width() - 240 - LarghezzaUnita - 90 - LarghezzaCampo - LarghezzaDuePunti;
    const int sinistraDestra = colonnaDuePunti - larghezzaDestra;
    // Row 0 is at 120 and row 5, the detection time, at 120 + 5 * 330 = 1770. The options follow
    // in rows 6 to 8.
    const auto riga = [&](int r) { return 120 + r * Riga; };
    for (int j = 0; j < diagnostics::NumeroAggiuntiviCodice; ++j) {
        LabAgg(j).Move(sinistraDestra, riga(j), larghezzaDestra, AltezzaCampo);
        DuePunti(12 + j).Move(colonnaDuePunti, riga(j), LarghezzaDuePunti, AltezzaCampo);
        DatiDia(diagnostics::PrimoSlotBox + j).Move(colonnaDuePunti + LarghezzaDuePunti, riga(j));
        Umi(4 + j).Move(colonnaDuePunti + LarghezzaDuePunti + LarghezzaCampo + 90, riga(j));
    }
    // Both captions take the same place because at most one of them is shown, chosen by whether
    // the code is a cylinder code.
    for (int i : {10, 12})
        LabDati(i).Move(sinistraDestra, riga(5), larghezzaDestra, AltezzaCampo);
    DuePunti(CampoTempo).Move(colonnaDuePunti, riga(5), LarghezzaDuePunti, AltezzaCampo);
    TempoRicErrore.Move(colonnaDuePunti + LarghezzaDuePunti, riga(5));
    UmiT(0).Move(colonnaDuePunti + LarghezzaDuePunti + LarghezzaCampo + 90, riga(5));
    // The time row is shown only if a time can be worked out from the stored N1; an empty result
    // hides the value, caption, colon and unit together.
    const bool tempo = diagnostics::TempoRicercaErrore(k, cod.Caratteristiche[diagnostics::Caratteristica::N1].Testo).has_value();
    const bool cilindro = diagnostics::CodiceCilindro(k);
    Mostro(TempoRicErrore, tempo,
           kpw && cod.Caratteristiche[diagnostics::Caratteristica::N1].Usato && cod.Caratteristiche[diagnostics::Caratteristica::N2].Usato);
    Mostro(LabDati(10), tempo && !cilindro, true);
    Mostro(LabDati(12), tempo && cilindro, true);
    Mostro(DuePunti(CampoTempo), tempo, true);
    Mostro(UmiT(0), tempo, true);
    // The first time comes from the table, not from the fields, as nothing has been edited yet.
    MostroTempo(false);

    const std::pair<platform::CheckBox *, int> opzioni[] = {{&AttivaBuzzer, 8}, {&AttivaRicommutazione, 9}, {&SpiaCheck, 11}};
    // The order must match opzioni above, since one index walks through both arrays. Only the
    // value 1 ticks a box.
    const std::uint8_t attive[] = {cod.Buzzer.Attiva, cod.Switch_Gasoline.Attiva, cod.Spia_Check.Attiva};
    for (int o = 0; o < 3; ++o) {
        auto [casella, etichetta] = opzioni[o];
        casella->setValue(attive[o] == 1);
        casella->setEnabled(kpw);
        casella->Move(colonnaDuePunti + LarghezzaDuePunti, riga(6 + o));
        LabDati(etichetta).Move(sinistraDestra, riga(6 + o), larghezzaDestra, AltezzaCampo);
    }
    // The buttons' top is their height of 420 plus 120 above the bottom of the picture box.
    MostroBox(BoxDati, TastoOK, TastoAnnulla, PicDis.Width(), PicDis.Height() - AltezzaTastoBox - 120);
    // This search must follow MostroBox: a Qt widget counts as visible and enabled only when its
    // parents are too. If no field can be edited, the focus goes to OK.
    QWidget *primo = nullptr;
    for (int i = 0; i < diagnostics::NumeroCampiBox && !primo; ++i)
        if (DatiDia(i).isVisible() && DatiDia(i).isEnabled())
            primo = &DatiDia(i);
    (primo ? primo : static_cast<QWidget *>(&TastoOK))->setFocus(Qt::OtherFocusReason);
}

// Shows the detection time from the table when the box opens, or from the text being edited when
// ricalcolo is true. The table itself is not changed, so cancelling needs no undo.
void Diagnostica::MostroTempo(bool ricalcolo)
{
    // With no box open the code is -1 and could not index the table.
    if (codiceBox_ < 0)
        return;
    // Stays empty unless the time is being recalculated and the code has the parameter in one of
    // its slots. The search stops at the first match.
    std::optional<double> slot;
    const int n = diagnostics::ParametroDelTempo(codiceBox_);
    if (ricalcolo && n != 0)
        for (int j = 0; j < diagnostics::NumeroAggiuntiviCodice && !slot; ++j)
            if (diagnostics::stato().TabellaDiagnosi[std::size_t(codiceBox_)].P_Agg[std::size_t(j)] == n)
                slot = shell::ConvertoTestoInNumero(DatiDia(diagnostics::PrimoSlotBox + j).Text());
    const QString n1 = ricalcolo ? DatiDia(0).Text()
                                 : diagnostics::stato().TabellaDiagnosi[std::size_t(codiceBox_)].Caratteristiche[diagnostics::Caratteristica::N1].Testo;
    const std::optional<double> t = diagnostics::TempoRicercaErrore(codiceBox_, n1, slot);
    // Without a time the caption is cleared, so that no earlier value stays on show; 1.5 appears
    // with three decimals.
    TempoRicErrore.setCaption(t ? ecu::FormattoNumero(*t, QStringLiteral("#0.000")) : QString());
}

// The box's buttons at the top given: OK and Cancel around the middle of the width in the
// KPW edition, OK alone centred in the others; then the box shown over the locked panel.
void Diagnostica::MostroBox(platform::Frame &box, platform::CommandButton &ok, platform::CommandButton &annulla,
                            int larghezza, int alto)
{
    const bool kpw = shell::edizione().EdizioneKPW;
    // In a width of 9000 with buttons of 1215, OK stands at 4500 - 1822 = 2678 and Cancel at 4500
    // + 607 = 5107, about one button's width apart. Alone, OK stands at 3893.
    ok.Move(kpw ? larghezza / 2 - ok.Width() * 3 / 2 : larghezza / 2 - ok.Width() / 2, alto);
    annulla.Move(larghezza / 2 + ok.Width() / 2, alto);
    Mostro(annulla, kpw, kpw);
    box.setEnabled(true);
    box.setVisible(true);
    box.raise();
    // Each closing method undoes this lock, so a box must be closed through them and not merely
    // hidden.
    BloccoPannello(true);
}

void Diagnostica::ConfermoBoxDati()
{
    if (codiceBox_ < 0)
        return;
    // Outside the KPW edition the fields are read-only, so OK just closes the box and nothing is
    // taken.
    if (!shell::edizione().EdizioneKPW) {
        ChiudoBoxDati();
        return;
    }
    diagnostics::CampiBox campi;
    // Every field is copied, hidden ones too, so that an index in campi is always the field
    // number.
    for (int i = 0; i < diagnostics::NumeroCampiBox; ++i)
        campi[std::size_t(i)] = DatiDia(i).Text();
    // The check covers the whole box before anything is stored, so one refused field keeps all the
    // others from being taken. The box stays open with the typed text.
    if (const std::optional<int> errato = diagnostics::ControlloBoxDati(codiceBox_, campi, carburanteBox_)) {
        platform::beep();
        // The red lasts until the field loses the focus, when its LostFocus handler paints it
        // white again.
        DatiDia(*errato).setBackColor(platform::colour::Red);
        DatiDia(*errato).setFocus(Qt::OtherFocusReason);
        RifiutoBoxDati(*errato, campi);
        return;
    }
    diagnostics::PrendoBoxDati(codiceBox_, campi, AttivaBuzzer.Value(), AttivaRicommutazione.Value(), SpiaCheck.Value());
    for (int i = 0; i < diagnostics::NumeroCampiBox; ++i)
        DatiDia(i).setBackColor(platform::colour::White);
    ChiudoBoxDati();
}

// Chooses between two messages: the value is outside its own range, or it clashes with the other
// field of its pair.
void Diagnostica::RifiutoBoxDati(int campo, const diagnostics::CampiBox &campi)
{
    // The field as the installer reads it, with the fault code it belongs to.
    auto nome = [this](int c) {
        // Fields before PrimoSlotBox have fixed captions; the later ones take the name of the
        // slot's parameter, so field PrimoSlotBox + 2 is named by LabAgg(2).
        const QString etichetta = c < diagnostics::PrimoSlotBox ? LabDati(c).Caption() : LabAgg(c - diagnostics::PrimoSlotBox).Caption();
        return diagnostics::stato().TabellaDiagnosi[std::size_t(codiceBox_)].Codice.trimmed() + QStringLiteral(", ") + etichetta.trimmed();
    };
    const diagnostics::LimitiCampo l = diagnostics::LimitiDelCampo(codiceBox_, campo, carburanteBox_);
    const double v = shell::ConvertoTestoInNumero(campi[std::size_t(campo)]);
    const std::optional<diagnostics::CoppiaCampi> coppia = diagnostics::CoppiaDelCampo(campo);
    // A paired field that lies within its own limits, or has none, can only have been refused
    // because of its partner. With limits 0 to 255, a paired 200 gets this message, while 300 goes
    // on to the range message below.
    if (coppia && (!l.limitato() || (v >= l.minimo && v <= l.massimo))) {
        AvvisoRifiuto(shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("NONSOTTO"),
                          {nome(coppia->alto), nome(coppia->basso), campi[std::size_t(coppia->alto)].trimmed(),
                               campi[std::size_t(coppia->basso)].trimmed()}));
        return;
    }
    AvvisoFuoriLimitiCampo(nome(campo), campi[std::size_t(campo)], ecu::FormattoNumero(l.minimo, QStringLiteral("#0")),
                           ecu::FormattoNumero(l.massimo, QStringLiteral("#0")));
}

void Diagnostica::ChiudoBoxDati()
{
    BoxDati.setEnabled(false);
    BoxDati.setVisible(false);
    // Cleared last: disabling or hiding the box can take the focus from a field, and its LostFocus
    // handler still needs the code.
    codiceBox_ = -1;
    BloccoPannello(false);
}

// ---- the additional-parameters box ----------------------------------------------------------

void Diagnostica::AproBoxAggiuntivi()
{
    const bool kpw = shell::edizione().EdizioneKPW;
    carburanteBox_ = ColonnaCarburanteBox();
    // The box gets its size first, because the layout below is computed from its width.
    BoxAggiuntivi.Move(240, 240, BoxCal.Width() - 480, BoxCal.Height() - 480);
    const std::vector<int> elencati = diagnostics::AggiuntiviElencati();
    const diagnostics::DisposizioneAggiuntivi dis = diagnostics::DispongoAggiuntivi(elencati, BoxAggiuntivi.Width());
    // All rows are hidden first, since the list may differ from that of the last opening.
    for (int n = 1; n <= diagnostics::NumeroAggiuntivi; ++n)
        for (QWidget *w : std::initializer_list<QWidget *>{&LabAggiuntivi(n), &DuePuntiAgg(n), &DatoAgg(n), &UmiAgg(n)})
            Mostro(*w, false, false);
    // The units as wide as the widest of them, so that every row's colon and box stand in
    // one line and the names keep the rest of the column.
    int larghezzaUnita = 0;
    for (const diagnostics::RigaAggiuntivo &r : dis.righe) {
        platform::Label &unita = UmiAgg(r.parametro);
        unita.setCaption(diagnostics::stato().ParametriAggiuntivi[std::size_t(r.parametro)].U_MIS.trimmed());
        larghezzaUnita = std::max(larghezzaUnita, LarghezzaTesto(unita));
    }
    for (const diagnostics::RigaAggiuntivo &r : dis.righe) {
        const diagnostics::ParametroAggiuntivo &a = diagnostics::stato().ParametriAggiuntivi[std::size_t(r.parametro)];
        platform::Label &unita = UmiAgg(r.parametro);
        platform::TextBox &campo = DatoAgg(r.parametro);
        platform::Label &duePunti = DuePuntiAgg(r.parametro);
        platform::Label &nome = LabAggiuntivi(r.parametro);
        // Each row is built from the right edge of its column. With left 200, column 4000 and
        // units 600 wide, the unit starts at 3600, the 800 wide field at 2720 and the colon at
        // 2570, which leaves 2370 for the name.
        const int destra = int(std::lround(r.sinistra + dis.larghezza));
        unita.Move(destra - larghezzaUnita, r.alto, larghezzaUnita, AltezzaCampo);
        campo.Move(unita.Left() - campo.Width() * 11 / 10, r.alto);
        duePunti.Move(campo.Left() - duePunti.Width(), r.alto);
        nome.setCaption(a.Nome.trimmed());
        // The name gets only the space left over and may be cut, so the tooltip repeats it in
        // full.
        nome.setToolTip(nome.Caption());
        // The width is held at 0 when the unit, field and colon leave no room for the name.
        nome.Move(r.sinistra, r.alto, std::max(0, duePunti.Left() - r.sinistra), AltezzaCampo);
        campo.setBackColor(platform::colour::White);
        campo.setForeColor(platform::colour::Black);
        campo.setText(ecu::FormattoNumero(a.Valore, QStringLiteral("#0")));
        campo.setToolTip(Limiti(a.Minimo[std::size_t(carburanteBox_)], a.Massimo[std::size_t(carburanteBox_)]));
        for (QWidget *w : std::initializer_list<QWidget *>{&nome, &duePunti, &unita})
            Mostro(*w, true, true);
        Mostro(campo, true, kpw);
    }
    MostroBox(BoxAggiuntivi, TastoOKA, TastoAnnullaA, BoxAggiuntivi.Width(), BoxAggiuntivi.Height() - AltezzaTastoBox - 180);
    // The first field that can be edited takes the focus, otherwise OK. The test is valid only
    // after MostroBox has enabled the box, because a disabled parent makes its children count as
    // disabled.
    QWidget *primo = &TastoOKA;
    for (const diagnostics::RigaAggiuntivo &r : dis.righe)
        if (DatoAgg(r.parametro).isEnabled()) {
            primo = &DatoAgg(r.parametro);
            break;
        }
    primo->setFocus(Qt::OtherFocusReason);
}

void Diagnostica::ConfermoBoxAggiuntivi()
{
    if (!shell::edizione().EdizioneKPW) {
        ChiudoBoxAggiuntivi();
        return;
    }
    // Each text travels with its parameter number, since the fields shown need not be consecutive.
    // Hidden rows are left out and so are neither checked nor taken.
    std::vector<std::pair<int, QString>> campi;
    for (int n = 1; n <= diagnostics::NumeroAggiuntivi; ++n)
        if (DatoAgg(n).Enabled() && DatoAgg(n).Visible())
            campi.emplace_back(n, DatoAgg(n).Text());
    if (const std::optional<diagnostics::ErroreAggiuntivo> e = diagnostics::ControlloAggiuntivi(campi, carburanteBox_)) {
        platform::beep();
        // The check itself decides whether the field is marked; the focus and the message follow
        // in either case.
        if (e->rosso)
            DatoAgg(e->parametro).setBackColor(platform::colour::Red);
        DatoAgg(e->parametro).setFocus(Qt::OtherFocusReason);
        const diagnostics::ParametroAggiuntivo &a = diagnostics::stato().ParametriAggiuntivi[std::size_t(e->parametro)];
        AvvisoFuoriLimitiCampo(LabAggiuntivi(e->parametro).Caption(), DatoAgg(e->parametro).Text(),
                               ecu::FormattoNumero(a.Minimo[std::size_t(carburanteBox_)], QStringLiteral("#0")),
                               ecu::FormattoNumero(a.Massimo[std::size_t(carburanteBox_)], QStringLiteral("#0")));
        return;
    }
    // Reached only when all the listed values have passed, so the parameters are taken together or
    // not at all.
    diagnostics::PrendoAggiuntivi(campi);
    for (const auto &c : campi)
        DatoAgg(c.first).setBackColor(platform::colour::White);
    ChiudoBoxAggiuntivi();
}

void Diagnostica::ChiudoBoxAggiuntivi()
{
    BoxAggiuntivi.setEnabled(false);
    BoxAggiuntivi.setVisible(false);
    BloccoPannello(false);
}

} // namespace screens
