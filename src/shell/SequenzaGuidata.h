#pragma once
// The guided installation: a fixed run of screens, compacted to the sensors the installation
// has fitted. PassoGuidato is the position of the step to open next in that run.
#include <QString>

#include <functional>
#include <vector>

namespace shell {

// The two installation words the run depends on: AbilSensori (record 163) and ConfigSensori
// (record 164) of the working parameter file.
struct ParoleInstallazione
{
    int AbilSensori = 0;
    int ConfigSensori = 0;
};

// Which optional steps are fitted.
bool PassoMAP(const ParoleInstallazione &parole);      // ConfigSensori bits 1 and 5
bool PassoTPS(const ParoleInstallazione &parole);      // AbilSensori bit 0
bool PassoLambda(const ParoleInstallazione &parole);   // AbilSensori bit 4 or 5

// The screens of the run in order: InizioTunnel, T_Impianto, T_Giri, [T_MAP], [T_TPS],
// [T_Lambda], SalvaORB, MappaLight, SalvaORB, FineTunnel.
std::vector<QString> ElencoPassiGuidati(const ParoleInstallazione &parole);
// The number of steps the captions show (the length of the run).
int ContoPassi(const ParoleInstallazione &parole);
// The length of the run with every optional step fitted: what the captions count until the
// installation step has chosen the sensors.
int ContoPassiMassimo();

// Where the words come from (the layer that reads the working files sets it); without one
// the run holds only the mandatory steps.
void ImpostoLettoreParole(std::function<ParoleInstallazione()> lettore);
ParoleInstallazione LeggoParoleInstallazione();

// Starts the guided installation: ProceduraGuidataAttiva and DirezioneAvanti set,
// PassoGuidato := 0, the first step opened.
void AvvioProceduraGuidata();

// Opens the screen of the run at that position and unloads the main menu; the main window's
// caption becomes the step's own ("step n of m"). A position outside the run ends the guided
// installation and brings the menu back; a step whose screen is not registered cannot be run
// either and ends it the same way.
void AproPassoGuidato(int posizione);

// Asks [SEGNALAZIONI] "SEGNALAZIONE_54" ("Quit the guided installation?", Yes / No, title
// "TITOLO_1") with No as the default button: a stray Enter keeps the installation, since going
// back in starts it again from a new start calibration. True on Yes.
bool ConfermoAbbandonoGuidata();

} // namespace shell
