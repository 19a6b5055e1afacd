#pragma once
// The two-point calibration sets of the manifold-pressure (MAP) and petrol-pressure sensors
// as the screens use them: loading a set from a parameter file, showing it, the change test,
// the coefficients computed from the two points, saving it and queueing its write to the
// ECU. The online screens and the offline editors share these routines; the petrol-pressure
// set differs from the MAP set as its sensor's rules below say.
//
// Parameter-file records: the coefficients 119..121 (MAP) and 149..151 (petrol pressure);
// the points 408..411 and 412..415 (idle electrical, engine-off electrical, idle physical,
// engine-off physical); the engine speeds taken with the petrol-pressure points 406 and 407
// (TKR models, online only); the installation bytes 161, 163 and 164, which the sets copy,
// carry unchanged to the ECU and never save.
#include "ecu/sensors/TaraturePressione.h"

#include <QString>

#include <optional>

namespace screens {

using ecu::SensorePressione;

// The two points, by the index of their controls.
namespace Punto {
constexpr int Minimo = 0;   // engine at idle
constexpr int Spento = 1;   // engine off
} // namespace Punto

// Why a screen's points cannot be taken: its sensor is not fitted in the installation, or
// (the MAP sensor) it is fitted with the calibration of the sensor catalogue.
enum class MotivoPuntiSpenti { SensoreNonMontato, TaraturaDaCatalogo };

// What the display routine does to the screen showing a set.
class VistaTaratura
{
public:
    virtual ~VistaTaratura() = default;
    // DatoEl and DatoFis of a point: labels and boxes online, boxes offline.
    virtual void MostroElettrico(int punto, const QString &testo) = 0;
    virtual void MostroFisico(int punto, const QString &testo) = 0;
    // The frame of a point (BoxMinimo, BoxSpento) enabled or not.
    virtual void AbilitoPunto(int punto, bool abilitato) = 0;
    // Why both frames are greyed (PuntiSpenti), or none when they may be used.
    virtual void MostroPuntiSpenti(std::optional<MotivoPuntiSpenti> /*motivo*/) {}
    // The path of the set an offline editor opened.
    virtual void MostroNomeFile(const QString & /*percorso*/) {}
};

// The points may be taken: MAP sensor fitted and calibrated by the installer (bits 1 and 5
// of the copy of 164); petrol-pressure sensor fitted (bit 3 of the copy of 163).
bool PuntiAbilitati(SensorePressione sensore);
// Why they may not: nothing when they may.
std::optional<MotivoPuntiSpenti> PuntiSpenti(SensorePressione sensore);

// The petrol-pressure points carry the engine speed they were taken at: TKR models online.
bool GiriConPunti(SensorePressione sensore);

// Reads the set from a parameter file into Valore and ValoreSalvato (a physical 0 as its
// default); false, with nothing changed, when the file is missing or cannot be read.
// Offline the view shows the path either way.
bool PrendoDatiFile(SensorePressione sensore, VistaTaratura *vista, const QString &percorso);

// The two points in the view ("#0"), each frame enabled by PuntiAbilitati.
void VisualizzoTaratura(SensorePressione sensore, VistaTaratura &vista);

// True when a coefficient or a point differs from its saved copy (in the TKR models also an
// engine speed of the petrol-pressure points); the byte copies are not compared.
bool ControlloCambiamenti(SensorePressione sensore);

// The coefficients of the two points: OffsetC 0; gain (dFis / dEl) x 1024 rounded half up,
// 0 for equal electrical points; OffsetF (engine-off physical - gain x engine-off electrical
// / 1024) x 8 rounded half up. The TKR petrol-pressure points are in bar while the
// coefficients work in tenths of a bar.
struct Coefficienti
{
    double OffsetC = 0, Ampl = 0, OffsetF = 0;
};
Coefficienti CoefficientiCalcolati(SensorePressione sensore);

// Two points that cannot make a calibration: with equal electrical values, or equal
// pressures, the gain comes out 0 and the ECU would read one pressure whatever the sensor
// says. The verdict carries both points (Valore), as the screens name them.
enum class DifettoPunti { ElettriciUguali, FisiciUguali };
struct PuntiSenzaGuadagno
{
    DifettoPunti difetto;
    double elMinimo, fisMinimo, elSpento, fisSpento;
};
std::optional<PuntiSenzaGuadagno> ControlloDuePunti(SensorePressione sensore);
// The refusal in words from [SEGNALAZIONI], both points with the unit of the pressures.
QString TestoPuntiSenzaGuadagno(const PuntiSenzaGuadagno &verdetto, const QString &unita);
// The computed coefficients into Valore (the saved copies stay, so they count as changes).
void CalcoloCoefficienti(SensorePressione sensore);

// Writes the points and the coefficients (and the engine speeds where they go with the
// points) into the parameter file through a copy renamed into place; then every saved copy
// follows its value and ParametriModificati is marked: cleared during the guided
// installation, otherwise set when segnoModificati. False, with nothing written and no copy
// or flag changed, when the file is missing or a write fails.
bool SalvoTarature(SensorePressione sensore, const QString &percorso, bool segnoModificati);

// The write of the chosen copy (0 Valore, 1 ValoreSalvato) into entry indice of the write
// queue, started unless nonAvvio. Throws ecu::ErroreValore, queueing nothing, when a value
// does not fit its field.
void MandoTaratura(SensorePressione sensore, int copia, int indice, bool nonAvvio, int codice);

// What the screens of a set show beside its physical values: the unit and its legend (the
// TKR petrol-pressure values in bar, the others in mbar), and the language key of the
// engine-off frame's caption (the TKR petrol pump runs with the engine off).
struct UnitaFisica
{
    QString unita;
    QString legenda;
};
UnitaFisica UnitaFisicaDi(SensorePressione sensore);
QString ChiaveBoxSpento(SensorePressione sensore);

// The routines by the names the screens call them.
inline bool PrendoDatiFileMAP(VistaTaratura *vista, const QString &percorso)
{
    return PrendoDatiFile(SensorePressione::MAP, vista, percorso);
}
inline void VisualizzoTaraturaMAP(VistaTaratura &vista) { VisualizzoTaratura(SensorePressione::MAP, vista); }
inline bool ControlloCambiamentiMAP() { return ControlloCambiamenti(SensorePressione::MAP); }
inline void CalcoloCoefficientiMAP() { CalcoloCoefficienti(SensorePressione::MAP); }
inline bool SalvoTaratureMAP(const QString &percorso, bool segnoModificati)
{
    return SalvoTarature(SensorePressione::MAP, percorso, segnoModificati);
}
inline void MandoTaraturaMAP(int copia, int indice, bool nonAvvio, int codice)
{
    MandoTaratura(SensorePressione::MAP, copia, indice, nonAvvio, codice);
}

inline bool PrendoDatiFilePressBenz(VistaTaratura *vista, const QString &percorso)
{
    return PrendoDatiFile(SensorePressione::PressBenz, vista, percorso);
}
inline void VisualizzoTaraturaPressBenz(VistaTaratura &vista) { VisualizzoTaratura(SensorePressione::PressBenz, vista); }
inline bool ControlloCambiamentiPressBenz() { return ControlloCambiamenti(SensorePressione::PressBenz); }
inline void CalcoloCoefficientiPressBenz() { CalcoloCoefficienti(SensorePressione::PressBenz); }
// Online the save marks the image changed; offline the editor keeps the flag.
bool SalvoTaraturePressBenz(const QString &percorso);
inline void MandoTaraturaPressBenz(int copia, int indice, bool nonAvvio, int codice)
{
    MandoTaratura(SensorePressione::PressBenz, copia, indice, nonAvvio, codice);
}

} // namespace screens
