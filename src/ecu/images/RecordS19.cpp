/*
 * Reads, checks, changes and rewrites the lines of Motorola S-record files. The hexadecimal
 * helpers carry the rest: LeggoRigaS19 cuts a line into fields, LeggoRecordS19 adds the check of
 * digits, count and checksum, and ScorroRecord applies it line by line and hands the good records
 * to a visitor. The Scrivo functions on a single record return a new line with its checksum worked
 * out again, leaving the storing to the caller. File reading strips the line ends, while
 * DivisoInRighe and UniscoRighe keep them for a byte-exact rewrite. No state is kept between
 * calls.
 */
#include "ecu/images/RecordS19.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>

#include <algorithm>

namespace ecu::images {

namespace {

// Lengths in characters of the line, not in bytes: each byte takes two digits.
constexpr int LunghezzaTipo = 2;
constexpr int LunghezzaConteggio = 2;
constexpr int LunghezzaChecksum = 2;

int Cifra(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

// Stops at the first character that is not a digit: "1G" gives 1, and an empty text gives 0. It
// reports no error, so a caller that must tell bad digits from a zero tests SoloCifreEsadecimali
// first. More than eight digits overflow and keep the low 32 bits.
std::uint32_t ValoreEsadecimale(QStringView testo)
{
    std::uint32_t valore = 0;
    for (QChar c : testo) {
        const int cifra = Cifra(c);
        if (cifra < 0)
            break;
        valore = valore * 16 + std::uint32_t(cifra);
    }
    return valore;
}

QString CifreEsadecimali(std::uint32_t valore, int cifre)
{
    // cifre is a minimum width: 5 on two digits gives "05", but 0x123 is not cut and gives "123".
    return QStringLiteral("%1").arg(valore, cifre, 16, QLatin1Char('0')).toUpper();
}

bool SoloCifreEsadecimali(QStringView testo)
{
    // An empty text passes, since it holds no wrong character.
    return std::all_of(testo.begin(), testo.end(), [](QChar c) { return Cifra(c) >= 0; });
}

QByteArray ConvertoEsadecimaleInByte(QStringView testo)
{
    QByteArray byte;
    byte.reserve((testo.size() + 1) / 2);
    // A single digit left at the end makes a byte of its own: "ABC" gives 0xAB and 0x0C.
    for (qsizetype i = 0; i < testo.size(); i += 2)
        byte.append(char(ValoreEsadecimale(testo.mid(i, 2)) & 0xFF));
    return byte;
}

int RigaS19::byteDati() const
{
    // The count covers address, data and checksum. An S2 record of 42 words has count 0x58, that
    // is 88, and 88 - 3 - 1 = 84 data bytes. It relies on the count as written, so the result can
    // be negative or differ from dati until LeggoRecordS19 has checked the line.
    return conteggio - LarghezzaIndirizzo(tipo) - 1;
}

QByteArray RigaS19::byte() const
{
    return ConvertoEsadecimaleInByte(dati);
}

std::optional<TipoRecord> TipoRecordDi(QStringView riga)
{
    // The size test comes first because both characters are read by index.
    if (riga.size() < LunghezzaTipo || riga[0] != u'S')
        return std::nullopt;
    switch (riga[1].unicode()) {
    case u'0': return TipoRecord::S0;
    case u'1': return TipoRecord::S1;
    case u'2': return TipoRecord::S2;
    case u'3': return TipoRecord::S3;
    case u'5': return TipoRecord::S5;
    case u'6': return TipoRecord::S6;
    case u'7': return TipoRecord::S7;
    case u'8': return TipoRecord::S8;
    case u'9': return TipoRecord::S9;
    default: return std::nullopt;
    }
}

int LarghezzaIndirizzo(TipoRecord tipo)
{
    switch (tipo) {
    case TipoRecord::S0: case TipoRecord::S1: case TipoRecord::S5: case TipoRecord::S9:
        return 2;
    case TipoRecord::S2: case TipoRecord::S6: case TipoRecord::S8:
        return 3;
    case TipoRecord::S3: case TipoRecord::S7:
        return 4;
    }
    return 0;
}

bool RecordDati(TipoRecord tipo)
{
    return tipo == TipoRecord::S1 || tipo == TipoRecord::S2 || tipo == TipoRecord::S3;
}

bool RecordFine(TipoRecord tipo)
{
    return tipo == TipoRecord::S7 || tipo == TipoRecord::S8 || tipo == TipoRecord::S9;
}

// Cuts the fields by position alone. Wrong digits, a wrong count or a wrong checksum still give a
// result; LeggoRecordS19 is the one that judges them.
std::optional<RigaS19> LeggoRigaS19(QStringView riga)
{
    const std::optional<TipoRecord> tipo = TipoRecordDi(riga);
    if (!tipo)
        return std::nullopt;
    const int larghezza = LarghezzaIndirizzo(*tipo);
    // For an S2 or S8 line the data start at 2 + 2 + 6 = 10, and the shortest line accepted has 12
    // characters, such as "S804000000FB", whose data are empty.
    const qsizetype inizioDati = LunghezzaTipo + LunghezzaConteggio + 2 * larghezza;
    if (riga.size() < inizioDati + LunghezzaChecksum)
        return std::nullopt;
    RigaS19 r;
    r.tipo = *tipo;
    r.conteggio = int(ValoreEsadecimale(riga.mid(LunghezzaTipo, LunghezzaConteggio)));
    r.campoIndirizzo = riga.mid(LunghezzaTipo + LunghezzaConteggio, 2 * larghezza).toString();
    r.indirizzo = ValoreEsadecimale(r.campoIndirizzo);
    // The data run up to the last two characters whatever the count says.
    r.dati = riga.mid(inizioDati, riga.size() - inizioDati - LunghezzaChecksum).toString();
    r.checksum = riga.right(LunghezzaChecksum).toString();
    return r;
}

RecordLetto LeggoRecordS19(QStringView riga)
{
    RecordLetto letto{LeggoRigaS19(riga)};
    if (!letto.campi)
        return letto;
    // The check reads the fields just read: the count against the digits after the type, the
    // checksum against that of the digits before it.
    const RigaS19 &r = *letto.campi;
    const QStringView corpo = riga.mid(LunghezzaTipo);
    // The count does not include its own byte, hence the -1: in "S804000000FB" ten digits follow
    // the type, five bytes, and the count is 4. A trailing space or other stray character fails
    // the digit test. The checksum is compared without regard to case, because the computed one is
    // in upper case.
    letto.integro = SoloCifreEsadecimali(corpo) && corpo.size() % 2 == 0 && r.conteggio == corpo.size() / 2 - 1
                    && r.byteDati() >= 0
                    && CalcoloChecksumRigaS19(corpo.chopped(LunghezzaChecksum)).compare(r.checksum, Qt::CaseInsensitive) == 0;
    return letto;
}

bool ControlloRigaS19(QStringView riga)
{
    return LeggoRecordS19(riga).integro;
}

// Expects the text from the count to the last data digit, without type and checksum. For
// "04000000" the sum is 4, and 0xFF - 4 gives "FB".
QString CalcoloChecksumRigaS19(QStringView testo)
{
    std::uint32_t somma = 0;
    for (qsizetype i = 0; i < testo.size(); i += 2)
        somma += ValoreEsadecimale(testo.mid(i, 2));
    return CifreEsadecimali(0xFF - (somma & 0xFF), 2);
}

QString ScrivoSuDatiS19(QStringView riga, std::uint32_t indirizzo, QStringView cifre)
{
    const std::optional<RigaS19> r = LeggoRigaS19(riga);
    if (!r || indirizzo < r->indirizzo)
        return riga.toString();
    QString dati = r->dati;
    // Two digits stand for a byte, so an address two bytes into the record starts at digit 4. Past
    // the end the position is held at the size of the data, and nothing is replaced.
    const qsizetype inizio = std::min<qint64>(2 * qint64(indirizzo - r->indirizzo), dati.size());
    // Limited to the digits the record has left, so its length and count stay the same; the
    // division drops an odd last digit, so half a byte is not written.
    const qsizetype quante = std::min(cifre.size(), dati.size() - inizio) / 2 * 2;
    dati.replace(inizio, quante, cifre.left(quante).toString());
    // The type, count and address as written; count, address and data make the checksum.
    const QStringView prima = riga.chopped(r->dati.size() + LunghezzaChecksum);
    const QString corpo = prima.mid(LunghezzaTipo).toString() + dati;
    return prima.left(LunghezzaTipo).toString() + corpo + CalcoloChecksumRigaS19(corpo);
}

// primo is where the record's first data byte stands on the scale of indirizzo, which can differ
// from the address field in the line. Bytes outside the record are left out, so a caller can pass
// the same bytes to several records and each takes its share.
QString ScrivoByteS19(QStringView riga, std::uint32_t primo, std::uint32_t indirizzo, const QByteArray &byte,
                      std::uint64_t *scritti)
{
    const std::optional<RigaS19> r = LeggoRigaS19(riga);
    if (!r)
        return riga.toString();
    // The addresses both the record's data and the bytes cover.
    const qint64 da = std::max<qint64>(primo, indirizzo);
    // a is the first address after the overlap, so da equal to a means there is none.
    const qint64 a = std::min<qint64>(qint64(primo) + r->dati.size() / 2, qint64(indirizzo) + byte.size());
    if (da >= a)
        return riga.toString();
    const QByteArray parte = byte.mid(qsizetype(da - indirizzo), qsizetype(a - da));
    // Bit k stands for byte k of the caller's array, not of the record. The bits are added to
    // those already set, so one mask can gather the result over several records; bytes from the
    // 65th on have no bit.
    if (scritti)
        for (qint64 k = da - indirizzo; k < a - indirizzo && k < 64; ++k)
            *scritti |= std::uint64_t(1) << k;
    // Goes back from the caller's addresses to the line's own: with field 0x0054, primo 0xE0054
    // and da 0xE0056, the address passed on is 0x0056.
    return ScrivoSuDatiS19(riga, r->indirizzo + std::uint32_t(da - primo), QString::fromLatin1(parte.toHex().toUpper()));
}

QByteArray ConvertoRigaS19InByte(QStringView riga)
{
    if (riga.size() < LunghezzaTipo)
        return {};
    QByteArray byte;
    // The type goes in as its two character codes and the rest as values: "S804000000FB" becomes
    // 53 38 04 00 00 00 FB.
    byte.append(char(riga[0].unicode() & 0xFF));
    byte.append(char(riga[1].unicode() & 0xFF));
    return byte + ConvertoEsadecimaleInByte(riga.mid(LunghezzaTipo));
}

QString TestoRiga(QByteArray riga)
{
    // LF has to go before CR, since the CR is last only once the LF is gone. At most one of each
    // is removed.
    if (riga.endsWith('\n'))
        riga.chop(1);
    if (riga.endsWith('\r'))
        riga.chop(1);
    return QString::fromLatin1(riga);
}

bool RigaVuota(QStringView riga)
{
    return riga.trimmed().isEmpty();
}

QList<RigaConFine> DivisoInRighe(const QByteArray &dati)
{
    QList<RigaConFine> righe;
    qsizetype inizio = 0;
    while (inizio < dati.size()) {
        const qsizetype lf = dati.indexOf('\n', inizio);
        const qsizetype fine = lf < 0 ? dati.size() : lf + 1;
        const QByteArray riga = dati.mid(inizio, fine - inizio);
        QString testo = TestoRiga(riga);
        // Latin-1 makes one character of each byte, so the text's length is also the offset at
        // which the line end begins. A last line without LF gets what is left, possibly nothing,
        // and UniscoRighe gives back the same bytes.
        righe.append({testo, riga.mid(testo.size())});
        inizio = fine;
    }
    return righe;
}

QByteArray UniscoRighe(const QList<RigaConFine> &righe)
{
    QByteArray dati;
    for (const RigaConFine &r : righe)
        dati += r.testo.toLatin1() + r.fine;
    return dati;
}

namespace {

// Reads up to massimo lines (all when negative).
std::optional<QStringList> Righe(const QString &percorso, qsizetype massimo)
{
    QFile file(platform::nativePath(percorso));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList righe;
    while (!file.atEnd() && (massimo < 0 || righe.size() < massimo))
        righe.append(TestoRiga(file.readLine()));
    // The loop can also end on a read error; without this test a file read in part would pass for
    // a shorter one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return righe;
}

} // namespace

std::optional<QStringList> LeggoRighe(const QString &percorso)
{
    return Righe(percorso, -1);
}

std::optional<QString> LeggoPrimaRiga(const QString &percorso)
{
    const std::optional<QStringList> righe = Righe(percorso, 1);
    // An empty file gives nothing, the same as one that cannot be read.
    if (!righe || righe->isEmpty())
        return std::nullopt;
    return righe->front();
}

bool ScrivoRighe(const QString &percorso, const QStringList &righe, QString *errore)
{
    QByteArray dati;
    // The last line gets its CR LF too. Characters outside Latin-1 do not survive toLatin1, so the
    // lines must hold none.
    for (const QString &riga : righe)
        dati += riga.toLatin1() + "\r\n";
    const platform::WholeFileResult scritto = platform::writeWholeFile(platform::nativePath(percorso), dati);
    if (!scritto && errore)
        *errore = scritto.reason;
    return bool(scritto);
}

bool RigaRecord(QStringView riga)
{
    // A small "s" counts as a record here although TipoRecordDi refuses it: such a line is
    // reported as damaged instead of being skipped like a comment.
    return riga.startsWith(u'S') || riga.startsWith(u's');
}

std::optional<RecordLetto> PassoScorrimento(QStringView riga)
{
    if (!RigaRecord(riga))
        return std::nullopt;
    return LeggoRecordS19(riga);
}

// Lines are counted from 1, which leaves 0 free to mean that no fault was met. It is also returned
// when visita stops the walk, and the lines after that point have not been checked.
int ScorroRecord(const QStringList &righe, const std::function<bool(const RecordDelFile &)> &visita, RigheAltre altre)
{
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QString &riga = righe.at(i);
        std::optional<RecordLetto> letto = PassoScorrimento(riga);
        if (!letto && altre == RigheAltre::Rifiutate && !RigaVuota(riga))
            return int(i + 1);
        if (!letto)
            continue;
        if (!letto->integro)
            return int(i + 1);
        // The fields are moved out, which is possible only after the test above: a record that is
        // integro has its fields.
        if (!visita({int(i + 1), riga, std::move(*letto->campi)}))
            break;
    }
    return 0;
}

// visita receives the good records before a damaged one is met, so what it gathers counts only
// once this returns true. The file is read whole first: if reading fails, visita is not called.
bool ScorroRecordS19(const QString &percorso, const std::function<bool(const RecordDelFile &)> &visita,
                     QString *motivo)
{
    const std::optional<QStringList> righe = LeggoRighe(percorso);
    // An unreadable file gives 0 here as well, so the tests below look at righe too.
    const int errata = righe ? ScorroRecord(*righe, visita) : 0;
    if (righe && errata == 0)
        return true;
    if (motivo)
        *motivo = righe ? TestoRecordDanneggiato(percorso, errata) : shell::MotivoNonLetto(percorso, QString());
    return false;
}

QString TestoRecordDanneggiato(const QString &percorso, int riga)
{
    return shell::TestoSegnalazioni("RECORD_DANNEGGIATO",
                                    {shell::PercorsoMostrato(shell::PercorsoNativo(percorso)), QString::number(riga)});
}

} // namespace ecu::images
