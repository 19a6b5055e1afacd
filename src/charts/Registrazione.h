#pragma once
// The recording of the chart screen, without its controls: the state (stopped, recording,
// paused) and what the recording keys do to it and to the buffer, the two writers that flush
// the buffer into the acquisition file, the file taken from the settings, and the lines a
// failed flush keeps in memory. The chart screen shows the state after each key
// (AggiornoStatoRegistrazione).
//
// A flush writes its lines in one block; when that fails the file is left as it was, the lines
// stay in memory and go first at the next flush, and the file box shows the write error until
// a flush succeeds. Lines still unwritten when the recording stops or the screen is left are offered
// again with Retry/Cancel: only Cancel drops them.
#include "charts/FileAcquisizione.h"

#include <QString>

#include <functional>
#include <optional>

namespace charts {

// The writers installed into the live-data interpreter, so that a full buffer while
// recording is always written.
void ImpostoScrittoriRegistrazione();

// Flush of the buffer into the recording file while recording (state 1): the chart record's
// stored channels, or the test message's.
void ScrivoAcquisizione();
void ScrivoAcquisizioneProva();
// The test message is charted (KPW edition with "Messaggio nuovo").
bool ModoProvaRegistrazione();
// The writer of the mode in use.
void ScrivoAcquisizioneDelModo();

// Lines of failed flushes still in memory.
int RigheNonScritte();
// The recording ends (state stopped, nothing more buffered for it); then, while lines are
// unwritten, Retry/Cancel naming the file and the count; Retry writes them again (titles
// first when the file is missing), Cancel drops them. The count stays as it was asked.
void ChiedoRigheNonScritte();

// The buffered samples dropped and the state stopped (no display).
void AzzeroRegistrazione();

// The file from [MEMORIZZAZIONE] "FileMemor" of the settings: kept when it lies under the
// recordings' folder, ends in ".ACQ" and either opens for reading or is missing from a folder
// that exists; "" otherwise. Returns the text of the recording file box. A recording kept
// aside for another file is settled first (TengoDaParte).
QString LeggoFileRegistrazione();
// The recording file read again from the settings (after the data sheet has stored its path,
// or the settings save has emptied it) and shown in the file box of the open chart screen.
void AggiornoFileRegistrazione();
// The text of the recording file box: the file, or while lines are unwritten the write
// error naming it.
QString TestoFileRegistrazione();
// No recording file any more: "FileMemor" emptied, the next Start needs a new data sheet.
void DimenticoFileRegistrazione();
// What shows the file box again when its text changes (a write error comes or goes, the file
// is forgotten): the chart screen's, while it is open.
void ImpostoMostraFile(std::function<void()> mostra);

// The recording of a replaced sheet, renamed aside to daParte, waits for the new recording
// of file: the first sample line written there deletes it; settled otherwise (the file
// changes, the chart screen is left) it takes its name back when the new recording wrote
// nothing, and rimettoScheda then puts the replaced sheet back: the sheet and its recording
// go together.
void TengoDaParte(const QString &file, const QString &daParte, std::function<void()> rimettoScheda = {});
void ConcludoDaParte();

// Why the mode's sample lines must not go into the recording file: its title lines name
// other columns than the mode's (a recording of the other message, or of other channels),
// whichever language titled them; nullopt when they may. A file missing, empty or unreadable
// is no reason.
std::optional<ConfrontoColonne> MotivoAltreColonne();
// The reason in the installer's words ([Grafici] "REGISTRATACANALI", "REGISTRATAPROVA",
// "COLONNEDIVERSE", "UNITADIVERSA", "COLONNADIVERSA").
QString TestoAltreColonne(const ConfrontoColonne &confronto);

// The recording keys; true when the state display is to be refreshed.
// Inizio: with a file and not recording, the state becomes 1 and the buffered samples are
// written (dropped in the KPW edition with NoDatiPreStart); without a file the message
// [Grafici] "SEGNALAZIONE.0" and the state stays; with a file of other columns the state
// stays, the file too, and [Grafici] "ALTRECOLONNE" names it and the reason. Refreshed either
// way.
bool PremoInizio();
// Pausa, in state 1 only: flushed, state 2.
bool PremoPausa();
// Fine: in state 1 flushed then stopped; in state 2 stopped with the pause's samples
// dropped; in state 0 nothing.
bool PremoFine();

} // namespace charts
