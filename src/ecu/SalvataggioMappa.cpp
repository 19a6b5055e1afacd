/*
 * Guards a save into a map file: the file is checked first, a working copy is made only if it
 * passes, and the copy replaces the file after its checksum is refreshed.
 */
#include "ecu/SalvataggioMappa.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "shell/File.h"
#include "shell/Testi.h"

namespace ecu {

QString TestoMappaNonIntera(const QString &percorso, const ecu::images::EsitoControllo &esito)
{
    return shell::TestoCausaFile(shell::CausaFile::MappaNonIntera(percorso, ecu::images::TestoMotivo(esito)));
}

// Hands its argument back so that the check can run inside the constructor's initializer. Both
// refusals are thrown as ErroreFile, with a text and a cause for the caller.
const QString &SalvataggioMappa::Controllato(const QString &percorso)
{
    const ecu::images::MappaLetta mappa = ecu::images::LeggoMappa(percorso);
    const ecu::images::EsitoControllo esito = ecu::images::ControlloMappaIntera(mappa);
    if (!esito.valido())
        throw ErroreFile("map file not whole: " + percorso.toStdString() + " (" + ecu::images::DescrivoEsito(esito).toStdString()
                             + ")",
                         TestoMappaNonIntera(percorso, esito),
                         shell::CausaFile::MappaNonIntera(percorso, ecu::images::TestoMotivo(esito)));
    // Records are written by number: a comment line, or a line without its CR, would shift
    // every one after it.
    if (mappa.fuoriNumero) {
        const shell::CausaFile causa =
            shell::CausaFile::RigaFuoriNumero(percorso, mappa.fuoriNumero->riga, int(mappa.fuoriNumero->motivo));
        throw ErroreFile("map file with a line off its record's number: " + percorso.toStdString(), shell::TestoCausaFile(causa),
                         causa);
    }
    return percorso;
}

// If Controllato throws, copia_ is never constructed.
SalvataggioMappa::SalvataggioMappa(const QString &percorso) : copia_(Controllato(percorso)) {}

bool SalvataggioMappa::sostituisco()
{
    AggiornoChecksumMappa(copia_.percorso());
    return copia_.sostituisco();
}

} // namespace ecu
