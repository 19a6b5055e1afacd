#pragma once
// The state-map editor both self-adaptivity screens share: the states the installer may type,
// the keys over the selection of MappaStato and the commit that paints the petrol and
// enrichment cells and, online, queues the rows (0x3B 0xBC (0x30 + r) + 16 words, code 208).
//
// The selection is walked from the current cell (Row, Col) towards the other corner (RowSel,
// ColSel), rows first, one step at a time in the direction of the corner.
#include "screens/adaptivity/VistaArricchim.h"

#include <QString>

namespace screens {

// Whether a cell text is a state the installer may enter: 4 and 5 always; 7 when bit 4 of the
// lambda enable word is set (probe 1 fitted) and bit 0 of probe 1's configuration is clear;
// 2 and 6 only in the KPW edition; anything else (other numbers, non-numbers) never.
bool StatoMappaAmmesso(const QString &testo, bool kpw, int sensoriLambda, int configSonda);
// The same with the screen's values, read at every call: online AbilSensoriLambda, offline
// AbilSensori; probe 1's configuration (SondaLambda(0)); the edition.
bool StatoMappaAmmesso(const QString &testo);

// A key typed on the state grid (character code): Backspace, Space, "4", "5" and the admissible
// "7", "2", "6" give every cell of the selection the same text; Enter commits (ConfermoStato)
// and is consumed (tasto := 0); any other key, or a refused one, changes nothing. Online the
// answer time-out is held while the cells change. testoPrima: the current cell's text when it
// became current (TestoCellaStato).
void TastoStato(VistaArricchim &vista, int &tasto, const QString &testoPrima);

// The commit of the selection. An inadmissible current cell: the selection back to testoPrima,
// nothing else (online the queue emptied). Otherwise each row in walking order, all 16 cells:
// a cell that is not a number stops the commit there (earlier rows keep their colours, nothing
// sent); each state with a colour paints its petrol and enrichment cells; each complete row
// clears AnnullamentoInCorso and sets TabUltimaModifica, online it is queued. All rows done:
// ModificheVideata set, online the beep and the queue started (100 ms). Online with the link
// down nothing is sent: the selection's rows go back to the ECU's states with "NONSCRITTO".
void ConfermoStato(VistaArricchim &vista, const QString &testoPrima);

// Whether leaving the current cell commits: the text it had when it became current, trimmed,
// is not empty and differs from its text now.
bool CommitUscendo(const QString &testoPrima, const QString &testoOra);

} // namespace screens
