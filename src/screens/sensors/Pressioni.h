#pragma once
// The two-point calibration sets of the manifold-pressure (MAP) and petrol-pressure sensors
// as the screens use them: their files, change test, coefficients and save as
// ecu/sensors/SetPressioni.h has them, and here showing a set, its refusal in words and
// queueing its write to the ECU. The online screens and the offline editors share these
// routines.
#include "ecu/sensors/SetPressioni.h"

#include <QString>

#include <optional>

namespace screens {

using ecu::CalcoloCoefficienti;
using ecu::Coefficienti;
using ecu::CoefficientiCalcolati;
using ecu::ControlloCambiamenti;
using ecu::ControlloDuePunti;
using ecu::DifettoPunti;
using ecu::GiriConPunti;
using ecu::MotivoPuntiSpenti;
using ecu::PuntiAbilitati;
using ecu::PuntiSenzaGuadagno;
using ecu::PuntiSpenti;
using ecu::SalvoTarature;
using ecu::SalvoTaraturePressBenz;
using ecu::SensorePressione;

// The two points, by the index of their controls.
namespace Punto {
constexpr int Minimo = 0;   // engine at idle
constexpr int Spento = 1;   // engine off
} // namespace Punto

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

// ecu::PrendoDatiFile; offline the view shows the path either way.
bool PrendoDatiFile(SensorePressione sensore, VistaTaratura *vista, const QString &percorso);

// The two points in the view ("#0"), each frame enabled by PuntiAbilitati.
void VisualizzoTaratura(SensorePressione sensore, VistaTaratura &vista);

// The refusal in words from [SEGNALAZIONI], both points with the unit of the pressures.
QString TestoPuntiSenzaGuadagno(const PuntiSenzaGuadagno &verdetto, const QString &unita);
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
inline void MandoTaraturaPressBenz(int copia, int indice, bool nonAvvio, int codice)
{
    MandoTaratura(SensorePressione::PressBenz, copia, indice, nonAvvio, codice);
}

} // namespace screens
