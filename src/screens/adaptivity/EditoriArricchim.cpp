/*
 * Builds the cell editors of the petrol and enrichment maps and the operation box, and carries
 * what is entered into the grids. The editors call ConfermoBenzina or ModificaArricchimento, which
 * find the current cell in the shared state, where row or column -1 means none. F5 in an edit box
 * opens the operation box, whose OK computes a result from the operand and stores it in the same
 * maps. Online the changed rows are sent with MandoRigheModificate, while offline the values stay
 * in the screen's own maps. CreoEditori must run first, because the other methods use the editors
 * it creates.
 */
#include "screens/adaptivity/EditoriArricchim.h"

#include "ecu/live/TestiLive.h"
#include "screens/CodaScritture.h"
#include "screens/FiltroCaselle.h"
#include "screens/adaptivity/ArricchimComune.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/adaptivity/TelaioArricchim.h"
#include "shell/Conversioni.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>

namespace screens {

namespace {

using M = MappaArricchim;

constexpr int TastoF5 = platform::key::F1 + 4;
// Entry of the Oper list that AproOperazione selects at each opening.
constexpr int ItemPercento = 3;

// Geometry of the operation box (twips).
constexpr int LarghezzaBox = 3600;
constexpr int AltezzaBox = 1560;
constexpr int AltezzaRigaBox = 315;

double Numero(const QString &testo)
{
    return shell::ConvertoTestoInNumero(testo);
}

QString Formato(double v, const char *formato)
{
    return ecu::FormattoNumero(v, QString::fromLatin1(formato));
}

} // namespace

// ---- pure rules ------------------------------------------------------------------------------

bool OrdineRotto(const GrigliaTesti &griglia, int riga, int colonna, int direzione)
{
    // The rule is that values never fall towards higher rows or columns. After a raise (1) the
    // part of the map from the cell to the last row and column is checked, after a lowering (2)
    // the part back to the first ones. Any other direction, or a cell off the map, counts as not
    // broken.
    if ((direzione != 1 && direzione != 2) || riga < 0 || riga >= LatoMappa || colonna < 0 || colonna >= LatoMappa)
        return false;
    auto v = [&griglia](int r, int c) { return Numero(griglia[std::size_t(r)][std::size_t(c)].Testo); };
    const bool alzata = direzione == 1;
    for (int r = riga; alzata ? r < LatoMappa : r >= 0; r += alzata ? 1 : -1) {
        bool rotto = false;
        if (alzata) {
            // Each cell is compared with its right neighbour and, below the starting row, with the
            // cell above. A cell raised to 5.00 beside a 4.80 breaks the order; equal values do
            // not. A break that was already inside this part of the map counts too.
            for (int c = colonna; c < LatoMappa; ++c)
                rotto |= (c < LatoMappa - 1 && v(r, c + 1) < v(r, c)) || (r > riga && v(r - 1, c) > v(r, c));
        } else {
            // The mirror case: a cell lowered to 3.00 with 3.20 on its left breaks the order.
            for (int c = colonna; c >= 0; --c)
                rotto |= (c > 0 && v(r, c - 1) > v(r, c)) || (r < riga && v(r + 1, c) < v(r, c));
        }
        if (rotto)
            return true;
    }
    return false;
}

double ApplicoOperazione(const QString &operazione, double v, double x)
{
    // An operation that is none of the four leaves the value as it was.
    const QString o = operazione.trimmed();
    if (o == u"+")
        return v + x;
    if (o == u"-")
        return v - x;
    if (o == u"*")
        return v * x;
    // The percentage is taken of the value itself: 20 with 10 gives 22, and -20 with 10 gives -22.
    if (o == u"%")
        return v + x * v / 100.0;
    return v;
}

// ---- the editors -----------------------------------------------------------------------------

void TelaioArricchim::CreoEditori()
{
    StatoArricchim &s = statoArricchim();
    // True while the advanced panel or the operation box is open, as both disable the strip.
    auto sospeso = [this] { return !TabMappe.Enabled(); };
    auto ignoro = [this] { return !EditorePossibile(); };
    for (platform::TextBox *box : {&MappaA, &MappaP})
        box->setParent(box == &MappaA ? &TabMappe.Page(SchedaBenzina) : &TabMappe.Page(SchedaArricchimento));
    MappaA.setObjectName(QStringLiteral("MappaA"));
    MappaP.setObjectName(QStringLiteral("MappaP"));

    EditoreCella::Regole benzina;
    benzina.decimali = true;
    benzina.Modifico = [this] { ConfermoBenzina(); };
    benzina.Limiti = [](int) { return EditoreCella::LimitiCella{0.0, MassimoBenzina, QStringLiteral("#0.00")}; };
    benzina.ModificoUscendo = true;
    benzina.Sospeso = sospeso;
    benzina.Ignoro = ignoro;
    // Both editors are given the same row and column of the shared state, so there is one current
    // cell whichever map is being edited.
    benzina.riga = &s.RigaGriglia;
    benzina.colonna = &s.ColonnaGriglia;
    editoreBenz_ = std::make_unique<EditoreCella>(MappaBenz, MappaA, TabMappe, benzina);

    EditoreCella::Regole arricchimento;
    arricchimento.meno = SegnoMeno::CasellaVuota;
    arricchimento.Modifico = [this] { ModificaArricchimento(); };
    arricchimento.Limiti = [](int) {
        return EditoreCella::LimitiCella{MinimoArricchimento, MassimoArricchimento, QStringLiteral("#0")};
    };
    arricchimento.Sospeso = sospeso;
    arricchimento.Ignoro = ignoro;
    arricchimento.riga = &s.RigaGriglia;
    arricchimento.colonna = &s.ColonnaGriglia;
    editoreArr_ = std::make_unique<EditoreCella>(MappaArr, MappaP, TabMappe, arricchimento);

    // The petrol grid holds no block: any selection collapses to the current cell.
    MappaBenz.SelChange = [this] {
        // Each setter is called only when there is a difference, so a selection change caused by
        // the collapse itself finds nothing more to do.
        if (MappaBenz.RowSel() != MappaBenz.Row())
            MappaBenz.setRowSel(MappaBenz.Row());
        if (MappaBenz.ColSel() != MappaBenz.Col())
            MappaBenz.setColSel(MappaBenz.Col());
    };
    for (platform::TextBox *box : {&MappaA, &MappaP})
        box->KeyDown = [this](int &tasto, int) {
            if (tasto == TastoF5)
                AproOperazione();
        };

    // The operation box: Oper and Opera on two rows, OK and Cancel below.
    BoxOperazione.Move(0, 0, LarghezzaBox, AltezzaBox);
    BoxOperazione.setEnabled(false);
    // The captions stand at 300 and 300 + 405 = 705, level with Oper and Opera.
    for (int i = 0; i < 2; ++i)
        LabOp.Load(i, &BoxOperazione).Move(120, 300 + i * (AltezzaRigaBox + 90), 1500, AltezzaRigaBox);
    Oper.setObjectName(QStringLiteral("Oper"));
    Oper.Move(1680, 300, 1800, AltezzaRigaBox);
    Opera.setParent(&BoxOperazione);
    Opera.setObjectName(QStringLiteral("Opera"));
    Opera.Move(1680, 300 + AltezzaRigaBox + 90, 1800, AltezzaRigaBox);
    Opera.setMaxLength(8);
    // The whole operand is selected on entry, so typing replaces the previous one.
    Opera.GotFocus = [this] {
        Opera.setText(Opera.Text().trimmed());
        Opera.selectAllText();
    };
    Opera.KeyPress = [this](int &tasto) { FiltroOpera(tasto); };
    for (platform::CommandButton *b : {&TastoOK, &TastoAnn}) {
        b->setParent(&BoxOperazione);
        // Two buttons of 1440 at 240 and 1920 leave 240 at either side and between them in a box
        // of 3600.
        b->Move(b == &TastoOK ? 240 : 1920, AltezzaBox - 480, 1440, 375);
    }
    TastoOK.setObjectName(QStringLiteral("TastoOK"));
    TastoAnn.setObjectName(QStringLiteral("TastoAnn"));
    TastoAnn.setCausesValidation(false);
    TastoOK.Click = [this] { ClickTastoOK(); };
    TastoAnn.Click = [this] { ClickTastoAnn(); };
}

// Commits the text of MappaA to the current petrol cell: it is written, checked against the order
// of the map, asked about if it breaks that order, then sent online or propagated offline. Without
// a current cell, or with the strip disabled, nothing happens.
void TelaioArricchim::ConfermoBenzina()
{
    StatoArricchim &s = statoArricchim();
    // Local copies, because the question below can stay open while the shared row and column
    // change.
    const int R = s.RigaGriglia, C = s.ColonnaGriglia;
    if (!TabMappe.Enabled() || R == -1 || C == -1)
        return;
    const bool numerico = TestoNumerico(MappaA.Text());
    double vecchio = 0, nuovo = 0;
    bool rotto = false;
    if (numerico) {
        // The editor has refused a value beyond the map's limits already.
        vecchio = Numero(TestoCella(M::Benzina, R, C));
        // The new value is read back from the formatted text, so the comparison is made on two
        // decimals: 4.504 typed over 4.50 counts as unchanged.
        MappaA.setText(Formato(Numero(MappaA.Text()), "#0.00"));
        // The cell must be written before the order check, which reads the texts of the grid.
        ImpostoTestoCella(M::Benzina, R, C, MappaA.Text());
        nuovo = Numero(MappaA.Text());
        if (nuovo != vecchio) {
            s.DirezioneModifica = nuovo > vecchio ? 1 : 2;
            // Online the answer time-out waits while the grid is walked.
            const kline::SospendoTimeOut attesa(timeOutCoda(), Online());
            rotto = OrdineRotto(LeggoGrigliaTesti(*this, M::Benzina), R, C, s.DirezioneModifica);
        }
    }
    editoreBenz_->Nascondo();
    // Text that is not a number, or a value equal to the old one, ends here with the editor closed
    // and no question asked.
    if (!numerico || nuovo == vecchio) {
        s.DirezioneModifica = 0;
    } else {
        s.ModificaAnnullabile = false;
        s.AnnullamentoInCorso = false;
        s.TabUltimaModifica = SchedaCorrente();
        int direzione = s.DirezioneModifica;
        // Text and word are noted before the question; a difference found afterwards shows that a
        // read has gone through the cell.
        const QString digitato = TestoCella(M::Benzina, R, C);
        const std::int32_t parolaPrima = s.ParoleGriglia[std::size_t(M::Benzina)][std::size_t(R)][std::size_t(C)];
        const QString sezione = QStringLiteral("SEGNALAZIONI");
        // While the question is open the cell keeps showing the value it asks about, a read
        // meanwhile or not.
        s.Domanda = StatoArricchim::CellaInDomanda{M::Benzina, R, C, QString()};
        // With the order intact the left side is already true, so no question appears and the
        // value is accepted.
        const bool accettata =
            !rotto
            || shell::VisualizzoMessaggio(shell::LeggoTesto(sezione, QStringLiteral("SEGNALAZIONE_56")),
                                          shell::Tasti::SiNo, shell::LeggoTesto(sezione, QStringLiteral("TITOLO_3")), 0)
                   == shell::Risposta::Si;
        // Takes the text a read has left and ends the question in one step. Domanda must still be
        // set at this point, as the result is dereferenced; an empty text means that no read left
        // one.
        const QString letta = std::exchange(s.Domanda, std::nullopt)->letto;
        // While the question was open the link may have been lost and rebuilt: the maps read
        // again hold what the ECU holds, the value typed no more among them.
        const bool riletta = !letta.isEmpty() || TestoCella(M::Benzina, R, C) != digitato
                             || s.ParoleGriglia[std::size_t(M::Benzina)][std::size_t(R)][std::size_t(C)] != parolaPrima;
        // If a read shows only in the cell's text or word, the cell already holds what was read
        // and is left alone.
        if (!accettata) {
            // The old value back, or the ECU's a read has brought; nothing is stored or sent.
            if (!letta.isEmpty())
                ImpostoTestoCella(M::Benzina, R, C, letta);
            else if (!riletta)
                ImpostoTestoCella(M::Benzina, R, C, Formato(vecchio, "#0.00"));
        } else {
            // Yes keeps the value typed, whatever a read has brought meanwhile: it goes into its
            // cell again as the installer's entry, raised or lowered from what the ECU now
            // holds, and is carried and sent as without the read.
            if (riletta) {
                const double letto = Numero(letta.isEmpty() ? TestoCella(M::Benzina, R, C) : letta);
                // The direction is judged again from the value just read. With 4.50 before, 5.00
                // typed and 5.20 read, a raise (1) becomes a lowering (2).
                direzione = nuovo > letto ? 1 : nuovo < letto ? 2 : 0;
                MostroCella(*this, M::Benzina, R, C, Cella{nuovo, NessunaParola});
            }
            // The two functions below receive only the frame, so cell and direction are put back
            // into the shared state before either is called.
            s.RigaGriglia = R;
            s.ColonnaGriglia = C;
            s.DirezioneModifica = direzione;
            if (Online())
                MandoRigheModificate(*this);
            else
                PropagoModificaBenz(*this);
        }
    }
    // Clearing the current cell makes a repeated call return at the first check.
    s.RigaGriglia = s.ColonnaGriglia = -1;
}

// Rewrites each numeric cell of the selected block of the enrichment map with the text nuovoTesto
// makes from its old value, and tells whether anything changed. Callers must have checked that
// there is a current cell, since -1 would be used as an index.
template <class F>
bool TelaioArricchim::CambioBlocco(F nuovoTesto)
{
    StatoArricchim &s = statoArricchim();
    const int R = s.RigaGriglia, C = s.ColonnaGriglia;
    // The selection can extend either way from the current cell: row 4 with RowSel 2 gives rows 2
    // to 4.
    const int r0 = std::min(R, MappaArr.RowSel()), r1 = std::max(R, MappaArr.RowSel());
    const int c0 = std::min(C, MappaArr.ColSel()), c1 = std::max(C, MappaArr.ColSel());
    bool cambiata = false;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const QString prima = TestoCella(M::Arricchimento, r, c);
            if (!TestoNumerico(prima))
                continue;
            const double v = Numero(prima);
            ImpostoTestoCella(M::Arricchimento, r, c, nuovoTesto(v));
            // A cell shown as 0 % for a word outside -50..+50 % takes what the installer gave
            // it, even the 0 it showed: its word goes.
            std::int32_t &parola = s.ParoleGriglia[std::size_t(M::Arricchimento)][std::size_t(r)][std::size_t(c)];
            const bool fuoriLimiti = parola != NessunaParola && FuoriLimitiArricchimento(parola);
            if (fuoriLimiti)
                parola = NessunaParola;
            // The cell is read back after writing, so a change lost in rounding does not count: 10
            // multiplied by 1.001 is written as 10.0.
            cambiata |= fuoriLimiti || Numero(TestoCella(M::Arricchimento, r, c)) != v;
            if (!Online()) {
                // The stored value is copied to the Annulla map before it is replaced; the other
                // way round both would hold the new one.
                s.MappaArricchimentoOffAnnulla[std::size_t(r)][std::size_t(c)] =
                    s.MappaArricchimentoOff[std::size_t(r)][std::size_t(c)];
                s.MappaArricchimentoOff[std::size_t(r)][std::size_t(c)] = CellaGriglia(*this, M::Arricchimento, r, c);
            }
        }
    }
    return cambiata;
}

// Records a change, if there was one. The undo flags and the tab of the last change are set online
// only, the screen's modified mark in both cases.
void TelaioArricchim::DopoArricchimento(bool cambiata)
{
    StatoArricchim &s = statoArricchim();
    if (cambiata) {
        if (Online()) {
            s.ModificaAnnullabile = false;
            s.AnnullamentoInCorso = false;
            s.TabUltimaModifica = SchedaCorrente();
        }
        shell::stato().ModificheVideata = true;
    }
}

void TelaioArricchim::ModificaArricchimento()
{
    const StatoArricchim &s = statoArricchim();
    if (!TabMappe.Enabled() || s.RigaGriglia == -1 || s.ColonnaGriglia == -1 || !TestoNumerico(MappaP.Text()))
        return;
    // The editor has refused a value beyond -50..50 already.
    MappaP.setText(Formato(Numero(MappaP.Text()), "#0"));
    const QString testo = MappaP.Text();
    // The typed text goes into the whole block as it is; the old value handed to the lambda is not
    // used.
    const bool cambiata = CambioBlocco([&testo](double) { return testo; });
    DopoArricchimento(cambiata);
    // Offline nothing more is needed, because CambioBlocco has already stored the cells.
    if (cambiata && Online())
        MandoRigheModificate(*this);
}

// ---- the operation box -----------------------------------------------------------------------

void TelaioArricchim::AproOperazione()
{
    // Centred across the form and over the height of the strip: a form 12000 wide puts the box,
    // 3600 wide, at 6000 - 1800 = 4200.
    BoxOperazione.Move(form_.ScaleWidth() / 2 - BoxOperazione.Width() / 2,
                       TabMappe.Top() + TabMappe.Height() / 2 - BoxOperazione.Height() / 2);
    BoxOperazione.setEnabled(true);
    BoxOperazione.setVisible(true);
    BoxOperazione.raise();
    statoArricchim().AnnullamentoInCorso = false;
    // These controls stay locked, and leaving the screen is barred, until ClickTastoAnn closes the
    // box.
    for (QWidget *w : {static_cast<QWidget *>(&Avanzate), static_cast<QWidget *>(&AnnullaUltima),
                       static_cast<QWidget *>(&TabMappe), static_cast<QWidget *>(&AbilTab)})
        w->setEnabled(false);
    AbilitoUscita(false);
    Oper.setListIndex(ItemPercento);
    Opera.setFocus(Qt::OtherFocusReason);
}

void TelaioArricchim::FiltroOpera(int &tasto)
{
    // Enter in the operand presses OK: the operation is applied as typed.
    if (tasto == 13) {
        // The key is passed by reference; setting it to 0 consumes the Enter.
        tasto = 0;
        ClickTastoOK();
        return;
    }
    // Only with % may the operand carry a minus, which lowers the value: 20 with -10 gives 18.
    const SegnoMeno meno = Oper.Text().trimmed() == u"%" ? SegnoMeno::UnoSolo : SegnoMeno::Mai;
    FiltroCasellaNumerica(Opera, tasto, meno, true);
}

// A missing operation or an operand that is not a number beeps and leaves the box open with the
// focus on the culprit. Otherwise the result is applied to the map in front and the box closes.
void TelaioArricchim::ClickTastoOK()
{
    if (Oper.ListIndex() < 0) {
        Beep();
        Oper.setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!TestoNumerico(Opera.Text())) {
        Beep();
        Opera.setFocus(Qt::OtherFocusReason);
        return;
    }
    const double x = Numero(Opera.Text());
    const QString operazione = Oper.Text();
    const StatoArricchim &s = statoArricchim();
    const bool cella = s.RigaGriglia != -1 && s.ColonnaGriglia != -1;
    const int scheda = SchedaCorrente();
    if (scheda == SchedaArricchimento && cella) {
        // A result keeps its tenth ("#0.0"): it goes to the ECU and the file as the word of the
        // value shown.
        const bool cambiata = CambioBlocco([&](double v) {
            // Results are held to the map's limits: 45 + 10 gives 55 and is written as 50.0.
            return Formato(std::clamp(ApplicoOperazione(operazione, v, x), MinimoArricchimento, MassimoArricchimento),
                           "#0.0");
        });
        // CambioBlocco writes to the grid alone, so the edit box is given the new text before its
        // editor is closed.
        MappaP.setText(TestoCella(M::Arricchimento, s.RigaGriglia, s.ColonnaGriglia));
        DopoArricchimento(cambiata);
        if (Online())
            MandoRigheModificate(*this);
        else
            PropagoModificaBenz(*this);
        editoreArr_->Chiudo();
    } else if (scheda == SchedaBenzina && cella && TestoNumerico(MappaA.Text())) {
        const double v = std::clamp(ApplicoOperazione(operazione, Numero(MappaA.Text()), x), 0.0, MassimoBenzina);
        // The result is the installer's entry, applied as one typed.
        editoreBenz_->Scrivo(Formato(v, "#0.00"));
        // AproOperazione disabled the strip, and ConfermoBenzina applies nothing in that state, so
        // it is enabled before the entry is concluded.
        TabMappe.setEnabled(true);
        editoreBenz_->Concludo();
    }
    ClickTastoAnn();
}

// Closes the box and unlocks the screen, both for Cancel and as the last step of OK.
void TelaioArricchim::ClickTastoAnn()
{
    BoxOperazione.setEnabled(false);
    BoxOperazione.setVisible(false);
    AbilitoUscita(true);
    // The strip must be enabled before the focus is given back below: the edit boxes are on its
    // pages, and a widget inside a disabled parent cannot take the focus.
    for (QWidget *w : {static_cast<QWidget *>(&AbilTab), static_cast<QWidget *>(&TabMappe),
                       static_cast<QWidget *>(&Avanzate)})
        w->setEnabled(true);
    if (Online())
        AnnullaUltima.setEnabled(SchedaCorrente() != SchedaStato);
    // An edit box still open keeps its text and takes the focus back.
    if (editoreBenz_->Aperto() && MappaA.Enabled())
        MappaA.setFocus(Qt::OtherFocusReason);
    else if (editoreArr_->Aperto() && MappaP.Enabled())
        MappaP.setFocus(Qt::OtherFocusReason);
}

} // namespace screens
