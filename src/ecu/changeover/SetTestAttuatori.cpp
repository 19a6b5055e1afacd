/*
 * Turns the ECU's read answer into actuator-test settings and the settings back into a write
 * request. Decoding stores mask and delay twice, so the values as read can still be written after
 * the edited pair changes. From a fresh state a decode must come first, since the payload needs
 * both values.
 */
#include "ecu/changeover/SetTestAttuatori.h"

#include "ecu/Record.h"
#include "kline/Servizi.h"

namespace ecu {

namespace {
StatoTestAttuatori statoTest;
}

StatoTestAttuatori &testAttuatori()
{
    return statoTest;
}

std::optional<int> MascheraDiIniettori(int numero)
{
    if (numero < 1 || numero > NumeroIniettoriMassimo)
        return std::nullopt;
    // For 3 injectors (1 << 3) - 1 = 7, bits 0 to 2; the limit of 8 gives 255, the largest mask
    // one byte holds.
    return (1 << numero) - 1;
}

int RitardoValido(int ritardo)
{
    return ritardo < RitardoMinimo || ritardo > RitardoMassimo ? RitardoPredefinito : ritardo;
}

void DecodificoTestAttuatori(const Risposta &risposta, StatoTestAttuatori &test, StatoEcu &ecu)
{
    risposta.RichiedoLunghezza(2 + DatiTestMinimi);
    // Byte counts from 1: 0x61 and 0xCD come first, so the count is byte 3.
    const int numero = risposta.Byte(3);
    ecu.NumeroIniettoriTest = numero;
    if (const std::optional<int> maschera = MascheraDiIniettori(numero))
        test.MascheraIniettori = *maschera;
    // After a count outside 1..8 this copies the earlier mask, edits included, or -1 if none was
    // known.
    test.MascheraIniettoriIniziale = test.MascheraIniettori;
    test.RitardoAttuatori = RitardoValido(risposta.Byte(4));
    test.RitardoAttuatoriIniziale = test.RitardoAttuatori;
}

std::array<RigaIniettore, NumeroIniettoriMassimo> RigheIniettori(int numero, bool kpw)
{
    std::array<RigaIniettore, NumeroIniettoriMassimo> righe{};
    for (int i = 0; i < NumeroIniettoriMassimo; ++i) {
        righe[std::size_t(i)].presente = i < numero;
        righe[std::size_t(i)].modulare = i < numero && kpw;
    }
    return righe;
}

std::optional<QByteArray> PayloadTestAttuatori(const StatoTestAttuatori &test, bool iniziali)
{
    const int maschera = iniziali ? test.MascheraIniettoriIniziale : test.MascheraIniettori;
    const int ritardo = iniziali ? test.RitardoAttuatoriIniziale : test.RitardoAttuatori;
    if (maschera < 0 || ritardo < 0)
        return std::nullopt;
    // Without this check the char casts would drop the high bits, sending 256 as 0.
    if (maschera > 0xFF || ritardo > 0xFF)
        throw ErroreValore("an actuator-test setting does not fit its byte");
    QByteArray b = kline::RichiestaScrittura(LidTestAttuatori);
    b += char(maschera);
    b += char(ritardo);
    return b;
}

} // namespace ecu
