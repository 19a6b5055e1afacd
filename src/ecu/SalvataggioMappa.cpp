#include "ecu/SalvataggioMappa.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>

namespace ecu {

QString TestoMappaNonIntera(const QString &percorso, const ecu::images::EsitoControllo &esito)
{
    return shell::TestoCausaFile(shell::CausaFile::MappaNonIntera(percorso, ecu::images::TestoMotivo(esito)));
}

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
    if (!mappa.perNumero) {
        QFile file(percorso);
        const QByteArray testo = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qsizetype righe = testo.count('\n') + (testo.isEmpty() || testo.endsWith('\n') ? 0 : 1);
        const shell::CausaFile causa = shell::CausaFile::FileLunghezza(percorso, int(righe), FileMappe::NumeroRighe);
        throw ErroreFile("map file with lines besides its records: " + percorso.toStdString(), shell::TestoCausaFile(causa), causa);
    }
    return percorso;
}

SalvataggioMappa::SalvataggioMappa(const QString &percorso) : copia_(Controllato(percorso)) {}

bool SalvataggioMappa::sostituisco()
{
    AggiornoChecksumMappa(copia_.percorso());
    return copia_.sostituisco();
}

} // namespace ecu
