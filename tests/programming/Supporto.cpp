#include "Supporto.h"

#include <QProcess>
#include <QStandardPaths>

namespace supporto {

namespace {

int ByteIndirizzo(char tipo)
{
    switch (tipo) {
    case '2': case '6': case '8':
        return 3;
    case '3': case '7':
        return 4;
    default:
        return 2;
    }
}

} // namespace

QString Record(char tipo, std::uint32_t indirizzo, const QByteArray &dati)
{
    const int larghezza = ByteIndirizzo(tipo);
    QByteArray corpo;
    corpo.append(char(larghezza + dati.size() + 1));
    for (int i = larghezza - 1; i >= 0; --i)
        corpo.append(char((indirizzo >> (8 * i)) & 0xFF));
    corpo.append(dati);
    unsigned somma = 0;
    for (char b : corpo)
        somma += std::uint8_t(b);
    corpo.append(char(0xFF - (somma & 0xFF)));
    return QStringLiteral("S") + QChar(tipo) + QString::fromLatin1(corpo.toHex().toUpper());
}

QString ChecksumErrato(const QString &record)
{
    const int checksum = record.right(2).toInt(nullptr, 16);
    return record.left(record.size() - 2) + QStringLiteral("%1").arg((checksum + 1) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString Intestazione(const QString &identificativo, const QString &coda)
{
    return QString::fromLatin1(identificativo.toLatin1().toHex().toUpper()) + coda;
}

QByteArray Testo(const QStringList &righe)
{
    QByteArray testo;
    for (const QString &riga : righe)
        testo += riga.toLatin1() + "\r\n";
    return testo;
}

QStringList Righe(const QByteArray &testo)
{
    QStringList righe = QString::fromLatin1(testo).split(QStringLiteral("\r\n"));
    if (!righe.isEmpty() && righe.back().isEmpty())
        righe.removeLast();
    return righe;
}

QByteArray Sequenza(int n, std::uint8_t primo)
{
    QByteArray dati;
    for (int i = 0; i < n; ++i)
        dati.append(char(std::uint8_t(primo + i)));
    return dati;
}

QString Strumento(const char *nome)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(nome));
}

Esito Eseguo(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(10000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace supporto
