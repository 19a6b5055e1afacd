#include "screens/shell/Preparazione.h"

#include "ecu/reading/LetturaBlocchi.h"
#include "programming/Routine.h"
#include "screens/actuators/TestAttuatori.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/adaptivity/ArricchimOff.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/archive/SalvaORB.h"
#include "screens/automapping/BracciLight.h"
#include "screens/automapping/MappaLight.h"
#include "screens/automapping/ModiLight.h"
#include "screens/automapping/ModiLightOff.h"
#include "screens/changeover/Commutazione.h"
#include "screens/changeover/CommutazioneOff.h"
#include "screens/changeover/Serbatoio.h"
#include "screens/changeover/SerbatoioOff.h"
#include "screens/installation/ImpiantoOff.h"
#include "screens/installation/T_Impianto.h"
#include "screens/lambda/Deformazione.h"
#include "screens/lambda/DeformazioneOff.h"
#include "screens/lambda/LambdaOff.h"
#include "screens/lambda/T_Lambda.h"
#include "screens/sensors/MAPOff.h"
#include "screens/sensors/PressBenzOff.h"
#include "screens/sensors/TPSOff.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_MAP.h"
#include "screens/sensors/T_PressBenz.h"
#include "screens/sensors/T_TPS.h"
#include "screens/shell/OpzioniMenu.h"
#include "screens/shell/SeqFasato.h"
#include "screens/transients/TranRil.h"
#include "screens/transients/TranRilOff.h"
#include "screens/transients/Transitori.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"

namespace screens {

void AproVoceScelta(int gruppo, int opzione)
{
    // The diagnostics group reads the image only for its fault-memory screen.
    if (gruppo == shell::Gruppo::Diagnostica)
        opzione = OpzioneMemoriaGuasti;
    const VoceMenu *voce = VoceDelMenu(gruppo, opzione);
    if (!voce)
        return;
    const QString &nome = shell::stato().ModoOffline ? voce->offline : voce->online;
    // The screen takes the menu's place, as when the option opens it directly: a menu left
    // loaded under it would keep its keys and come back disabled when the screen closes.
    if (!nome.isEmpty() && shell::AproVideata(nome))
        shell::ScaricoMenu();
}

void PreparoSchermate()
{
    RegistroT_Impianto();
    RegistroImpiantoOff();
    RegistroT_Giri();
    RegistroT_MAP();
    RegistroT_PressBenz();
    RegistroT_TPS();
    RegistroTPSOff();
    RegistroMAPOff();
    RegistroPressBenzOff();
    RegistroT_Lambda();
    RegistroDeformazione();
    RegistroLambdaOff();
    RegistroDeformazioneOff();
    RegistroBracciLight();
    RegistroMappaLight();
    RegistroModiLight();
    RegistroModiLightOff();
    RegistroBracciArricchim();
    RegistroScrittureTranRil();
    RegistroTranRil();
    RegistroTranRilOff();
    RegistroArricchim();
    RegistroArricchimOff();
    RegistroTestAttuatori();
    RegistroCommutazione();
    RegistroCommutazioneOff();
    RegistroSerbatoio();
    RegistroSerbatoioOff();
    ecu::ImpostoAperturaScelta(&AproVoceScelta);
    screens::ImpostoUsciteSalvaORB({&AproGruppo,
                                  [](int opzione) { AproVoceScelta(shell::Gruppo::MessaPunto, opzione); },
                                  &PassoOffline});
    // A reset answer of the programming runs that ends the program ends it as the main menu's
    // exit does.
    programming::ImpostoFineProgramma(&FineProgramma);
}

} // namespace screens
