#include "ecu/SalvataggioMappa.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>

namespace ecu {

QString TestoMappaNonIntera(const QString &percorso, const programming::EsitoControllo &esito)
{
    return shell::TestoSegnalazioni("MAPPA_NON_INTERA",
                                    {shell::PercorsoMostrato(shell::PercorsoNativo(percorso)), programming::TestoMotivo(esito)});
}

const QString &SalvataggioMappa::Controllato(const QString &percorso)
{
    const programming::MappaLetta mappa = programming::LeggoMappa(percorso);
    const programming::EsitoControllo esito = programming::ControlloMappaIntera(mappa);
    if (!esito.valido())
        throw ErroreFile("map file not whole: " + percorso.toStdString() + " (" + programming::DescrivoEsito(esito).toStdString()
                             + ")",
                         TestoMappaNonIntera(percorso, esito));
    // Records are written by number: a comment line, or a line without its CR, would shift
    // every one after it.
    if (!mappa.perNumero) {
        QFile file(percorso);
        const QByteArray testo = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qsizetype righe = testo.count('\n') + (testo.isEmpty() || testo.endsWith('\n') ? 0 : 1);
        throw ErroreFile("map file with lines besides its records: " + percorso.toStdString(),
                         shell::TestoSegnalazioni(righe > FileMappe::NumeroRighe ? "FILE_LUNGO" : "FILE_CORTO",
                                                  {shell::PercorsoMostrato(shell::PercorsoNativo(percorso)), QString::number(righe),
                                                   QString::number(FileMappe::NumeroRighe)}));
    }
    return percorso;
}

SalvataggioMappa::SalvataggioMappa(const QString &percorso) : copia_(Controllato(percorso)) {}

bool SalvataggioMappa::sostituisco(Checksum checksum)
{
    if (checksum == Checksum::Ricalcolato)
        AggiornoChecksumMappa(copia_.percorso());
    return copia_.sostituisco();
}

} // namespace ecu
