#pragma once
// The end of every programming run: the answer to RequestTransferExit (0x77) starts the check
// routine 0x01 over the downloaded range, the answers to StartRoutine (0x71) and to
// RequestRoutineResults (0x73) carry the erase routine 0x02 and the check routine on, and the
// answer to the ECU reset (0x51) waits for the ECU to restart and then rebuilds the link, tests
// it with a TesterPresent or ends the program.
//
// Each handler acts by the step code in flight and only at the codes of its tables; at any
// other code, and for an answer whose tested bytes are not those of a table (0x71 0x02 or
// 0x73 0x02 with a status other than 0x00, 0x51 0x02), it does nothing and the running answer
// time-out decides. An answer too short for the bytes a table tests (0x71 or 0x73 without its
// routine byte, 0x71 0x02 or either 0x73 without its status, 0x51 alone) takes the handlers'
// failure path: code restored, time-out re-armed at 200 ms.
//
// The status of the check routine (0x73 0x01) does not stop a run: what the ECU computes is
// not the tool's concern, nor a code the installer could act on. It is written into the trace
// and the log, never into the screens' texts.
//
// The waits for the ECU's restart (2, 3 or 5 s) and the pauses between messages are the
// tool's busy pause (platform::Attendo): nothing else runs meanwhile.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace programming {

constexpr int TimeOutCancellazioneRoutine = 10000;   // ms, the erase routine's result
constexpr int TimeOutControllo = 4000;               // ms, the check routine's result
constexpr int IntervalloControllo = 1000;            // ms, send interval before it
constexpr int TimeOutResetBreve = 2000;              // ms, the resets at 1030 and 1510
constexpr int TimeOutRipartenza = 100;               // ms, the rebuild after the reset at 125

// 0x31 0x01, start and end (3 bytes each, most significant first), 0x00 0x00.
QByteArray RichiestaControllo(std::uint32_t inizio, std::uint32_t fine);

// The handlers (answer payloads, service byte first).
void ConcludoTrasferimento(const QByteArray &risposta);
void GestiscoAvvioRoutine(const QByteArray &risposta);
void GestiscoRisultatoRoutine(const QByteArray &risposta);
void RiavvioDopoReset(const QByteArray &risposta);

// How the program ends when a reset answer ends it (the save screen opened to quit, the
// upload with the menu's quit asked); the screens' wiring installs the main window's end,
// tests their own recorder. The trace and the open files are closed before it is called.
void ImpostoFineProgramma(std::function<void()> fine);

// The software update's parameter image backed up before the erase, named after
// MatricolaAggiornata; "" when the serial is not a plain name.
QString ImmagineBackupAggiornamento();

// Registers the four handlers with the link's dispatcher.
void RegistroRoutine();

} // namespace programming
