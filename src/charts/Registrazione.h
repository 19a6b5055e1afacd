#pragma once
// The recording of the chart screen, without its controls: the state (stopped, recording,
// paused) and what the recording keys do to it and to the buffer, the two writers that flush
// the buffer into the acquisition file, the file taken from the settings, and the lines a
// failed flush keeps in memory. The chart screen shows the state after each key
// (AggiornoStatoRegistrazione).
//
// A flush writes its lines in one block; when that fails the file is left as it was, the lines
// stay in memory and go first at the next flush, and the status line says so once per run of
// failures. Lines still unwritten when the recording stops or the screen is left are offered
// again with Retry/Cancel: only Cancel drops them.
#include <QString>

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
// While lines are unwritten: Retry/Cancel naming the file and the count; Retry writes them
// again (titles first when the file is missing), Cancel drops them.
void ChiedoRigheNonScritte();

// The buffered samples dropped and the state stopped (no display).
void AzzeroRegistrazione();

// The file from [MEMORIZZAZIONE] "FileMemor" of the settings: kept when it lies under the
// recordings' folder, ends in ".ACQ" and either opens for reading or is missing from a folder
// that exists; "" otherwise. Returns the text of the recording file box.
QString LeggoFileRegistrazione();

// The recording keys; true when the state display is to be refreshed.
// Inizio: with a file and not recording, the state becomes 1 and the buffered samples are
// written (dropped in the KPW edition with NoDatiPreStart); without a file the message
// [Grafici] "SEGNALAZIONE.0" and the state stays. Refreshed either way.
bool PremoInizio();
// Pausa, in state 1 only: flushed, state 2.
bool PremoPausa();
// Fine: in state 1 flushed then stopped; in state 2 stopped with the pause's samples
// dropped; in state 0 nothing.
bool PremoFine();

} // namespace charts
