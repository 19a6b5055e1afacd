#pragma once
// The installation parameter set in the two files of an ECU image (the parameter file and
// the map file): reading it, saving it, the change test, and the two identity readers of a
// parameter file. The online screens use the working files "ORBMAPPA.TMP" and "MAPPA.TMP",
// the offline editors a calibration file set.
//
// Records: parameter-file record n is ECU word n, map-file line n one map-area word; the
// installation words are records 161..167, the sensor conditioning 113..115, 119..121,
// 140..142 and 251, the injector fields 230..250 and Phi 308, the breakpoints map lines
// 30..46 (engine speed), 47..63 (manifold pressure) and 64..80 (throttle, as ECU values).
#include "ecu/Parametri.h"
#include "ecu/installation/Installazione.h"

#include <QString>

#include <array>
#include <functional>

namespace ecu {

namespace RecordImpianto {
constexpr int TipoImpianto = 161;
constexpr int SegnaleGiri = 162;
constexpr int AbilSensori = 163;
constexpr int ConfigSensori = 164;
constexpr int TipoCommutatore = 165;
constexpr int CilindrataMotore = 166;
constexpr int NumeroCilindri = 167;
constexpr int SaturazioneP1 = 251;
constexpr int OffsetCP1 = 113;      // 113..115: OffsetC, gain, OffsetF
constexpr int OffsetCMAP = 119;     // 119..121
constexpr int OffsetCAcqua = 140;   // 140..142
constexpr int PrimoIniettore = 230; // field i in 230 + i, i = 0..20
constexpr int Phi = 308;
constexpr int DiagnosiPrimo = 481;  // fault-code enable words 481..483
constexpr int DiagnosiUltimo = 483;
constexpr int AsseGiriDeformazione = 993;   // 993..1009
constexpr int AsseMAPDeformazione = 1010;   // 1010..1026
} // namespace RecordImpianto

// The fault-code enables the reader loads for the screens that own them (0 or 1, with the
// saved copy); the lambda probes' flags are the Diagnosi of ecu::Parametri::SondaLambda.
struct DiagnosiImpianto
{
    int DiagnosiTPS = 0, DiagnosiTPSSalvata = 0;     // P1120, record 481 bit 2
    int DiagnosiGiri = 0, DiagnosiGiriSalvata = 0;   // P1335, record 483 bit 2
    void reset() { *this = DiagnosiImpianto(); }
};
DiagnosiImpianto &diagnosiImpianto();

class FileRecord;
// What writes a fault code's enable into a parameter file at a sensor set's save, from the
// screen's flag and its saved copy (which it brings up to date): the fault-code module's.
using ScritturaDiagnosi = std::function<void(FileRecord &immagine, int &diagnosi, int &diagnosiSalvata)>;

// Online, whether a fault code's enable bit is read: the caller gives the connected ECU's rule
// (the code foreseen, the ECU's software version at least the code's minimum and diagnostics
// reported by the ECU, as the fault-code table and the ECU's identity tell). A test puts its
// own rule in its place (ecu/Prove.h). Offline the bits are always read.
using CodiceLeggibile = std::function<bool(const QString &codice)>;

// The values a field of the set may hold. A word carries back what the ECU reads from it:
// one byte 0..255, two bytes -32768..32767, or 0..65535 for the unsigned two-byte fields
// (the millisecond fields as ticks, Phi). A record with limits (Minimo below Massimo) is held
// within them too.
struct Intervallo
{
    double minimo = 0.0;
    double massimo = 0.0;
    bool Contiene(double valore) const { return valore >= minimo && valore <= massimo; }
};
Intervallo IntervalloParola(int numByte, bool senzaSegno);
Intervallo IntervalloRecord(const ecu::ParametroCentralina &record, bool senzaSegno = false);

// True in the models whose sets carry Phi (TKR, TKR+HVP, V93M).
bool ModelloConPhi();

// Fills the whole set, PhiPresente and the fault-code flags from the two files, online the
// enables by the ECU's rule regolaEcu (none read without one); true when both were read to
// the end. A missing or unreadable file changes nothing, nor one where a record the set is
// read from holds no word ("00X000", blanks, a sign that no writer writes): false, the file and
// the line recorded as the last file error (shell::UltimaCausaFile).
bool PrendoDatiFileImpianto(const QString &fileParametri, const QString &fileMappe, const CodiceLeggibile &regolaEcu);

// The 11-character software identifier of records 3..8, "" when the file is missing or one of
// them holds no word.
QString LeggoSoftwareImmagine(const QString &fileParametri);
// "QN232" (record 161 bit 4) or "QN231", then the last 3 characters of the identifier;
// "" when the file is missing or record 161 holds no word, the cause recorded.
QString LeggoCodiceHardware(const QString &fileParametri, const QString &softwareImmagine);

// Writes the set into the two files (with what aggiunte says: the fault-code words 481..483
// to 0, the deformation axes 993..1026), recomputes the map checksum and makes every saved
// copy equal to its value. Both files are written into copies that take their place only when
// complete. False, with nothing written and no copy changed, when a file is missing or a write
// fails; the caller tells the installer. Without aggiunte: as after writes all taken (online
// in the guided installation the axes too).
bool SalvoParametriImpianto(const QString &fileParametri, const QString &fileMappe);
bool SalvoParametriImpianto(const QString &fileParametri, const QString &fileMappe,
                            const ecu::SalvataggioImpianto &aggiunte);

// True when any value of the set differs from its saved copy (Phi only when present).
bool ControlloCambiamentiImpianto();

// True when a fault-code enable word 481..483 of the parameter file is not 0: a save then
// clears enables the file holds. False when the file is missing or cannot be read.
bool DiagnosiAbilitateInFile(const QString &fileParametri);

// The values of the set other than the injector fields and the breakpoints, in the order
// of the installation answer, with their parameter-file records.
struct VoceImpianto
{
    ecu::ParametroCentralina ecu::Parametri::*record;
    int numeroRecord;
};
const std::array<VoceImpianto, 17> &VociImpianto();

} // namespace ecu
