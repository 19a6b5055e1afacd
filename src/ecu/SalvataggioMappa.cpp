#include "ecu/SalvataggioMappa.h"

#include "ecu/images/MappaImmagine.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>

namespace ecu {

QString MotivoMappaNonIntera(const programming::EsitoControllo &esito)
{
    QString motivo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_INVIO.%1").arg(int(esito.motivo)));
    if (motivo.contains(QLatin1String("%1")))
        motivo = motivo.arg(esito.motivo == programming::MotivoScarto::NumeroRecordMappa ? esito.conteggio : esito.riga);
    return motivo;
}

QString TestoMappaNonIntera(const QString &percorso, const programming::EsitoControllo &esito)
{
    return shell::TestoSegnalazioni("MAPPA_NON_INTERA")
        .arg(shell::PercorsoMostrato(shell::PercorsoNativo(percorso)), MotivoMappaNonIntera(esito));
}

const QString &SalvataggioMappa::Controllato(const QString &percorso)
{
    const programming::EsitoControllo esito = programming::ControlloMappaIntera(percorso);
    if (!esito.valido())
        throw ErroreFile("map file not whole: " + percorso.toStdString() + " (" + programming::DescrivoEsito(esito).toStdString()
                             + ")",
                         TestoMappaNonIntera(percorso, esito));
    // Records are written by number: a comment line would shift every one after it.
    QFile file(percorso);
    if (file.size() != qint64(FileMappe::NumeroRighe) * LunghezzaRecord) {
        const QByteArray testo = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qsizetype righe = testo.count('\n') + (testo.isEmpty() || testo.endsWith('\n') ? 0 : 1);
        throw ErroreFile("map file with lines besides its records: " + percorso.toStdString(),
                         shell::TestoSegnalazioni("FILE_CORTO")
                             .arg(shell::PercorsoMostrato(shell::PercorsoNativo(percorso)), QString::number(righe),
                                  QString::number(FileMappe::NumeroRighe)));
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
