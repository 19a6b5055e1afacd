/*
 * Calls the registration function of each archive screen in turn; a new screen needs both its
 * header included and its call added here.
 */
#include "screens/archive/Preparazione.h"

#include "screens/archive/AggModel.h"
#include "screens/archive/ArchMappe.h"
#include "screens/archive/CreaDisco.h"
#include "screens/archive/SalvaORB.h"
#include "screens/archive/SalvaOff.h"
#include "screens/archive/SchemiEl.h"
#include "screens/archive/UpLoad.h"

namespace screens {

void PreparoVideateArchivio()
{
    RegistroAggModel();
    RegistroArchMappe();
    RegistroCreaDisco();
    RegistroSchemiEl();
    RegistroSalvaORB();
    RegistroUpLoad();
    RegistroSalvaOff();
}

} // namespace screens
