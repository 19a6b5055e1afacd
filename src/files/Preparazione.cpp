#include "files/Preparazione.h"

#include "files/AggModel.h"
#include "files/ArchMappe.h"
#include "files/CreaDisco.h"
#include "files/SalvaORB.h"
#include "files/SalvaOff.h"
#include "files/SchemiEl.h"
#include "files/UpLoad.h"
#include "files/StatoFile.h"
#include "shell/Avvio.h"

namespace files {

void PreparoFile()
{
    shell::RegistroInizializzazione([] { stato().reset(); });
    RegistroAggModel();
    RegistroArchMappe();
    RegistroCreaDisco();
    RegistroSchemiEl();
    RegistroSalvaORB();
    RegistroUpLoad();
    RegistroSalvaOff();
}

} // namespace files
