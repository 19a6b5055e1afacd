#include "ecu/images/ControlloDownload.h"

#include <QFileInfo>

#include <map>

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/RecordS19.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Testi.h"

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

namespace {

// The lines of a download file, each checked as it would be sent; byte: the data bytes of
// them all.
EsitoControllo ControlloRighe(const QString &percorso, TipoFileDownload tipo, QStringList *lette = nullptr,
                              qint64 *byte = nullptr)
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
    qint64 totale = 0;
    bool dati = false;
    for (int i = primaDati; i < righe->size(); ++i) {
        // The download skips the blank lines of an S-record file: they send nothing.
        if (forma == FormaRiga::S19 && RigaVuota(righe->at(i)))
            continue;
        const RigaPreparata r = PreparoRigaDownload(righe->at(i), forma, schema ? &*schema : nullptr);
        if (!r.valida())
            return {i + 1, r.motivo};
        totale += r.byte.size();
        dati = true;
    }
    if (!dati)
        return {0, MotivoScarto::SenzaDati};
    if (lette)
        *lette = *righe;
    if (byte)
        *byte = totale;
    return {};
}

bool TipoFine(const RigaS19 &r)
{
    return r.tipo == QLatin1String("S7") || r.tipo == QLatin1String("S8") || r.tipo == QLatin1String("S9");
}

} // namespace

EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo)
{
    return ControlloRighe(percorso, tipo);
}

namespace {

// The records of a level-12 loader whose lines are all sound: the data of each S1, S2 or S3
// record (S1 in the 64 KiB page the area opens in) lie within inizio..fine and on no byte of
// a record before it, for flash takes a byte once after its erase; at least one record holds
// data.
EsitoControllo ControlloAreaCaricatore12(const QStringList &righe, std::uint32_t inizio, std::uint32_t fine)
{
    const std::optional<SchemaCaricatore> schema = LeggoSchemaCaricatore();
    if (!schema)
        return {0, MotivoScarto::NonDecodificabile};
    std::map<std::uint32_t, std::uint32_t> scritti;   // first byte -> last byte of each record
    for (int i = 1; i < righe.size(); ++i) {
        QString riga = righe[i];
        const std::optional<RigaS19> r = LeggoRigaS19(DecodificoRigaSoftware(riga, *schema));
        if (!r || r->byteDati() <= 0
            || (r->tipo != QLatin1String("S1") && r->tipo != QLatin1String("S2") && r->tipo != QLatin1String("S3")))
            continue;
        const std::uint32_t primo = r->tipo == QLatin1String("S1") ? (inizio & 0xFF0000) | r->indirizzo : r->indirizzo;
        const qint64 ultimo = qint64(primo) + r->byteDati() - 1;
        if (primo < inizio || ultimo > qint64(fine))
            return {i + 1, MotivoScarto::FuoriArea};
        // The records kept do not overlap: the one starting last at or before this record's
        // end reaches furthest.
        const auto dopo = scritti.upper_bound(std::uint32_t(ultimo));
        if (dopo != scritti.begin() && std::prev(dopo)->second >= primo)
            return {i + 1, MotivoScarto::Sovrapposizione};
        scritti.emplace(primo, std::uint32_t(ultimo));
    }
    if (scritti.empty())
        return {0, MotivoScarto::SenzaDati};
    return {};
}

} // namespace

EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo, std::uint32_t inizio,
                                     std::uint32_t fine)
{
    qint64 byte = 0;
    QStringList righe;
    EsitoControllo esito = ControlloRighe(percorso, tipo, &righe, &byte);
    if (!esito.valido())
        return esito;
    if (tipo == TipoFileDownload::Caricatore12)
        return ControlloAreaCaricatore12(righe, inizio, fine);
    if (tipo != TipoFileDownload::Software)
        return esito;
    if (byte == 0)
        return {0, MotivoScarto::SenzaDati};
    // The last byte goes to inizio + byte - 1: at fine - 1 or fine fills the area.
    const qint64 ultimo = qint64(inizio) + byte - 1;
    if (ultimo > qint64(fine))
        return {0, MotivoScarto::SoftwareLungo};
    esito.corto = ultimo < qint64(fine) - 1;
    esito.ultimoByte = std::uint32_t(ultimo);
    esito.fineArea = fine;
    return esito;
}

EsitoControllo ControlloImmagine(const QString &percorso, std::uint32_t inizio, std::uint32_t fine)
{
    QStringList righe;
    const EsitoControllo sane = ControlloRighe(percorso, TipoFileDownload::Parametri, &righe);
    if (!sane.valido())
        return sane;
    std::uint32_t prossimo = inizio;
    bool chiuso = false;
    for (int i = 0; i < righe.size(); ++i) {
        if (RigaVuota(righe[i]))
            continue;
        const int riga = i + 1;
        // Every other line is a sound record here.
        const RigaS19 r = *LeggoRigaS19(righe[i]);
        if (chiuso)
            return {riga, MotivoScarto::DopoFine};
        if (TipoFine(r)) {
            chiuso = true;
            continue;
        }
        if (r.tipo == QLatin1String("S3"))
            return {riga, MotivoScarto::RecordS3};
        if (r.tipo != QLatin1String("S1") && r.tipo != QLatin1String("S2"))
            continue;
        const std::uint32_t indirizzo = IndirizzoDati(r);
        if (indirizzo < inizio)
            return {riga, MotivoScarto::FuoriArea};
        switch (PosizioneRecordS2(indirizzo, r.byteDati(), prossimo)) {
        case PosizioneS2::Segue: break;
        case PosizioneS2::MezzaParola: return {riga, MotivoScarto::MezzaParola};
        case PosizioneS2::Lacuna: return {riga, MotivoScarto::Lacuna};
        case PosizioneS2::Sovrapposizione: return {riga, MotivoScarto::Sovrapposizione};
        }
        prossimo += std::uint32_t(r.byteDati());
        if (r.byteDati() > 0 && prossimo - 1 > fine)
            return {riga, MotivoScarto::FuoriArea};
    }
    if (prossimo == inizio)
        return {0, MotivoScarto::SenzaDati};
    if (!chiuso)
        return {0, MotivoScarto::SenzaFine};
    // The records lost at the end of the data show only here, by where the data end.
    if (prossimo - 1 < ecu::FileParametri::UltimoIndirizzo) {
        EsitoControllo corta{0, MotivoScarto::ImmagineCorta};
        corta.ultimoByte = prossimo - 1;
        corta.fineArea = ecu::FileParametri::UltimoIndirizzo;
        return corta;
    }
    return {};
}

namespace {

QString TestoSegnalazione(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), chiave);
}

QString FileMostrato(const QString &percorso)
{
    return shell::PercorsoMostrato(platform::nativePath(percorso));
}

} // namespace

QString IndirizzoMostrato(std::uint32_t indirizzo)
{
    return QStringLiteral("0x") + CifreEsadecimali(indirizzo, 5);
}

bool RigaVuota(QStringView riga)
{
    return riga.trimmed().isEmpty();
}

QString TestoMotivo(const EsitoControllo &esito)
{
    const QString motivo = TestoSegnalazione(QStringLiteral("MOTIVO_INVIO.%1").arg(int(esito.motivo)));
    switch (esito.motivo) {
    case MotivoScarto::NumeroRecordMappa:
        return motivo.arg(esito.conteggio);
    case MotivoScarto::ImmagineCorta:
        return motivo.arg(IndirizzoMostrato(esito.ultimoByte), IndirizzoMostrato(esito.fineArea));
    default:
        return motivo.contains(QLatin1String("%1")) ? motivo.arg(esito.riga) : motivo;
    }
}

QString TestoScarto(const QString &percorso, const EsitoControllo &esito)
{
    return TestoSegnalazione(QStringLiteral("FILE_NON_INVIATO")).arg(FileMostrato(percorso), TestoMotivo(esito));
}

QString DomandaSoftwareCorto(const QString &percorso, const EsitoControllo &esito)
{
    return TestoSegnalazione(QStringLiteral("SOFTWARE_CORTO"))
        .arg(FileMostrato(percorso), IndirizzoMostrato(esito.ultimoByte), IndirizzoMostrato(esito.fineArea));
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
    case MotivoScarto::MezzaParola: return "half a word";
    case MotivoScarto::Lacuna: return "records missing before it";
    case MotivoScarto::Sovrapposizione: return "repeats the addresses before it";
    case MotivoScarto::FuoriArea: return "outside the area of the run";
    case MotivoScarto::SenzaFine: return "no end record";
    case MotivoScarto::DopoFine: return "after the end record";
    case MotivoScarto::ImmagineCorta: return "its data end before the parameter area does";
    case MotivoScarto::SoftwareLungo: return "goes past its area";
    case MotivoScarto::RecordMappa: return "not a map record";
    case MotivoScarto::NumeroRecordMappa: return "not 848 records";
    case MotivoScarto::ChecksumMappa: return "map checksum differs";
    case MotivoScarto::RecordS3: return "an S3 record";
    }
    return "";
}

QString DescrivoEsito(const EsitoControllo &esito)
{
    QString motivo = QString::fromLatin1(DescrivoMotivo(esito.motivo));
    if (esito.motivo == MotivoScarto::ImmagineCorta)
        motivo += QStringLiteral(" (at %1)").arg(IndirizzoMostrato(esito.ultimoByte));
    return esito.riga > 0 ? QStringLiteral("line %1: %2").arg(esito.riga).arg(motivo) : motivo;
}

} // namespace programming
