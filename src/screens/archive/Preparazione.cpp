#include "screens/archive/Preparazione.h"

#include "files/AggModel.h"
#include "files/ArchMappe.h"
#include "files/CreaDisco.h"
#include "files/SalvaORB.h"
#include "files/SalvaOff.h"
#include "files/SchemiEl.h"
#include "files/UpLoad.h"

namespace files {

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

} // namespace files
