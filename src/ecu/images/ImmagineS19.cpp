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

namespace programming {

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

// Records primo..ultimo of the file, each line read by the one reader of the working files'
// lines (ecu::LeggoRiga: comment lines not counted, an empty record 0); nothing when the file
// ends before ultimo or a record in that range is no 16-bit word, signed or not.
std::optional<RecordParametri> LeggoRecordParametri(const QStringList &righe, int primo, int ultimo)
{
    RecordParametri r;
    int numero = 0;
    for (const QString &riga : righe) {
        const ecu::RigaLavoro letta = ecu::LeggoRiga(riga);
        if (letta.esito == ecu::RigaLavoro::Esito::Commento)
            continue;
        ++numero;
        if (numero > ultimo) {
            r.altri = true;
            break;
        }
        if (numero < primo)
            continue;
        const std::optional<std::uint16_t> parola = letta.Numero() ? ecu::ParolaLetta(letta.valore) : std::nullopt;
        if (!parola)
            return std::nullopt;
        r.parole.push_back(*parola);
    }
    if (numero < ultimo)
        return std::nullopt;
    return r;
}

std::optional<RecordParametri> LeggoRecordParametri(const QString &percorso, int primo, int ultimo)
{
    const std::optional<QStringList> righe = LeggoRighe(percorso);
    if (!righe)
        return std::nullopt;
    return LeggoRecordParametri(*righe, primo, ultimo);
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

// The data words of an image's S1 (with conS1) and S2 records in the order of the file;
// nothing when a record line fails its check (ScorroRecord), a data record holds half a word
// or an S2 record does not stand where the words before it end (from 0xE0000).
std::optional<std::vector<std::uint16_t>> ParoleDelleRighe(const QStringList &righe, bool conS1)
{
    std::vector<std::uint16_t> parole;
    std::uint32_t prossimoS2 = ImmagineS19::PrimoIndirizzo;
    bool intere = true;
    const int errata = ScorroRecord(righe, [&](const RecordDelFile &record) {
        const RigaS19 &r = record.campi;
        const bool s2 = r.tipo == TipoRecord::S2;
        if (!s2 && !(conS1 && r.tipo == TipoRecord::S1))
            return true;
        // A record that holds half a word or leaves a gap would shift every parameter after it.
        // An S1 record's address is not read; its words stand where the records before it
        // end, and an S2 record after it stands where its words end.
        if (r.byteDati() % 2 != 0
            || (s2 && PosizioneRecordS2(r.indirizzo, r.byteDati(), prossimoS2) != PosizioneS2::Segue)) {
            intere = false;
            return false;
        }
        prossimoS2 += std::uint32_t(r.byteDati());
        for (qsizetype i = 0; i + CifreParola <= r.dati.size(); i += CifreParola)
            parole.push_back(std::uint16_t(ValoreEsadecimale(QStringView(r.dati).mid(i, CifreParola))));
        return true;
    });
    if (errata != 0 || !intere)
        return std::nullopt;
    return parole;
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

bool ConvertoS19InImmagine(const QString &immagine, const QString &uscita)
{
    const std::optional<QStringList> righe = LeggoRighe(immagine);
    if (!righe)
        return false;
    const std::optional<std::vector<std::uint16_t>> parole = ParoleDelleRighe(*righe, true);
    if (!parole)
        return false;
    QStringList record;
    // Every word alike, the first one too: it is the ECU code (0x9310...), kept whole.
    for (const std::uint16_t u : *parole)
        record << shell::FormattoSeiCifre(u > 0x7FFF ? int(u) - 65536 : int(u));
    return ScrivoRighe(uscita, record);
}

std::optional<std::vector<std::uint16_t>> ParoleImmagine(const QString &immagine)
{
    const std::optional<QStringList> righe = LeggoRighe(immagine);
    if (!righe)
        return std::nullopt;
    return ParoleDelleRighe(*righe, false);
}

std::optional<std::vector<std::uint16_t>> ParoleFileParametri(const QString &fileParametri)
{
    const std::optional<QStringList> righe = LeggoRighe(fileParametri);
    if (!righe)
        return std::nullopt;
    const auto record = std::count_if(righe->begin(), righe->end(), [](const QString &riga) { return !ecu::RigaCommento(riga); });
    const std::optional<RecordParametri> r = LeggoRecordParametri(*righe, 1, int(record));
    if (!r)
        return std::nullopt;
    return r->parole;
}

} // namespace programming
