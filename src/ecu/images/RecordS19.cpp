#include "ecu/images/RecordS19.h"

#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace programming {

namespace {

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
    return QStringLiteral("%1").arg(valore, cifre, 16, QLatin1Char('0')).toUpper();
}

bool SoloCifreEsadecimali(QStringView testo)
{
    return std::all_of(testo.begin(), testo.end(), [](QChar c) { return Cifra(c) >= 0; });
}

QByteArray ConvertoEsadecimaleInByte(QStringView testo)
{
    QByteArray byte;
    byte.reserve((testo.size() + 1) / 2);
    for (qsizetype i = 0; i < testo.size(); i += 2)
        byte.append(char(ValoreEsadecimale(testo.mid(i, 2)) & 0xFF));
    return byte;
}

int RigaS19::byteDati() const
{
    return conteggio - LarghezzaIndirizzo(tipo) - 1;
}

int LarghezzaIndirizzo(QStringView tipo)
{
    if (tipo.size() != LunghezzaTipo || tipo[0] != u'S')
        return 0;
    switch (tipo[1].unicode()) {
    case u'0': case u'1': case u'5': case u'9':
        return 2;
    case u'2': case u'6': case u'8':
        return 3;
    case u'3': case u'7':
        return 4;
    default:
        return 0;
    }
}

std::optional<RigaS19> LeggoRigaS19(QStringView riga)
{
    const int larghezza = LarghezzaIndirizzo(riga.left(LunghezzaTipo));
    const qsizetype inizioDati = LunghezzaTipo + LunghezzaConteggio + 2 * larghezza;
    if (larghezza == 0 || riga.size() < inizioDati + LunghezzaChecksum)
        return std::nullopt;
    RigaS19 r;
    r.tipo = riga.left(LunghezzaTipo).toString();
    r.conteggio = int(ValoreEsadecimale(riga.mid(LunghezzaTipo, LunghezzaConteggio)));
    r.campoIndirizzo = riga.mid(LunghezzaTipo + LunghezzaConteggio, 2 * larghezza).toString();
    r.indirizzo = ValoreEsadecimale(r.campoIndirizzo);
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
    letto.integro = SoloCifreEsadecimali(corpo) && corpo.size() % 2 == 0 && r.conteggio == corpo.size() / 2 - 1
                    && r.byteDati() >= 0
                    && CalcoloChecksumRigaS19(corpo.chopped(LunghezzaChecksum)).compare(r.checksum, Qt::CaseInsensitive) == 0;
    return letto;
}

bool ControlloRigaS19(QStringView riga)
{
    return LeggoRecordS19(riga).integro;
}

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
    const qsizetype inizio = std::min<qint64>(2 * qint64(indirizzo - r->indirizzo), dati.size());
    const qsizetype quante = std::min(cifre.size(), dati.size() - inizio) / 2 * 2;
    dati.replace(inizio, quante, cifre.left(quante).toString());
    // The type, count and address as written; count, address and data make the checksum.
    const QStringView prima = riga.chopped(r->dati.size() + LunghezzaChecksum);
    const QString corpo = prima.mid(LunghezzaTipo).toString() + dati;
    return prima.left(LunghezzaTipo).toString() + corpo + CalcoloChecksumRigaS19(corpo);
}

QByteArray ConvertoRigaS19InByte(QStringView riga)
{
    if (riga.size() < LunghezzaTipo)
        return {};
    QByteArray byte;
    byte.append(char(riga[0].unicode() & 0xFF));
    byte.append(char(riga[1].unicode() & 0xFF));
    return byte + ConvertoEsadecimaleInByte(riga.mid(LunghezzaTipo));
}

QString TestoRiga(QByteArray riga)
{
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
    if (!righe || righe->isEmpty())
        return std::nullopt;
    return righe->front();
}

bool ScrivoRighe(const QString &percorso, const QStringList &righe, QString *errore)
{
    QByteArray dati;
    for (const QString &riga : righe)
        dati += riga.toLatin1() + "\r\n";
    QSaveFile file(platform::nativePath(percorso));
    errno = 0;
    // A write the disk cuts short (a full medium, a size limit) leaves a shorter file behind
    // a write that reports success: the length on disk is checked before the file is kept.
    if (file.open(QIODevice::WriteOnly) && file.write(dati) == dati.size() && file.flush() && file.size() == dati.size()
        && file.commit())
        return true;
    if (errore)
        *errore = shell::MotivoFile(file);
    file.cancelWriting();
    return false;
}

bool RigaRecord(QStringView riga)
{
    return riga.startsWith(u'S');
}

int ScorroRecord(const QStringList &righe, const std::function<bool(const RecordDelFile &)> &visita)
{
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QString &riga = righe.at(i);
        if (!RigaRecord(riga))
            continue;
        RecordLetto letto = LeggoRecordS19(riga);
        if (!letto.integro)
            return int(i + 1);
        if (!visita({int(i + 1), riga, std::move(*letto.campi)}))
            break;
    }
    return 0;
}

bool ScorroRecordS19(const QString &percorso, const std::function<bool(const RecordDelFile &)> &visita,
                     QString *motivo)
{
    const std::optional<QStringList> righe = LeggoRighe(percorso);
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

} // namespace programming
