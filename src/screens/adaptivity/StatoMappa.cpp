/*
 * Handles editing of the state map, from a key press to the rows queued for the ECU. Typed keys
 * change just the texts of the selected cells. Enter, or leaving a cell whose text has changed,
 * brings ConfermoStato, which turns whole grid rows into words, paints the matching petrol and
 * enrichment cells and, online, fills the write queue. The handlers set up by CreoEditoreStato tie
 * this together through TestoCellaStato, the text the current cell had on arrival, which serves
 * both to detect a change and to put back a refused one.
 */
#include "screens/adaptivity/StatoMappa.h"

#include "ecu/Parametri.h"
#include "kline/StatoLink.h"
#include "platform/forms/Units.h"
#include "screens/FiltroCaselle.h"
#include "screens/adaptivity/ArricchimComune.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/adaptivity/TelaioArricchim.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Videate.h"

#include <cmath>
#include <optional>
#include <vector>

namespace screens {

namespace {

using M = MappaArricchim;


// The indexes from a to b, one step at a time towards b.
std::vector<int> Cammino(int a, int b)
{
    // Both ends are included: Cammino(5, 3) gives 5, 4, 3, and equal ends give one index because
    // the end test follows the push.
    std::vector<int> passi;
    const int passo = b >= a ? 1 : -1;
    for (int i = a;; i += passo) {
        passi.push_back(i);
        if (i == b)
            break;
    }
    return passi;
}

// Every cell of the selection given one text.
void TestoSelezione(VistaArricchim &vista, const QString &testo)
{
    const SelezioneGriglia s = vista.Selezione(M::Stato);
    for (int r : Cammino(s.Riga, s.RigaSel))
        for (int c : Cammino(s.Colonna, s.ColonnaSel))
            vista.ImpostoTestoCella(M::Stato, r, c, testo);
}

void ColoroStato(VistaArricchim &vista, int riga, int colonna, int stato)
{
    const qint32 colore = shell::PrendoColoreStato(stato);
    // A negative value means the state has no colour, and both cells then keep the background they
    // have.
    if (colore < 0)
        return;
    vista.ColoroCella(M::Benzina, riga, colonna, std::uint32_t(colore));
    vista.ColoroCella(M::Arricchimento, riga, colonna, std::uint32_t(colore));
}

// The 16 states of a grid row as words, each cell painted as it is met; none when a cell is not
// a number.
std::optional<std::array<std::uint16_t, LatoMappa>> RigaStati(VistaArricchim &vista, int riga)
{
    std::array<std::uint16_t, LatoMappa> parole{};
    for (int c = 0; c < LatoMappa; ++c) {
        // Painting goes on cell by cell, so a non-number in column 3 gives up the row with columns
        // 0 to 2 already painted.
        if (!TestoNumerico(vista.TestoCella(M::Stato, riga, c)))
            return std::nullopt;
        const std::uint16_t parola = ParolaDi(M::Stato, CellaGriglia(vista, M::Stato, riga, c));
        parole[std::size_t(c)] = parola;
        ColoroStato(vista, riga, c, parola);
    }
    return parole;
}

// Link down: the selection's rows back to the ECU's states and colours.
void StatiDaEcu(VistaArricchim &vista)
{
    const SelezioneGriglia s = vista.Selezione(M::Stato);
    for (int r : Cammino(s.Riga, s.RigaSel)) {
        // The texts must be restored first, since the colours below are worked out from them. The
        // whole row is repainted, not just the selected columns.
        RigaDaEcu(vista, M::Stato, r);
        for (int c = 0; c < LatoMappa; ++c) {
            const qint32 colore = shell::PrendoColoreStato(int(std::lround(
                shell::ConvertoTestoInNumero(vista.TestoCella(M::Stato, r, c)))));
            // Unlike ColoroStato, a state without a colour gets the plain grid background here, so
            // paint from an earlier state does not linger.
            const std::uint32_t sfondo = colore < 0 ? ColoreGriglia : std::uint32_t(colore);
            vista.ColoroCella(M::Benzina, r, c, sfondo);
            vista.ColoroCella(M::Arricchimento, r, c, sfondo);
        }
    }
    AvvisoNonScritto();
}

} // namespace

bool StatoMappaAmmesso(const QString &testo, bool kpw, int sensoriLambda, int configSonda)
{
    const QString t = testo.trimmed();
    // Exactly one character is accepted, so an empty cell and "44" are both refused before the
    // digit is looked at.
    if (t.size() != 1)
        return false;
    switch (t.at(0).unicode()) {
    case u'4':
    case u'5':
        return true;
    case u'7':
        // With sensoriLambda 17 and configSonda 2 the state is admitted (17 & 16 is 16, 2 & 1 is
        // 0); configSonda 3 refuses it.
        return (sensoriLambda & 16) && !(configSonda & 1);
    case u'2':
    case u'6':
        return kpw;
    default:
        return false;
    }
}

bool StatoMappaAmmesso(const QString &testo)
{
    const ecu::Parametri &p = ecu::parametri();
    const double sensori = Online() ? p.AbilSensoriLambda.Valore : p.AbilSensori.Valore;
    return StatoMappaAmmesso(testo, shell::edizione().EdizioneKPW, int(std::lround(sensori)),
                             int(std::lround(p.SondaLambda[0].ConfigSonda.Valore)));
}

bool CommitUscendo(const QString &testoPrima, const QString &testoOra)
{
    // An empty earlier text also stands for "no cell being edited", the value LostFocus leaves
    // behind.
    const QString prima = testoPrima.trimmed();
    return !prima.isEmpty() && prima != testoOra.trimmed();
}

void TastoStato(VistaArricchim &vista, int &tasto, const QString &testoPrima)
{
    if (tasto == platform::key::Return) {
        tasto = 0;
        ConfermoStato(vista, testoPrima);
        return;
    }
    const SelezioneGriglia s = vista.Selezione(M::Stato);
    QString testo;
    switch (tasto) {
    case platform::key::Back:
        // Backspace shortens the current cell's text and the result goes to the whole selection;
        // chopping an empty text leaves it empty.
        testo = vista.TestoCella(M::Stato, s.Riga, s.Colonna);
        testo.chop(1);
        break;
    case platform::key::Space:
        // The text stays empty, so Space blanks the selection.
        break;
    case '4':
    case '5':
    case '2':
    case '6':
    case '7':
        // A digit replaces the cell text instead of being appended, which keeps it to the single
        // character StatoMappaAmmesso requires.
        testo = QString(QChar(tasto));
        if (!StatoMappaAmmesso(testo))
            return;
        break;
    default:
        return;
    }
    // Created after the refusals above, so a rejected key leaves the time-out alone; it lasts
    // until the function returns.
    const kline::SospendoTimeOut attesa(timeOutCoda(), Online());
    TestoSelezione(vista, testo);
}

void ConfermoStato(VistaArricchim &vista, const QString &testoPrima)
{
    StatoArricchim &st = statoArricchim();
    const bool online = Online();
    // Tested before the queue object exists, so with the link down neither the queue nor the
    // time-out is touched.
    if (online && !kline::stato().Collegato) {
        StatiDaEcu(vista);
        return;
    }
    // Online the queue, from entry 0, holds the answer time-out until it is started or emptied.
    std::optional<CodaArricchim> coda;
    if (online)
        coda.emplace(0);
    const SelezioneGriglia s = vista.Selezione(M::Stato);
    if (!StatoMappaAmmesso(vista.TestoCella(M::Stato, s.Riga, s.Colonna))) {
        TestoSelezione(vista, testoPrima);
        if (coda)
            coda->Svuoto();
        return;
    }
    for (int r : Cammino(s.Riga, s.RigaSel)) {
        const auto parole = RigaStati(vista, r);
        if (!parole) {
            // Emptying the queue also drops the rows queued by earlier passes, so a selection is
            // sent whole or not at all.
            if (coda)
                coda->Svuoto();
            return;
        }
        st.AnnullamentoInCorso = false;
        st.TabUltimaModifica = vista.SchedaCorrente();
        if (coda)
            coda->Accodo(PayloadRiga(M::Stato, r, *parole), CodiceArricchim::Stato);
    }
    shell::stato().ModificheVideata = true;
    if (coda) {
        // The end mark has to be in place before the first entry is handed over. A selection from
        // row 5 to row 3 fills positions 0, 1 and 2 with rows 5, 4 and 3, and the mark goes to 3.
        coda->Termino();
        vista.Beep();
        coda->Avvio();
    }
}

// ---- The grid's events ------------------------------------------------------------------------

void TelaioArricchim::CreoEditoreStato()
{
    auto corrente = [this] { return MappaStato.TextMatrix(MappaStato.Row(), MappaStato.Col()); };
    MappaStato.GotFocus = [this, corrente] { TestoCellaStato = corrente(); };
    MappaStato.RowColChange = [this, corrente] { TestoCellaStato = corrente(); };
    // CommitUscendo refuses an empty text, so leaving a cell after this commits nothing until
    // GotFocus or RowColChange stores a new one.
    MappaStato.LostFocus = [this] { TestoCellaStato.clear(); };
    // Relies on Row and Col still naming the cell being left; if they had already moved, the old
    // text would be compared with another cell's.
    MappaStato.LeaveCell = [this, corrente] {
        if (StatiModificabili() && CommitUscendo(TestoCellaStato, corrente()))
            ConfermoStato(*this, TestoCellaStato);
    };
    MappaStato.KeyPress = [this](int &tasto) {
        if (!StatiModificabili()) {
            // Enter is swallowed even while the states are locked; other keys pass on unchanged.
            if (tasto == platform::key::Return)
                tasto = 0;
            return;
        }
        TastoStato(*this, tasto, TestoCellaStato);
    };
}

} // namespace screens
