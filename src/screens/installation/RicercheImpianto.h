#pragma once
// The installation screens' lookups in the sensor catalogue: the choice lists (changeover
// switches, injectors of the fuel, cylinder counts of the ECU) and the values a choice
// fills into the installation set (injector coefficients, gas-pressure and MAP sensor
// conditioning, default breakpoints). Each opens the catalogue and closes it before it
// returns; a catalogue that cannot be opened gives no row (and is counted by the catalogue,
// for the screen to tell: TelaioImpianto::SegnaloCatalogo).
//
// Selection keys from the installation type: bit 1 CNG (else LPG), bit 0 turbocharged
// (else aspirated); injector key 0 with bit 4 (direct injection), else bit 2 (liquid);
// gas-pressure sensor key 2 with bit 4, else bit 2.
//
// Values go into Valore only, so the change test sees every fill. A catalogue value that
// does not fit its ECU field (16 bits, or ticks for the millisecond fields) makes its row
// count as no row: nothing of it is copied.
#include <QList>
#include <QString>
#include <QStringList>

namespace screens {

// A choice list's items and the whole number each keeps (item data).
struct Elenco
{
    QStringList voci;
    QList<int> dati;
};

QString TabellaIniettori(double tipoImpianto);
int ChiaveIniettori(double tipoImpianto);
int ChiaveSensoreP1(double tipoImpianto);

// Changeover switches by ascending type, the type as item data; each named as the language
// file's [CATALOGO_COMMUTATORI] names its catalogue name, else by that name.
Elenco CaricoCommutatori();
// Injector names of the fuel and key, ascending.
QStringList CaricoIniettori(double tipoImpianto);
// The position in the list of the first injector (by name) whose AlphaInjG and QInjG equal
// the two values; -1 when none.
int CercoIniettore(double tipoImpianto, double alpha, double q, const QStringList &lista);
// Fields 0..19 and Phi of the named injector (field 20 kept); nothing without a row.
void PrendoParametriIniettore(double tipoImpianto, const QString &nome);
// "3", "4", then "5", "6", "8" as the ECU's cylinder count allows; empty when unknown.
QStringList CaricoCilindri(const QString &codiceHardware);
// MAP sensor conditioning from the catalogue (bit 1 of the configuration fitted, bit 5
// clear: not calibrated by the user): the first row of the fuel and aspiration with a
// coefficient other than 1 (an empty one counts as no difference); its three coefficients
// taken when all are numbers, nothing otherwise.
void PrendoCoefficientiMAP(double configurazione, double tipoImpianto);
// Gas-pressure sensor conditioning, saturation and the pressure-switch bit 7 of AbilSensori.
void PrendoCoefficientiP1(double tipoImpianto);
// The RPM signal types of the installation ("GIRI_SEMI" with bit 3, the Varodex option,
// else "GIRI"), in the order of the index PER_IMPULSI; the four lists of the RPM-signal
// screen, one item per row with a numeric ImpulsiRPM. Names from [SEGNALEGIRI]
// "TIPOSEGNALE.0".."2" by Tipo_Segnale; a null minimum or maximum shows "-1". A row that
// cannot be read ends the fill, the lists keeping what was added.
struct SegnaliGiri
{
    Elenco nomi;        // item data ImpulsiRPM
    Elenco minimi;
    Elenco massimi;     // item data ImpulsiRPM
    Elenco valori;      // item data Tipo_Segnale
};
SegnaliGiri CaricoSegnaliGiri(double tipoImpianto);

// Default breakpoints: MAP always (row of the aspiration), engine speed and throttle only
// during the guided installation.
void PrendoLimitiDefault(double tipoImpianto);

} // namespace screens
