/*
 * Builds the payloads of the KWP2000 requests: the service byte, then identifiers or a
 * sub-function, then any data. Each builder passes its leading bytes to Inizio and appends the
 * caller's data unchanged. The result is a bare payload, which InvioRichiesta frames when it sends
 * it, so no header or checksum belongs here.
 */
#include "Servizi.h"

#include <initializer_list>

namespace kline {

namespace {

// The first bytes of a request, each one byte.
QByteArray Inizio(std::initializer_list<std::uint8_t> byte)
{
    // Appending byte by byte keeps zero bytes, which a C string conversion would stop at.
    QByteArray b;
    b.reserve(int(byte.size()));
    for (std::uint8_t x : byte)
        b.append(char(x));
    return b;
}

// The session start's modes: the default session and the baud switch.
constexpr std::uint8_t SessionePredefinita = 0x81;
// Needs a third byte, the rate's code, which RichiestaCambioBaud adds.
constexpr std::uint8_t SessioneCambioBaud = 0x86;

// The fault memory's requests: the stored codes with their status, of the group that is the
// whole memory.
constexpr std::uint8_t CodiciMemorizzati = 0x00;
// Shared by the reading and the clearing of the memory, so both address the same group.
constexpr std::uint8_t GruppoTuttiAlto = 0xFF;
constexpr std::uint8_t GruppoTuttiBasso = 0x00;

} // namespace

QByteArray RichiestaLettura(std::uint8_t lid)
{
    return Inizio({ServizioLettura, lid});
}

QByteArray RichiestaLettura(std::uint8_t lid, std::uint8_t sottoId)
{
    // A sottoId of 0 is still sent: lid 0x10 gives 21 10 00, not 21 10.
    return Inizio({ServizioLettura, lid, sottoId});
}

QByteArray RichiestaScrittura(std::uint8_t lid, const QByteArray &dati)
{
    // Without data the request is just these two bytes.
    return Inizio({ServizioScrittura, lid}) + dati;
}

QByteArray RichiestaScrittura(std::uint8_t lid, std::uint8_t sottoId, const QByteArray &dati)
{
    return Inizio({ServizioScrittura, lid, sottoId}) + dati;
}

QByteArray RichiestaSeme()
{
    return Inizio({ServizioAccessoSicuro, SottofunzioneSeme});
}

QByteArray RichiestaChiave(const QByteArray &chiave)
{
    return Inizio({ServizioAccessoSicuro, SottofunzioneChiave}) + chiave;
}

QByteArray RichiestaCodiciGuasto()
{
    return Inizio({ServizioCodiciGuastoPerStato, CodiciMemorizzati, GruppoTuttiAlto, GruppoTuttiBasso});
}

QByteArray RichiestaStatoCodiceGuasto(std::uint8_t alto, std::uint8_t basso)
{
    // Code 0x0110 is asked for as 17 01 10.
    return Inizio({ServizioStatoCodiciGuasto, alto, basso});
}

QByteArray RichiestaCancellazioneDiagnosi()
{
    return Inizio({ServizioCancellazioneDiagnosi, GruppoTuttiAlto, GruppoTuttiBasso});
}

QByteArray RichiestaControlloIngressiUscite(std::uint8_t identificatore, std::uint8_t controllo)
{
    return Inizio({ServizioControlloIngressiUscite, identificatore, controllo});
}

QByteArray RichiestaAvvioRoutine(std::uint8_t routine, const QByteArray &argomenti)
{
    return Inizio({ServizioAvvioRoutine, routine}) + argomenti;
}

QByteArray RichiestaRisultatiRoutine(std::uint8_t routine)
{
    // A refusal of this service is the one InterpretoRispostaNegativa may answer by sending the
    // same request again.
    return Inizio({ServizioRisultatiRoutine, routine});
}

QByteArray RichiestaTrasferimentoDati(const QByteArray &dati)
{
    return Inizio({ServizioTrasferimentoDati}) + dati;
}

QByteArray RichiestaUscitaTrasferimento()
{
    return Inizio({ServizioUscitaTrasferimento});
}

QByteArray RichiestaAvvioComunicazione()
{
    return Inizio({ServizioAvvioComunicazione});
}

QByteArray RichiestaAvvioSessione()
{
    return Inizio({ServizioAvvioSessione, SessionePredefinita});
}

QByteArray RichiestaCambioBaud(int baud)
{
    // Any rate but 10400 and 19200 takes code 3, so the caller must pass one of the three
    // supported rates.
    const std::uint8_t codice = baud == 10400 ? 1 : baud == 19200 ? 2 : 3;
    return Inizio({ServizioAvvioSessione, SessioneCambioBaud, codice});
}

QByteArray RichiestaMantenimento()
{
    return Inizio({ServizioMantenimento});
}

QByteArray RichiestaReset()
{
    return Inizio({ServizioReset, ResetAccensione});
}

} // namespace kline
