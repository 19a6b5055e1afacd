/*
 * Builds K-line frames and cuts them back out of a receive buffer that may hold partial, damaged
 * or foreign bytes. Both directions are framed by Incornicio(), with the addresses swapped. For
 * reception, Classifico() judges one buffer position without changing anything, and TaglioTrama()
 * uses that verdict at the head and at later positions to decide how many bytes to take off. No
 * state is kept between calls: what has not been cut stays in the caller's buffer.
 */
#include "Trama.h"

#include "kline/StatoLink.h"

namespace kline {

std::uint8_t SommaControllo(const QByteArray &bytes)
{
    std::uint8_t somma = 0;
    for (char c : bytes)
        somma = std::uint8_t(somma + std::uint8_t(c));
    return somma;
}

namespace {

// Payload 3E from tester F1 to 91 becomes 81 91 F1 3E 41: the first four bytes add up to 0x241, of
// which the low byte is kept.
QByteArray Incornicio(const QByteArray &payload, std::uint8_t destinatario, std::uint8_t mittente)
{
    if (payload.isEmpty())
        throw ErroreTrama("empty payload");
    // A longer payload would carry the header byte past 0xFF, where it wraps and gives a wrong
    // length.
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
    // The sum is taken before the append, so it covers header, addresses and payload but not
    // itself.
    trama.append(char(SommaControllo(trama)));
    return trama;
}

// What may stand at one position of the receive buffer.
enum class Candidato {
    Nessuno,        // no frame starts here
    Incompleto,     // a plausible header whose frame has not arrived whole yet
    Risposta,       // a complete sound answer
    Eco,            // a complete sound echo of our request
    Checksum,       // complete, checksum wrong
    Indirizzi,      // complete, checksum right, addresses not ours
};

bool SonoIndirizzi(std::uint8_t a, std::uint8_t b, std::uint8_t ecu)
{
    return (a == IndirizzoTester && b == ecu) || (a == ecu && b == IndirizzoTester);
}

// A header byte followed by the addresses that have arrived so far.
bool IntestazionePlausibile(const QByteArray &buffer, int i, std::uint8_t ecu)
{
    // 0x80 would announce an empty payload, which Incornicio() never builds, so a header starts at
    // 0x81.
    if (std::uint8_t(buffer[i]) <= 0x80)
        return false;
    const int resto = int(buffer.size()) - i;
    if (resto >= 3)
        return SonoIndirizzi(std::uint8_t(buffer[i + 1]), std::uint8_t(buffer[i + 2]), ecu);
    // With one address in, either of the two may be right; the pair is checked once the second
    // arrives.
    if (resto == 2) {
        const auto a = std::uint8_t(buffer[i + 1]);
        return a == IndirizzoTester || a == ecu;
    }
    return true;
}

int LunghezzaTrama(const QByteArray &buffer, int i)
{
    // The 4 stands for header, two addresses and checksum: header 0x82 means 2 + 4 = 6 bytes. The
    // caller must have ruled out bytes up to 0x80.
    return std::uint8_t(buffer[i]) - 0x80 + 4;
}

Candidato Classifico(const QByteArray &buffer, int i, std::uint8_t ecu)
{
    if (std::uint8_t(buffer[i]) <= 0x80)
        return Candidato::Nessuno;
    const int totale = LunghezzaTrama(buffer, i);
    // Addresses are checked early only for a frame still short of bytes, so that a stray high byte
    // does not make the cutter wait for data that will never come.
    if (int(buffer.size()) - i < totale)
        return IntestazionePlausibile(buffer, i, ecu) ? Candidato::Incompleto : Candidato::Nessuno;
    std::uint8_t somma = 0;
    for (int k = i; k < i + totale - 1; ++k)
        somma = std::uint8_t(somma + std::uint8_t(buffer[k]));
    // The checksum is judged before the addresses, so a frame wrong in both is reported as
    // Checksum.
    if (somma != std::uint8_t(buffer[i + totale - 1]))
        return Candidato::Checksum;
    const auto a = std::uint8_t(buffer[i + 1]);
    const auto b = std::uint8_t(buffer[i + 2]);
    if (a == IndirizzoTester && b == ecu)
        return Candidato::Risposta;
    if (a == ecu && b == IndirizzoTester)
        return Candidato::Eco;
    return Candidato::Indirizzi;
}

bool Sana(Candidato c)
{
    return c == Candidato::Risposta || c == Candidato::Eco;
}

// From i to the end of the buffer: whole sound frames, then at most the beginning of one.
bool SaneFinoAllaFine(const QByteArray &buffer, int i, std::uint8_t ecu)
{
    while (i < buffer.size()) {
        const Candidato c = Classifico(buffer, i, ecu);
        // A partial frame can only be the last thing in the buffer, since it claims more bytes
        // than are left.
        if (c == Candidato::Incompleto)
            return true;
        if (!Sana(c))
            return false;
        i += LunghezzaTrama(buffer, i);
    }
    return true;
}

Taglio Stacco(QByteArray &buffer, int n, EsitoTaglio esito)
{
    // The bytes are copied out before remove() shifts the buffer; offsets into the old buffer are
    // void afterwards.
    Taglio t{esito, buffer.left(n), {}};
    buffer.remove(0, n);
    return t;
}

} // namespace

Trama CreoTrama(const QByteArray &payload, std::uint8_t indirizzoEcu)
{
    return Trama(Incornicio(payload, indirizzoEcu, IndirizzoTester));
}

Trama CreoTrama(const QByteArray &payload)
{
    return CreoTrama(payload, stato().Parametri.Code_adresse);
}

bool FormaTramaRichiesta(const QByteArray &byte)
{
    const qsizetype n = byte.size();
    // Five bytes is the shortest frame, one with a single payload byte. The target address is not
    // checked, so a request to another ECU address has the shape too.
    if (n < 5 || std::uint8_t(byte[0]) <= 0x80)
        return false;
    return std::uint8_t(byte[0]) - 0x80 == n - 4 && std::uint8_t(byte[2]) == IndirizzoTester
        && SommaControllo(byte.left(n - 1)) == std::uint8_t(byte[n - 1]);
}

QByteArray CreoTramaRisposta(const QByteArray &payload, std::uint8_t indirizzoEcu)
{
    return Incornicio(payload, IndirizzoTester, indirizzoEcu);
}

std::optional<Taglio> TaglioTrama(QByteArray &buffer, std::uint8_t indirizzoEcu, const QByteArray &richiesta)
{
    if (buffer.isEmpty())
        return std::nullopt;
    const int dimensione = int(buffer.size());

    const Candidato testa = Classifico(buffer, 0, indirizzoEcu);
    // A tester frame is our echo only when it is the request just written, byte for byte.
    const bool ecoDiversa = testa == Candidato::Eco && buffer.left(LunghezzaTrama(buffer, 0)) != richiesta;
    if (Sana(testa) && !ecoDiversa) {
        const int totale = LunghezzaTrama(buffer, 0);
        Taglio t = Stacco(buffer, totale, testa == Candidato::Risposta ? EsitoTaglio::Risposta : EsitoTaglio::Eco);
        // The payload is read from the cut frame, because the buffer has already moved on.
        // Skipping 3 bytes and leaving out the checksum, a frame of 6 gives 2 payload bytes.
        if (t.esito == EsitoTaglio::Risposta)
            t.payload = t.trama.mid(3, totale - 4);
        return t;
    }
    if (testa == Candidato::Incompleto) {
        // With ECU 91, the bytes FF F1 91 81 F1 91 7E 81 start with a header claiming 131 bytes.
        // At j = 3 a sound answer reaches the end of the buffer, so the first three bytes go as
        // TramaIncompleta and the answer is cut by the next call.
        for (int j = 1; j < dimensione; ++j) {
            if (Sana(Classifico(buffer, j, indirizzoEcu)) && SaneFinoAllaFine(buffer, j, indirizzoEcu))
                return Stacco(buffer, j, EsitoTaglio::TramaIncompleta);
        }
        return std::nullopt;
    }
    // No frame starts at the head (or a tester frame that is not our echo, dropped as a bad
    // frame is): everything up to the next place one may start goes.
    int prossimo = 1;
    // Positions with a bad checksum or foreign addresses are passed over too. If no start is
    // found, the whole buffer goes. At least one byte is taken in every case, so a caller looping
    // until nothing is returned comes to an end.
    for (; prossimo < dimensione; ++prossimo) {
        const Candidato c = Classifico(buffer, prossimo, indirizzoEcu);
        if (c == Candidato::Incompleto || Sana(c))
            break;
    }
    // ecoDiversa is tested first because such a frame was classified as a sound Eco and would
    // otherwise end up as ByteScartati.
    const EsitoTaglio esito = ecoDiversa                      ? EsitoTaglio::EcoDiversa
                              : testa == Candidato::Checksum  ? EsitoTaglio::ChecksumErrato
                              : testa == Candidato::Indirizzi ? EsitoTaglio::IndirizzoErrato
                                                              : EsitoTaglio::ByteScartati;
    return Stacco(buffer, prossimo, esito);
}

bool InizioTramaPlausibile(const QByteArray &byte, std::uint8_t indirizzoEcu)
{
    return !byte.isEmpty() && IntestazionePlausibile(byte, 0, indirizzoEcu);
}

QString DescrivoEsito(EsitoTaglio esito)
{
    switch (esito) {
    case EsitoTaglio::Risposta: return QStringLiteral("answer");
    case EsitoTaglio::Eco: return QStringLiteral("echo of the request");
    case EsitoTaglio::EcoDiversa: return QStringLiteral("tester frame unlike the request sent");
    case EsitoTaglio::ChecksumErrato: return QStringLiteral("bad checksum");
    case EsitoTaglio::IndirizzoErrato: return QStringLiteral("wrong address");
    case EsitoTaglio::ByteScartati: return QStringLiteral("bytes before a header");
    case EsitoTaglio::TramaIncompleta: return QStringLiteral("incomplete frame");
    }
    return {};
}

QString TestoEsadecimale(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace kline
