#pragma once
// The transient and release values (ecu/transients/SetTransitori.h) as both transient screens
// use them: loading them from a parameter file and map file pair (ecu/transients/
// FileTransitori.h), the set's software version read through the installation group, and the
// five composers of their ECU writes.
#include <QString>

namespace screens {

// ecu::PrendoDatiFileTranRil, the offline set's version from its software identifier line.
bool PrendoDatiFileTranRil(const QString &fileParametri, const QString &fileMappe);

// The composers: 0xB0..0xB3 into entries posizione..posizione + 3, each of the others one
// entry, with the request code and a 2000 ms time-out, from copy 0 (Valore) or 1
// (ValoreSalvato); any other copy composes nothing. A nonzero avvio puts the end mark after
// the composer's entries and starts the queue from entry 0. Nothing at all happens without a
// link (Collegato false). Throw ecu::ErroreValore, queueing nothing, when a value does not fit
// its word, and std::out_of_range for entries outside the queue.
void MandoTransitoriRilasci(int codice, int copia, int posizione, int avvio);
void MandoParametriTR(int codice, int copia, int posizione, int avvio);
void MandoDatiFreddo(int codice, int copia, int posizione, int avvio);
void MandoDatiRitorno(int codice, int copia, int posizione, int avvio);
void MandoParametriOL(int codice, int copia, int posizione, int avvio);

// The composers handed to the closing of the transient screen's read list.
void RegistroScrittureTranRil();

} // namespace screens
