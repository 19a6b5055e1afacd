#pragma once
// Global state of the shell: the edition the program was built for (flags and the constants
// that follow from the model) and the session-wide state every screen reads and sets.
// Each lives in one struct reached through one accessor; the start-up resets both.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace shell {

// A set of the ECU's that a screen now gone left with the working files perhaps not holding
// what the ECU holds: a write given up without an answer and not read back (ignoto: what the
// ECU holds of it is not known), or a change the ECU took that the working files could not
// keep.
struct InsiemeIncerto
{
    QByteArray chiave;   // the first bytes of the set's writes
    QString nome;        // in the installer's words
    bool ignoto = false;
};

// Product model chosen by the edition text. "Model 93" is none of the other three.
enum class Modello { M93, V93M, TKR, TKRHVP };

// The edition flags and the edition table.
struct Edizione
{
    bool EdizioneKPW = false;
    bool EdizioneQX = false;
    bool EdizioneTKR = false;
    bool EdizioneV93M = false;
    bool EdizioneDIAGV1 = false;
    bool EdizioneTKRHVP = false;

    double TickCentralina = 6.510417;   // microseconds per ECU timer tick
    QString EstImmagine;                // software image extension (".F93")
    QString EstParametri;               // parameter file extension (".M93")
    QString EstMappe;                   // map file extension (".A93")
    QString CartellaMappe;              // delivered maps root, under the program folder
    QString CartellaMappeBase;          // predefined maps folder, under the program folder
    std::uint32_t ColoreSfondo = 0;     // background colour, 0x00BBGGRR
    int EsponenteLight = 8;
    double CostanteLight = 0.0;         // light-mapping fuel constant
    QString DatabaseSensori;            // sensor catalogue, under "SENSORI\"
    QString DatabaseDiagnostica;        // diagnostics database, under "SENSORI\"
    QString FileProdotti;               // products file, in the program folder
    QString FileProdottiLiquid;         // products file of "SOFTWARE\LIQUID\"; empty when none

    Modello modello() const;
    bool modello93() const { return modello() == Modello::M93; }
    // LIQUID map and software folders exist in the KPW edition of the 93 and V93M models.
    bool conLiquid() const;
    // Key of the main window caption in [MDISEQF], online or offline.
    QString chiaveCaption(bool offline) const;
};

// Screen ids held in VideataAttiva.
namespace CodiceVideata {
constexpr int MenuPrincipale = 0;
constexpr int Grafici = 1;
constexpr int TranRil = 2;
constexpr int Serbatoio = 3;
constexpr int Deformazione = 5;
constexpr int Memorf = 6;
constexpr int TestAttuatori = 7;
constexpr int CancECU = 8;
constexpr int Arricchim = 9;
constexpr int T_Impianto = 10;
constexpr int T_MAP = 11;
constexpr int T_PressBenz = 12;
constexpr int T_Giri = 13;
constexpr int T_Lambda = 14;
constexpr int T_TPS = 15;
constexpr int ImpReg = 16;
constexpr int Commutazione = 17;
constexpr int MappaLight = 18;
constexpr int ModiLight = 19;
constexpr int TaraturaA = 20;
constexpr int SalvaORB = 21;
constexpr int VisInf = 22;
constexpr int InizioTunnel = 24;
constexpr int FineTunnel = 25;
constexpr int UpLoad = 30;
constexpr int Diagnostica = 31;
constexpr int ProgUPG = 32;
} // namespace CodiceVideata

// Function group in front (GruppoAttivo, GruppoPrecedente).
namespace Gruppo {
constexpr int Nessuno = -1;
constexpr int Programmazione = 0;
constexpr int MessaPunto = 1;
constexpr int Diagnostica = 2;
constexpr int Utilita = 3;
} // namespace Gruppo

// Session-wide state of the shell, shared by every screen.
struct StatoShell
{
    QString PercorsoApp;                 // program folder, no trailing separator
    QString Lingua;                      // base name of the language files
    QChar SeparatoreDecimale = u'.';     // the locale's decimal separator

    bool ModoOffline = false;
    int VideataAttiva = CodiceVideata::MenuPrincipale;
    int OpzioneScelta = 0;
    int GruppoAttivo = Gruppo::Nessuno;
    int GruppoPrecedente = Gruppo::Nessuno;
    int ModoLettura = 0;                 // 1 parameter area, 2 map area

    std::array<bool, 14> VideataModificata{};   // per tuning option 0..13
    bool ModificheVideata = false;
    bool ParametriModificati = false;
    bool MappeModificate = false;
    bool DiagnosiModificata = false;
    bool DatiLetti = false;
    bool MappeLette = false;
    // The sets the working files may not hold as the ECU does, until they are saved again
    // with known values, the working files are read again from the ECU, or a save's
    // write-back puts the working files' values into it.
    std::vector<InsiemeIncerto> InsiemiIncerti;

    bool ProceduraGuidataAttiva = false;
    int PassoGuidato = 0;
    int NumeroPassi = 0;
    // NumeroPassi is the most steps the run may take: the installation step has not fixed
    // the fitted sensors yet. The captions say so.
    bool PassiMassimi = false;
    bool DirezioneAvanti = false;

    // The grid cell being edited in place by the grid editors, -1 while none is open.
    int RigaGriglia = -1;
    int ColonnaGriglia = -1;

    bool UscitaRichiesta = false;
    int RispostaMessaggio = 0;           // 99 while the own message box is open

    void reset() { *this = StatoShell(); }
};

StatoShell &stato();
Edizione &edizione();

// The edition text the executable was built with (CMake cache string EDIZIONE).
QString TestoEdizioneCompilato();

// Parses an edition text ("V93M KPW", "TKRHVP;QX", "93 DIAGV1"...) into flags and table.
// Words are separated by blanks, ";" or ","; case does not matter; unknown words are ignored.
// At most one of TKR, TKRHVP, V93M: when several are given the first in the order TKRHVP,
// TKR, V93M wins.
Edizione LeggoEdizione(const QString &testo);

// Sets edizione() from the edition text.
void ImpostoEdizione(const QString &testo);

} // namespace shell
