#include "ecu/images/ControlloDownload.h"

#include <QFileInfo>

#include "ecu/images/RecordS19.h"
#include "platform/Paths.h"

namespace programming {

namespace {

RigaPreparata Scarto(MotivoScarto motivo)
{
    return {QByteArray(), motivo};
}

RigaPreparata Misurata(QByteArray byte)
{
    if (byte.size() > MassimoByteRiga)
        return Scarto(MotivoScarto::TroppoLunga);
    return {std::move(byte), MotivoScarto::Nessuno};
}

RigaPreparata RecordDaInviare(const QString &riga)
{
    if (!ControlloRigaS19(riga))
        return Scarto(MotivoScarto::RecordErrato);
    return Misurata(ConvertoRigaS19InByte(riga));
}

} // namespace

RigaPreparata PreparoRigaDownload(QString riga, FormaRiga forma, const SchemaCaricatore *schema)
{
    switch (forma) {
    case FormaRiga::S19:
        return RecordDaInviare(riga);
    case FormaRiga::Esadecimale:
        if (!SoloCifreEsadecimali(riga))
            return Scarto(MotivoScarto::NonEsadecimale);
        return Misurata(ConvertoEsadecimaleInByte(riga));
    case FormaRiga::Caricatore12: {
        if (!schema)
            return Scarto(MotivoScarto::NonDecodificabile);
        const QString record = DecodificoRigaSoftware(riga, *schema);
        if (record.isEmpty())
            return Scarto(MotivoScarto::NonDecodificabile);
        return RecordDaInviare(record);
    }
    }
    return Scarto(MotivoScarto::RecordErrato);
}

EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo)
{
    const std::optional<QStringList> righe = LeggoRighe(percorso);
    if (!righe || !QFileInfo(platform::nativePath(percorso)).isFile())
        return {0, MotivoScarto::FileIllegibile};
    const bool intestazione = tipo != TipoFileDownload::Parametri;
    if (intestazione && !righe->isEmpty()) {
        const QString prima = righe->front().trimmed();
        if (prima.isEmpty() || prima.startsWith(u'S'))
            return {1, MotivoScarto::SenzaIntestazione};
    }
    const int primaDati = intestazione ? 1 : 0;
    if (righe->size() <= primaDati)
        return {0, MotivoScarto::SenzaDati};

    const FormaRiga forma = tipo == TipoFileDownload::Parametri ? FormaRiga::S19
                            : tipo == TipoFileDownload::Software ? FormaRiga::Esadecimale
                                                                 : FormaRiga::Caricatore12;
    std::optional<SchemaCaricatore> schema;
    if (forma == FormaRiga::Caricatore12)
        schema = LeggoSchemaCaricatore();
    for (int i = primaDati; i < righe->size(); ++i) {
        const RigaPreparata r = PreparoRigaDownload(righe->at(i), forma, schema ? &*schema : nullptr);
        if (!r.valida())
            return {i + 1, r.motivo};
    }
    return {};
}

const char *DescrivoMotivo(MotivoScarto motivo)
{
    switch (motivo) {
    case MotivoScarto::Nessuno: return "sound";
    case MotivoScarto::FileIllegibile: return "missing or unreadable";
    case MotivoScarto::SenzaDati: return "no data line";
    case MotivoScarto::SenzaIntestazione: return "no name line before the data";
    case MotivoScarto::NonEsadecimale: return "not hexadecimal";
    case MotivoScarto::TroppoLunga: return "more than 126 bytes";
    case MotivoScarto::RecordErrato: return "not a sound S-record";
    case MotivoScarto::NonDecodificabile: return "cannot be unscrambled (no complete [CARICATORE12] scheme, or not hexadecimal)";
    }
    return "";
}

QString DescrivoEsito(const EsitoControllo &esito)
{
    const QString motivo = QString::fromLatin1(DescrivoMotivo(esito.motivo));
    return esito.riga > 0 ? QStringLiteral("line %1: %2").arg(esito.riga).arg(motivo) : motivo;
}

} // namespace programming
