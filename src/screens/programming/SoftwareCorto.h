#pragma once
// The question every run asks before it sends a software whose bytes end before the area it
// is programmed into (EsitoControllo::corto): the file may have been cut short, or the
// software may need no more; only the installer can tell. It names the file, where its data
// end and where the area ends, and its default is No; No leaves the ECU as it is.
#include "ecu/images/ControlloDownload.h"

#include <QString>

namespace screens {

// True when the installer answers Yes.
bool ConfermoSoftwareCorto(const QString &percorso, const ecu::images::EsitoControllo &misura);

// What the screen shows after No: the file was not sent, nothing was erased or written.
QString TestoSoftwareNonInviato(const QString &percorso);

} // namespace screens
