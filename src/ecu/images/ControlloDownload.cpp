#include "ecu/images/ControlloDownload.h"

#include <QFileInfo>

#include <map>
#include <vector>

#include "ecu/FileLavoro.h"
#include "ecu/Stato.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "platform/Paths.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace ecu::images {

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

// A record line read once as it would be sent; campi takes its fields when it may be.
RigaPreparata RecordDaInviare(QStringView riga, std::optional<RigaS19> *campi)
{
    RecordLetto letto = LeggoRecordS19(riga);
    if (!letto.integro)
        return Scarto(MotivoScarto::RecordErrato);
    RigaPreparata r = Misurata(ConvertoRigaS19InByte(riga));
    if (campi && r.valida())
        *campi = std::move(letto.campi);
    return r;
}

RigaPreparata Preparata(QString riga, FormaRiga forma, const SchemaCaricatore *schema, std::optional<RigaS19> *campi)
{
    switch (forma) {
    case FormaRiga::S19:
        return RecordDaInviare(riga, campi);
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
        return RecordDaInviare(record, campi);
    }
    }
    return Scarto(MotivoScarto::RecordErrato);
}

} // namespace

RigaPreparata PreparoRigaDownload(QString riga, FormaRiga forma, const SchemaCaricatore *schema)
{
    return Preparata(std::move(riga), forma, schema, nullptr);
}

namespace {

// A download file read once, every line checked as it would be sent.
struct FileControllato
{
    EsitoControllo esito;
    std::vector<RecordDelFile> record;   // an S-record or level-12 loader file's records, in order
    qint64 byte = 0;                  // the data bytes of all its lines
    FileInvio invio;                  // the lines as they are sent
    std::optional<QString> primaRiga;
};

FileControllato Rifiutato(int riga, MotivoScarto motivo)
{
    FileControllato f;
    f.esito = {riga, motivo};
    return f;
}

// What the lines of a file count in the progress bar, as the transfer counts them: each its
// characters and 2 for its end. Conto(n) is what the first n lines count.
class ContoRighe
{
public:
    explicit ContoRighe(const QStringList &righe)
    {
        cumulato_.reserve(std::size_t(righe.size()) + 1);
        cumulato_.push_back(0);
        for (const QString &r : righe)
            cumulato_.push_back(cumulato_.back() + std::int32_t(r.size() + 2));
    }
    // The line numbered riga (from 1) is sent: it counts with the lines since the one sent before.
    std::int32_t Inviata(int riga)
    {
        const std::int32_t passo = cumulato_[std::size_t(riga)] - cumulato_[std::size_t(inviate_)];
        inviate_ = riga;
        return passo;
    }
    void Chiudo(FileInvio &invio) const
    {
        invio.lunghezza = cumulato_.back();
        invio.coda = cumulato_.back() - cumulato_[std::size_t(inviate_)];
    }

private:
    std::vector<std::int32_t> cumulato_;
    int inviate_ = 0;
};

// The records of an S-record file through the one walk: blank lines send nothing and are
// passed over, a line of other text is refused with the records that are not sound (the ECU is
// sent records only), and each record must fit one request.
FileControllato ControlloRecord(const QStringList &righe)
{
    FileControllato letto;
    ContoRighe conto(righe);
    int lunga = 0;
    const int errata = ScorroRecord(
        righe,
        [&](const RecordDelFile &r) {
            RigaPreparata p = Misurata(ConvertoRigaS19InByte(r.testo));
            if (!p.valida()) {
                lunga = r.riga;
                return false;
            }
            letto.byte += p.byte.size();
            letto.invio.righe.push_back({std::move(p.byte), conto.Inviata(r.riga)});
            letto.record.push_back(r);
            return true;
        },
        RigheAltre::Rifiutate);
    if (errata > 0)
        return Rifiutato(errata, MotivoScarto::RecordErrato);
    if (lunga > 0)
        return Rifiutato(lunga, MotivoScarto::TroppoLunga);
    if (letto.record.empty())
        return Rifiutato(0, MotivoScarto::SenzaDati);
    conto.Chiudo(letto.invio);
    return letto;
}

FileControllato ControlloRigheLette(const QStringList &righe, TipoFileDownload tipo)
{
    if (tipo == TipoFileDownload::Parametri)
        return ControlloRecord(righe);
    if (!righe.isEmpty() && !RigaNome(righe.front()))
        return Rifiutato(1, MotivoScarto::SenzaIntestazione);
    if (righe.size() <= 1)
        return Rifiutato(0, MotivoScarto::SenzaDati);

    const FormaRiga forma = tipo == TipoFileDownload::Software ? FormaRiga::Esadecimale : FormaRiga::Caricatore12;
    std::optional<SchemaCaricatore> schema;
    if (forma == FormaRiga::Caricatore12)
        schema = LeggoSchemaCaricatore();
    FileControllato letto;
    ContoRighe conto(righe);
    // The name line is not sent: the data lines follow it.
    for (int i = 1; i < righe.size(); ++i) {
        std::optional<RigaS19> campi;
        RigaPreparata r = Preparata(righe.at(i), forma, schema ? &*schema : nullptr, &campi);
        if (!r.valida())
            return Rifiutato(i + 1, r.motivo);
        letto.byte += r.byte.size();
        letto.invio.righe.push_back({std::move(r.byte), conto.Inviata(i + 1)});
        if (campi)
            letto.record.push_back({i + 1, righe.at(i), std::move(*campi)});
    }
    conto.Chiudo(letto.invio);
    return letto;
}

FileControllato ControlloRighe(const QStringList &righe, TipoFileDownload tipo)
{
    FileControllato letto = ControlloRigheLette(righe, tipo);
    if (!righe.isEmpty())
        letto.primaRiga = righe.front();
    if (!letto.esito.valido())
        letto.invio = {};
    return letto;
}

FileControllato ControlloRighe(const QString &percorso, TipoFileDownload tipo)
{
    const std::optional<QStringList> righe = LeggoRighe(percorso);
    if (!righe || !QFileInfo(platform::nativePath(percorso)).isFile())
        return Rifiutato(0, MotivoScarto::FileIllegibile);
    return ControlloRighe(*righe, tipo);
}

DownloadControllato Consegnato(FileControllato letto)
{
    if (!letto.esito.valido())
        letto.invio = {};
    return {letto.esito, std::move(letto.invio), std::move(letto.primaRiga)};
}

} // namespace

EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo)
{
    return ControlloRighe(percorso, tipo).esito;
}

DownloadControllato LeggoFileDownload(const QString &percorso, TipoFileDownload tipo)
{
    return Consegnato(ControlloRighe(percorso, tipo));
}

DownloadControllato ControlloRigheDownload(const QStringList &righe, TipoFileDownload tipo)
{
    return Consegnato(ControlloRighe(righe, tipo));
}

namespace {

// The records of a level-12 loader whose lines are all sound: the data of each S1, S2 or S3
// record (S1 in the 64 KiB page the area opens in) lie within inizio..fine and on no byte of
// a record before it, for flash takes a byte once after its erase; at least one record holds
// data.
EsitoControllo ControlloAreaCaricatore12(const std::vector<RecordDelFile> &record, std::uint32_t inizio,
                                         std::uint32_t fine)
{
    std::map<std::uint32_t, std::uint32_t> scritti;   // first byte -> last byte of each record
    for (const RecordDelFile &letto : record) {
        const int riga = letto.riga;
        const RigaS19 &r = letto.campi;
        if (r.byteDati() <= 0 || !RecordDati(r.tipo))
            continue;
        const std::uint32_t primo = r.tipo == TipoRecord::S1 ? (inizio & 0xFF0000) | r.indirizzo : r.indirizzo;
        const qint64 ultimo = qint64(primo) + r.byteDati() - 1;
        if (primo < inizio || ultimo > qint64(fine))
            return {riga, MotivoScarto::FuoriArea};
        // The records kept do not overlap: the one starting last at or before this record's
        // end reaches furthest.
        const auto dopo = scritti.upper_bound(std::uint32_t(ultimo));
        if (dopo != scritti.begin() && std::prev(dopo)->second >= primo)
            return {riga, MotivoScarto::Sovrapposizione};
        scritti.emplace(primo, std::uint32_t(ultimo));
    }
    if (scritti.empty())
        return {0, MotivoScarto::SenzaDati};
    return {};
}

// The check of a file's lines within the area it is sent into.
EsitoControllo ControlloArea(const FileControllato &letto, TipoFileDownload tipo, std::uint32_t inizio, std::uint32_t fine)
{
    if (!letto.esito.valido())
        return letto.esito;
    if (tipo == TipoFileDownload::Caricatore12)
        return ControlloAreaCaricatore12(letto.record, inizio, fine);
    if (tipo != TipoFileDownload::Software)
        return letto.esito;
    if (letto.byte == 0)
        return {0, MotivoScarto::SenzaDati};
    // The last byte goes to inizio + byte - 1: at fine - 1 or fine fills the area.
    const qint64 ultimo = qint64(inizio) + letto.byte - 1;
    if (ultimo > qint64(fine))
        return {0, MotivoScarto::SoftwareLungo};
    EsitoControllo esito = letto.esito;
    esito.corto = ultimo < qint64(fine) - 1;
    esito.ultimoByte = std::uint32_t(ultimo);
    esito.fineArea = fine;
    return esito;
}

} // namespace

EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo, std::uint32_t inizio,
                                     std::uint32_t fine)
{
    return LeggoFileDownload(percorso, tipo, inizio, fine).esito;
}

DownloadControllato LeggoFileDownload(const QString &percorso, TipoFileDownload tipo, std::uint32_t inizio,
                                      std::uint32_t fine)
{
    FileControllato letto = ControlloRighe(percorso, tipo);
    letto.esito = ControlloArea(letto, tipo, inizio, fine);
    return Consegnato(std::move(letto));
}

namespace {

// The order and the area of an image's records, all of them sound.
EsitoControllo ControlloRecordImmagine(const std::vector<RecordDelFile> &record, std::uint32_t inizio, std::uint32_t fine)
{
    std::uint32_t prossimo = inizio;
    bool chiuso = false;
    for (const RecordDelFile &letto : record) {
        const int riga = letto.riga;
        const RigaS19 &r = letto.campi;
        if (chiuso)
            return {riga, MotivoScarto::DopoFine};
        if (RecordFine(r.tipo)) {
            chiuso = true;
            continue;
        }
        if (r.tipo == TipoRecord::S3)
            return {riga, MotivoScarto::RecordS3};
        if (!RecordDati(r.tipo))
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
        if (r.byteDati() > 0 && prossimo - 1 > fine) {
            // Data in order going on past the end: the image is too long for the area.
            EsitoControllo lunga{riga, MotivoScarto::ImmagineLunga};
            lunga.ultimoByte = prossimo - 1;
            lunga.fineArea = fine;
            return lunga;
        }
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

} // namespace

ImmagineControllata LeggoImmagineControllata(const QString &percorso, std::uint32_t inizio, std::uint32_t fine)
{
    // Every line is sound before the order of the records is looked at.
    FileControllato letto = ControlloRighe(percorso, TipoFileDownload::Parametri);
    ImmagineControllata immagine{letto.esito, {}, {}};
    if (immagine.esito.valido())
        immagine.esito = ControlloRecordImmagine(letto.record, inizio, fine);
    if (immagine.esito.valido()) {
        immagine.record = std::move(letto.record);
        immagine.invio = std::move(letto.invio);
    }
    return immagine;
}

EsitoControllo ControlloImmagine(const QString &percorso, std::uint32_t inizio, std::uint32_t fine)
{
    return LeggoImmagineControllata(percorso, inizio, fine).esito;
}

std::optional<EstensioneImmagine> ControlloEstensioneImmagine(int parole)
{
    if (parole < ParoleMinimeImmagine)
        return EstensioneImmagine::Corta;
    if (parole > ParoleMassimeImmagine)
        return EstensioneImmagine::Lunga;
    return std::nullopt;
}

EsitoControllo ControlloImmagineParametri(const QString &percorso)
{
    return ControlloImmagine(percorso, InizioImmagineParametri, FineImmagineParametri);
}

EsitoControllo ControlloMappaIntera(const MappaLetta &mappa)
{
    if (!mappa.letta())
        return mappa.esito;
    if (ChecksumMappa(mappa.valori) != mappa.valori.front())
        return {0, MotivoScarto::ChecksumMappa};
    return {};
}

EsitoControllo ControlloMappaIntera(const QString &percorso)
{
    return ControlloMappaIntera(LeggoMappa(percorso));
}

bool ControlloFileMappa(const QString &percorso, const QString &radice)
{
    return ControlloFileMappa(LeggoMappa(percorso), radice);
}

bool ControlloFileMappa(const MappaLetta &mappa, const QString &radice)
{
    if (!mappa.letta())
        return false;
    const bool radiceEdizione = radice.trimmed().toUpper() == shell::edizione().CartellaMappe.trimmed().toUpper();
    const std::int32_t tipo = mappa.valori[std::size_t(ecu::FileMappe::RigaTipo - 1)];
    if (radiceEdizione ? tipo == 0 : tipo != 0)
        return false;
    const std::uint16_t somma = ChecksumMappa(mappa.valori);
    ecu::stato().ChecksumImmagine = somma;
    return somma == mappa.valori[std::size_t(ecu::FileMappe::RigaChecksum - 1)];
}

namespace {

QString TestoSegnalazione(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), chiave, valori);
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

QString TestoMotivo(const EsitoControllo &esito)
{
    const QString chiave = QStringLiteral("MOTIVO_INVIO.%1").arg(int(esito.motivo));
    switch (esito.motivo) {
    case MotivoScarto::NumeroRecordMappa:
        return TestoSegnalazione(chiave, {QString::number(esito.conteggio)});
    case MotivoScarto::ImmagineCorta:
        return TestoSegnalazione(chiave, {IndirizzoMostrato(esito.ultimoByte), IndirizzoMostrato(esito.fineArea)});
    case MotivoScarto::ImmagineLunga:
        return TestoSegnalazione(chiave, {QString::number(esito.riga), IndirizzoMostrato(esito.fineArea)});
    default:
        return TestoSegnalazione(chiave, {QString::number(esito.riga)});
    }
}

QString TestoScarto(const QString &percorso, const EsitoControllo &esito)
{
    return TestoSegnalazione(QStringLiteral("FILE_NON_INVIATO"), {FileMostrato(percorso), TestoMotivo(esito)});
}

QString DomandaSoftwareCorto(const QString &percorso, const EsitoControllo &esito)
{
    return TestoSegnalazione(QStringLiteral("SOFTWARE_CORTO"),
                             {FileMostrato(percorso), IndirizzoMostrato(esito.ultimoByte), IndirizzoMostrato(esito.fineArea)});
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
    case MotivoScarto::ImmagineLunga: return "its data go on past the end of the area";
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

} // namespace ecu::images
