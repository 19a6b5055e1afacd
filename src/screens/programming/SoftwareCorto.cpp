#include "screens/programming/SoftwareCorto.h"

#include "platform/Paths.h"
#include "platform/forms/Pointer.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"

namespace screens {

bool ConfermoSoftwareCorto(const QString &percorso, const ecu::images::EsitoControllo &misura)
{
    platform::beep();
    // The box waits for the installer, not the run: the pointer shows it.
    platform::resetPointer();
    // No first: Enter keeps the ECU as it is.
    return shell::VisualizzoMessaggio(ecu::images::DomandaSoftwareCorto(percorso, misura), shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
                                      shell::TestoSegnalazioni("TITOLO_1"), 1)
           == shell::Risposta::Si;
}

QString TestoSoftwareNonInviato(const QString &percorso)
{
    return shell::TestoSegnalazioni("SOFTWARE_NON_INVIATO", {shell::PercorsoMostrato(platform::nativePath(percorso))});
}

} // namespace screens
