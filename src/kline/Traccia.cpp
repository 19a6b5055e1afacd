/*
 * Turns frames and link events into text lines and appends them to a file that stays open between
 * calls. The three trace functions meet in ScrivoRiga(), which writes only in the KPW edition;
 * frame bytes pass through RigaTraccia() first, which masks the secret ones while it builds the
 * text.
 */
#include "Traccia.h"

#include "kline/Servizi.h"
#include "kline/Trama.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace kline {

namespace {

// Payload prefixes whose following bytes are secret: the key request and the seed answer.
bool ByteSegreti(const QByteArray &trama)
{
    // Index 3 holds the service and index 4 the sub-function; with fewer than six bytes nothing
    // follows them to mask.
    if (trama.size() < 6)
        return false;
    const auto s = std::uint8_t(trama[3]);
    const auto sub = std::uint8_t(trama[4]);
    return (s == ServizioAccessoSicuro && sub == SottofunzioneChiave) || (s == 0x67 && sub == 0x01);
}

std::unique_ptr<QFile> &FileTraccia()
{
    static std::unique_ptr<QFile> file;
    return file;
}

} // namespace

QString RigaTraccia(const QByteArray &trama)
{
    QStringList byte;
    const bool segreti = ByteSegreti(trama);
    for (int i = 0; i < trama.size(); ++i) {
        // The answer 84 F1 91 67 01 12 34 plus its checksum is written as 84 F1 91 67 01 XX XX XX.
        if (segreti && i >= 5)
            byte << QStringLiteral("XX");
        else
            byte << QStringLiteral("%1").arg(std::uint8_t(trama[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return byte.join(u' ');
}

namespace {

void ScrivoRiga(const QString &riga)
{
    if (!shell::edizione().EdizioneKPW)
        return;
    auto &file = FileTraccia();
    const QString percorso = shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileMessaggi));
    // A failed open leaves the object closed, so the next line tries again; a changed path also
    // gets a new file.
    if (!file || !file->isOpen() || file->fileName() != percorso) {
        file = std::make_unique<QFile>(percorso);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    file->write(riga.toUtf8() + "\r\n");
    // Each line leaves Qt's buffer at once, so it is not lost if the program ends abruptly later.
    file->flush();
}

} // namespace

void TraccioTrama(const QByteArray &trama)
{
    ScrivoRiga(RigaTraccia(trama));
}

void TraccioScarto(const QByteArray &byte, const QString &motivo)
{
    ScrivoRiga(QStringLiteral("-- dropped (%1): %2").arg(motivo, RigaTraccia(byte)));
}

void TraccioEvento(const QString &testo)
{
    ScrivoRiga(QStringLiteral("-- ") + testo);
}

void ChiudoTraccia()
{
    FileTraccia().reset();
}

} // namespace kline
