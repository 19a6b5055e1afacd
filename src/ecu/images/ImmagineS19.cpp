#include "ecu/images/ImmagineS19.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/RecordS19.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

namespace ecu::images {

namespace {

constexpr int LunghezzaRecordParametri = 8;
constexpr int CifreParola = 4;

// A whole record: count, address, data and the checksum of the three.
QString Record(const QString &tipo, const QString &indirizzo, const QString &dati)
{
    const QString corpo = CifreEsadecimali(std::uint32_t((indirizzo.size() + dati.size()) / 2 + 1), 2) + indirizzo + dati;
    return tipo + corpo + CalcoloChecksumRigaS19(corpo);
}

// Records of a parameter file as the image writes them.
struct RecordParametri
{
    std::vector<std::uint16_t> parole;   // records primo..ultimo as words
    bool altri = false;                  // records follow the last one read
};

// Records primo..ultimo of the file (from 1, notes not counted), read by the one reader of
// the record files as a parameter file read line by line (ecu::RegoleRecord::Righe): nothing
// when the file ends before ultimo or a record up to it is no 16-bit word, signed or not, or
// a blank line stands where one was lost.
std::optional<RecordParametri> LeggoRecordParametri(const QString &percorso, int primo, int ultimo)
{
    const ecu::RecordLetti letti = ecu::LeggoFileRecord(percorso, ecu::RegoleRecord::Righe(true));
    // What the reader refused lies past the records it read.
    if (letti.valori.size() < std::size_t(std::max(ultimo, 0)))
        return std::nullopt;
    RecordParametri r;
    for (int n = std::max(primo, 1); n <= ultimo; ++n)
        r.parole.push_back(*ecu::ParolaLetta(letti.valori[std::size_t(n - 1)]));
    r.altri = letti.difetto || letti.valori.size() > std::size_t(ultimo);
    return r;
}

QStringList RecordS2(const std::vector<std::uint16_t> &parole, std::uint32_t indirizzo)
{
    QStringList righe;
    for (std::size_t i = 0; i < parole.size(); i += ImmagineS19::ParolePerRecord) {
        const std::size_t fine = std::min(parole.size(), i + ImmagineS19::ParolePerRecord);
        QString dati;
        for (std::size_t k = i; k < fine; ++k)
            dati += CifreEsadecimali(parole[k], CifreParola);
        righe << Record(QStringLiteral("S2"), CifreEsadecimali(indirizzo, 6), dati);
        indirizzo += std::uint32_t(2 * (fine - i));
    }
    return righe;
}

// The file length divided by 8, halves to even.
int RecordAttesi(qint64 lunghezza)
{
    qint64 n = lunghezza / LunghezzaRecordParametri;
    const qint64 resto = lunghezza % LunghezzaRecordParametri;
    if (resto > LunghezzaRecordParametri / 2 || (resto == LunghezzaRecordParametri / 2 && n % 2 == 1))
        ++n;
    return int(n);
}

} // namespace

QString RecordIntestazione(QDate data)
{
    const QString cifre = QStringLiteral("%1%2%3")
                              .arg(data.day(), 2, 10, QLatin1Char('0'))
                              .arg(data.month(), 2, 10, QLatin1Char('0'))
                              .arg(data.year(), 4, 10, QLatin1Char('0'));
    return Record(QStringLiteral("S0"), QStringLiteral("0000"),
                  QStringLiteral("30303030") + cifre + QStringLiteral("3030303030"));
}

int ScrivoRecordS2(const QString &fileParametri, const QString &uscita, int primo, int ultimo, std::uint32_t indirizzo)
{
    const std::optional<RecordParametri> r = LeggoRecordParametri(fileParametri, primo, ultimo);
    if (!r || !ScrivoRighe(uscita, RecordS2(r->parole, indirizzo)))
        return 1;
    return 0;
}

int ConvertoImmagineInS19(const QString &fileParametri, const QString &base)
{
    const QFileInfo info(platform::nativePath(fileParametri));
    if (!info.isFile())
        return EsitoImmagine::Fallita;
    const int numero = RecordAttesi(info.size());
    const std::optional<RecordParametri> r = LeggoRecordParametri(fileParametri, 1, numero);
    // A record beyond the length's count would be dropped from the image without a word.
    if (!r || r->altri)
        return EsitoImmagine::RecordNonScritti;
    QStringList righe{RecordIntestazione(platform::clock().today())};
    righe << RecordS2(r->parole, ImmagineS19::PrimoIndirizzo);
    righe << QString::fromLatin1(ImmagineS19::RecordFine);
    QString errore;
    if (!ScrivoRighe(base + shell::edizione().EstImmagine, righe, &errore)) {
        shell::RegistroErroreFile(errore);
        return EsitoImmagine::Fallita;
    }
    return EsitoImmagine::Scritta;
}

namespace {

// A data record's bytes, the first at the flash address primo, and its line.
struct DatiRecord
{
    int riga = 0;
    std::uint32_t primo = 0;
    QByteArray byte;
};

ParoleLette Rifiutate(int riga, MotivoScarto motivo)
{
    return {EsitoControllo{riga, motivo}, {}};
}

// The words of an image's lines: the walk gives each sound record, its data bytes are put
// at their addresses, and the words are read from 0xE0000 on once every byte is there once.
ParoleLette ParoleDelleRighe(const QStringList &righe)
{
    std::vector<DatiRecord> dati;
    EsitoControllo esito;
    const int errata = ScorroRecord(righe, [&](const RecordDelFile &record) {
        const RigaS19 &r = record.campi;
        if (r.tipo != TipoRecord::S1 && r.tipo != TipoRecord::S2)
            return true;
        const std::uint32_t primo = IndirizzoDati(r);
        // Half a word would shift every parameter after it.
        if (r.byteDati() % 2 != 0)
            esito = {record.riga, MotivoScarto::MezzaParola};
        else if (primo < ImmagineS19::PrimoIndirizzo)
            esito = {record.riga, MotivoScarto::FuoriArea};
        else if (r.byteDati() > 0)   // a record of no data places no word
            dati.push_back({record.riga, primo, r.byte()});
        return esito.valido();
    });
    if (errata != 0)
        return Rifiutate(errata, MotivoScarto::RecordErrato);
    if (!esito.valido())
        return {esito, {}};
    std::stable_sort(dati.begin(), dati.end(), [](const DatiRecord &a, const DatiRecord &b) { return a.primo < b.primo; });
    QByteArray byte;
    std::uint32_t prossimo = ImmagineS19::PrimoIndirizzo;
    int rigaPrecedente = 0;   // the line of the record that ends at prossimo
    for (const DatiRecord &d : dati) {
        if (d.primo > prossimo)
            return Rifiutate(d.riga, MotivoScarto::Lacuna);
        if (d.primo < prossimo)
            return Rifiutate(std::max(d.riga, rigaPrecedente), MotivoScarto::Sovrapposizione);
        byte += d.byte;
        prossimo += std::uint32_t(d.byte.size());
        rigaPrecedente = d.riga;
    }
    ParoleLette lette;
    lette.parole.reserve(std::size_t(byte.size() / 2));
    for (qsizetype i = 0; i + 1 < byte.size(); i += 2)
        lette.parole.push_back(std::uint16_t(std::uint8_t(byte[i]) << 8 | std::uint8_t(byte[i + 1])));
    return lette;
}

} // namespace

std::uint32_t IndirizzoDati(const RigaS19 &record)
{
    return record.tipo == TipoRecord::S1 ? ImmagineS19::PaginaS1 | record.indirizzo : record.indirizzo;
}

ByteAllIndirizzo::ByteAllIndirizzo(std::uint32_t indirizzo, int n)
    : indirizzo_(indirizzo), byte_(std::max(n, 0), '\0'), presenti_(std::size_t(std::max(n, 0)), false),
      mancanti_(std::max(n, 0))
{
}

bool ByteAllIndirizzo::Aggiungo(const RigaS19 &record)
{
    if (mancanti_ == 0 || !RecordDati(record.tipo))
        return mancanti_ == 0;
    const QByteArray dati = record.byte();
    const qint64 primo = IndirizzoDati(record);
    const qint64 fine = std::min<qint64>(primo + dati.size(), qint64(indirizzo_) + byte_.size());
    for (qint64 k = std::max<qint64>(primo, indirizzo_); k < fine; ++k) {
        const std::size_t i = std::size_t(k - indirizzo_);
        if (presenti_[i])
            continue;
        presenti_[i] = true;
        byte_[qsizetype(i)] = dati[qsizetype(k - primo)];
        --mancanti_;
    }
    return mancanti_ == 0;
}

std::optional<QByteArray> ByteAllIndirizzo::Byte() const
{
    if (mancanti_ != 0)
        return std::nullopt;
    return byte_;
}

PosizioneS2 PosizioneRecordS2(std::uint32_t indirizzo, int byteDati, std::uint32_t prossimo)
{
    if (byteDati % 2 != 0)
        return PosizioneS2::MezzaParola;
    if (indirizzo > prossimo)
        return PosizioneS2::Lacuna;
    if (indirizzo < prossimo)
        return PosizioneS2::Sovrapposizione;
    return PosizioneS2::Segue;
}

ParoleLette LeggoParoleImmagine(const QString &immagine)
{
    const std::optional<QStringList> righe = LeggoRighe(immagine);
    if (!righe)
        return Rifiutate(0, MotivoScarto::FileIllegibile);
    return ParoleDelleRighe(*righe);
}

ParoleLette ParoleDeiRecord(const std::vector<RecordDelFile> &record)
{
    QStringList righe;
    for (const RecordDelFile &r : record)
        righe << r.testo;
    return ParoleDelleRighe(righe);
}

std::optional<std::vector<std::uint16_t>> ParoleImmagine(const QString &immagine)
{
    ParoleLette lette = LeggoParoleImmagine(immagine);
    if (!lette.esito.valido())
        return std::nullopt;
    return std::move(lette.parole);
}

ImmagineConvertita ConvertoS19InImmagine(const QString &immagine, const QString &uscita)
{
    ImmagineConvertita convertita;
    const ParoleLette lette = LeggoParoleImmagine(immagine);
    convertita.esito = lette.esito;
    if (!lette.esito.valido())
        return convertita;
    QStringList record;
    // Every word alike, the first one too: it is the ECU code (0x9310...), kept whole.
    for (const std::uint16_t u : lette.parole)
        record << shell::FormattoSeiCifre(u > 0x7FFF ? int(u) - 65536 : int(u));
    convertita.scritta = ScrivoRighe(uscita, record, &convertita.errore);
    return convertita;
}

std::optional<std::vector<std::uint16_t>> ParoleFileParametri(const QString &fileParametri)
{
    const ecu::RecordLetti letti = ecu::LeggoFileRecord(fileParametri, ecu::RegoleRecord::Righe(true));
    if (!letti.letti())
        return std::nullopt;
    std::vector<std::uint16_t> parole;
    for (const double valore : letti.valori)
        parole.push_back(*ecu::ParolaLetta(valore));
    return parole;
}

} // namespace ecu::images
