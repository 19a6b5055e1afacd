/*
 * Wraps payloads in frames and cuts frames back out of a receive buffer. Both directions share one
 * layout: 0x80 plus the payload length, receiver, sender, payload, checksum. Received bytes are
 * appended to a buffer that TaglioTrama shortens by one piece per call, so it is called again
 * until it returns nothing.
 */
#include "Trama.h"

#include "link/StatoLink.h"

namespace kline {

std::uint8_t SommaControllo(const QByteArray &bytes)
{
    // The sum wraps at 256: 0xF0 + 0x20 gives 0x10.
    std::uint8_t somma = 0;
    for (char c : bytes)
        somma = std::uint8_t(somma + std::uint8_t(c));
    return somma;
}

namespace {

// A two-byte payload gives a first byte of 0x82 and a frame of six bytes. An empty or overlong
// payload throws, since the length shares its byte with the 0x80 flag.
QByteArray Incornicio(const QByteArray &payload, std::uint8_t destinatario, std::uint8_t mittente)
{
    if (payload.isEmpty())
        throw ErroreTrama("empty payload");
    if (payload.size() > LunghezzaMassimaPayload)
        throw ErroreTrama(QStringLiteral("payload of %1 bytes, at most %2")
                              .arg(payload.size())
                              .arg(LunghezzaMassimaPayload)
                              .toStdString());
    QByteArray trama;
    trama.reserve(payload.size() + 4);
    trama.append(char(0x80 + payload.size()));
    trama.append(char(destinatario));
    trama.append(char(mittente));
    trama.append(payload);
    trama.append(char(SommaControllo(trama)));
    return trama;
}

bool IntestazionePlausibile(const QByteArray &buffer, int i)
{
    const auto primo = std::uint8_t(buffer[i]);
    // 0x80 itself would announce an empty payload, which Incornicio never builds.
    if (primo <= 0x80)
        return false;
    // With fewer than three bytes the header cannot be judged yet: keep waiting.
    if (buffer.size() - i < 3)
        return true;
    // Requiring the tester's address on one side keeps a stray high byte from being taken for a
    // length.
    return std::uint8_t(buffer[i + 1]) == IndirizzoTester || std::uint8_t(buffer[i + 2]) == IndirizzoTester;
}

} // namespace

QByteArray CreoTrama(const QByteArray &payload, std::uint8_t indirizzoEcu)
{
    return Incornicio(payload, indirizzoEcu, IndirizzoTester);
}

QByteArray CreoTrama(const QByteArray &payload)
{
    return CreoTrama(payload, stato().Parametri.Code_adresse);
}

QByteArray CreoTramaRisposta(const QByteArray &payload, std::uint8_t indirizzoEcu)
{
    return Incornicio(payload, IndirizzoTester, indirizzoEcu);
}

std::optional<Taglio> TaglioTrama(QByteArray &buffer, std::uint8_t indirizzoEcu)
{
    if (buffer.isEmpty())
        return std::nullopt;

    int inizio = 0;
    while (inizio < buffer.size() && !IntestazionePlausibile(buffer, inizio))
        ++inizio;
    // Skipped bytes are handed back as a piece of their own; the frame behind them waits for the
    // next call.
    if (inizio > 0) {
        Taglio scarto{EsitoTaglio::ByteScartati, buffer.left(inizio), {}};
        buffer.remove(0, inizio);
        return scarto;
    }

    const int n = std::uint8_t(buffer[0]) - 0x80;
    const int totale = n + 4;
    // The buffer stays untouched until the whole frame is there: a first byte of 0x83 needs seven
    // bytes.
    if (buffer.size() < totale)
        return std::nullopt;

    Taglio taglio{EsitoTaglio::Risposta, buffer.left(totale), {}};
    buffer.remove(0, totale);

    const QByteArray &t = taglio.trama;
    // The checksum is judged before the addresses, as these may be the damaged bytes. The frame
    // has already left the buffer, and payload is filled only for an answer.
    if (SommaControllo(t.left(totale - 1)) != std::uint8_t(t[totale - 1])) {
        taglio.esito = EsitoTaglio::ChecksumErrato;
    } else if (std::uint8_t(t[1]) == IndirizzoTester && std::uint8_t(t[2]) == indirizzoEcu) {
        taglio.payload = t.mid(3, n);
    } else if (std::uint8_t(t[1]) == indirizzoEcu && std::uint8_t(t[2]) == IndirizzoTester) {
        taglio.esito = EsitoTaglio::Eco;
    } else {
        taglio.esito = EsitoTaglio::IndirizzoErrato;
    }
    return taglio;
}

QString DescrivoEsito(EsitoTaglio esito)
{
    switch (esito) {
    case EsitoTaglio::Risposta: return QStringLiteral("answer");
    case EsitoTaglio::Eco: return QStringLiteral("echo of the request");
    case EsitoTaglio::ChecksumErrato: return QStringLiteral("bad checksum");
    case EsitoTaglio::IndirizzoErrato: return QStringLiteral("wrong address");
    case EsitoTaglio::ByteScartati: return QStringLiteral("bytes before a header");
    }
    return {};
}

QString TestoEsadecimale(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace kline
