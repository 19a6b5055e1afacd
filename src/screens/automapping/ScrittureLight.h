#pragma once
// The light set's requests: the auto-mapping screen's opening lists, and the writes through
// the write queue CodaMessaggi (2000 ms each): the 0xD0 line write and the correction write
// 0x7C followed by the line.
namespace screens {

// The periodic 0x21 0xA8 and 0x21 0xA9 of both light screens, in turn every 250 ms (2000 ms
// time-out), from the first one.
void AvvioLiveLight();

// The auto-mapping screen's opening on the link: the periodic 0x21 0xA8 and 0x21 0xA9 in turn
// every 250 ms (2000 ms time-out, from the first one), the write queue stopped, and the start
// reads 0x21 0xBC 0x40 then 0x21 0xD0 under LetturaMappaLight listed and started (100 ms
// send interval).
void AvvioLettureMappaLight();

// The 0xD0 write of the current values (correnti) or of the saved copies into entry indice
// (0..119) of the queue, under codice, the entry after it marking the end (a later entry
// written after it takes that place); the queue is not started. Throws ecu::ErroreValore,
// queueing nothing, when a value does not fit its field (ecu::ValoriDaScrivere).
void MandoParametriLight(bool correnti, int indice, int codice);

// The correction write of valore (1024 = none) in entry 0, the 0xD0 write of the current
// values in entry 1, both under codice, the list ended after them and started (entry 0 the
// pending request, 100 ms send interval); then FattoreCorrezioneLight holds valore (within
// the range the write holds it to), FaseLight becomes fase and TempoFase -1 (no error window
// running). Throws ecu::ErroreValore when a value is not a number or does not fit: nothing
// is queued and the run state is untouched. The engine passes code 271.
void MandoCorrezioneLight(int fase, int codice, double valore);

// The exit writes of the auto-mapping screen, under UscitaMappaLight, the list ended and
// started: tengo writes the current line; otherwise no correction (0x7C 1024) and then the
// saved line, which puts the ECU back to the line it had. Throws ecu::ErroreValore, queueing
// nothing, when a value does not fit its field.
void MandoUscitaLight(bool tengo);

// The MAP sensor declared for the run: bit 1 of the sensor configuration set and the current
// line written under AvvioMappaLight, the list started. A value that does not fit throws
// ecu::ErroreValore with the bit as it was and nothing queued.
void DichiaroSensoreMAPLight();

// The sensor declared for the run taken back on leaving: the bit cleared, then the exit
// writes (the current line when the installer kept the run). Throws as MandoUscitaLight,
// with the bit as it was.
void RitiroSensoreMAPLight(bool tengo);

// The run declared a MAP sensor the saved line does not have: leaving must take it back.
bool SensoreMAPDichiaratoLight();

} // namespace screens
