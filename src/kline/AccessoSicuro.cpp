/*
 * Carries a programming run through the security access: a seed is answered with a key, and an
 * accepted key with the tester identity. The request code in flight tells which step an answer
 * belongs to, and each step sends the next request under the following code. A key function set in
 * agganci() takes the place of the one built from the settings.
 */
#include "AccessoSicuro.h"

#include "kline/Avvisi.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <algorithm>
#include <stdexcept>

namespace kline {

namespace {

bool Base(int codice)
{
    return std::find(BasiAccessoSicuro.begin(), BasiAccessoSicuro.end(), codice) != BasiAccessoSicuro.end();
}

// No key: the run gives up as a refused key would, with the reason on the error line.
void Rinuncio(int codice)
{
    // The ECU did answer, so the time-out must not expire and rebuild the link.
    stato().TimeOutReq.fermo();
    const QString motivo = TestoChiaveMancante();
    emit avvisi().segnalazione1(motivo);
    RinuncioRichiesta(codice, motivo);
}

// [SERIALE] "CHIAVEACCESSO": 8 hex digits, most significant first.
std::optional<quint32> ValoreChiaveAccesso()
{
    const QString testo = shell::FileImpostazioni()
                              .readString(QStringLiteral("SERIALE"), QStringLiteral("CHIAVEACCESSO"))
                              .trimmed();
    bool ok = false;
    const quint32 valore = testo.toUInt(&ok, 16);
    // The conversion alone would take "1F"; the length test keeps a shortened entry from passing
    // as a smaller value.
    if (!ok || testo.size() != 8)
        return std::nullopt;
    return valore;
}

} // namespace

std::optional<QByteArray> ChiavePredefinita(const QByteArray &seme)
{
    const std::optional<quint32> valore = ValoreChiaveAccesso();
    if (!valore || seme.size() != LunghezzaSeme)
        return std::nullopt;
    QByteArray chiave(LunghezzaSeme, '\0');
    // The shifts run 24, 16, 8, 0: with 12345678, seed 01 00 00 00 gives key 13 34 56 78.
    for (int i = 0; i < LunghezzaSeme; ++i)
        chiave[i] = char(std::uint8_t(seme[i]) ^ std::uint8_t(*valore >> (24 - 8 * i)));
    return chiave;
}

bool ChiaveDisponibile()
{
    // A key function that is set counts here, though it may still return nothing for a given seed.
    return agganci().Chiave || ValoreChiaveAccesso().has_value();
}

QString TestoChiaveMancante()
{
    return shell::LeggoTesto(QStringLiteral("AccessoSicuro"), QStringLiteral("CHIAVEMANCANTE"));
}

std::optional<QByteArray> CalcoloChiave(const QByteArray &seme)
{
    return agganci().Chiave ? agganci().Chiave(seme) : ChiavePredefinita(seme);
}

QByteArray IdentitaTester()
{
    QByteArray id = shell::FileImpostazioni()
                        .readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("IDENTITATESTER"),
                                    QStringLiteral("0000000000"))
                        .toLatin1()
                        .left(10);
    // Short identities are padded with spaces, so "AB12" is followed by six.
    while (id.size() < 10)
        id.append(' ');
    return id;
}

namespace {

int &rifiutiAccesso()
{
    static int n = 0;
    return n;
}

} // namespace

bool RitentoAccessoRifiutato()
{
    // With a limit of 3, two calls return true and the third clears the count and returns false.
    if (++rifiutiAccesso() < MassimoRifiutiAccesso)
        return true;
    rifiutiAccesso() = 0;
    return false;
}

void AzzeroRifiutiAccesso()
{
    rifiutiAccesso() = 0;
}

void GestiscoAccessoSicuro(const QByteArray &payload)
{
    // AnalizzoRisposta catches this and hands it to FallimentoGestore, which starts a short
    // time-out.
    if (payload.size() < 2)
        throw std::out_of_range("security-access answer without its sub-function");
    auto &s = stato();
    const int codice = s.CodiceRichiesta;
    const auto sub = std::uint8_t(payload[1]);
    // In the run based at 100, the seed answers code 100, the key goes out as 101 and the identity
    // as 102. An answer that fits neither branch leaves the time-out running.
    if (sub == SottofunzioneSeme && Base(codice)) {
        if (payload.size() < 2 + LunghezzaSeme)
            throw std::out_of_range("seed shorter than 4 bytes");
        s.TimeOutReq.fermo();
        AzzeroRifiutiAccesso();
        const auto chiave = CalcoloChiave(payload.mid(2, LunghezzaSeme));
        if (!chiave) {
            Rinuncio(codice);
            return;
        }
        // The ECU takes the key, like every request, only after the pause between messages.
        platform::Attendo(PausaDopoRisposta());
        InvioRichiesta(RichiestaChiave(*chiave), codice + 1, 2000);
    } else if (sub == SottofunzioneChiave && Base(codice - 1)) {
        s.TimeOutReq.fermo();
        platform::Attendo(PausaDopoRisposta());
        InvioRichiesta(RichiestaScrittura(0x98, IdentitaTester()), codice + 1, 2000);
    }
}

} // namespace kline
