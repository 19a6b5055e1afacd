/*
 * Converts the throttle calibration between its ECU message and the shared parameters, and derives
 * the electrical limits shown on screen. The Messaggio table fixes field order and width for the
 * range check, the write request and the decoding alike. RegistroBracciTPS links the read answer
 * to DecodificoTPS and then to CalcoloMinMaxTPS, which leaves its result in statoTPS().
 */
#include "ecu/sensors/TaraturaTPS.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/Richieste.h"
#include "ecu/Videata.h"
#include "kline/Servizi.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

namespace {

using Campo = ParametroCentralina Parametri::*;

// The widths in the table add up to 8 bytes; with the service byte and the LID they make
// LunghezzaTPS, so a new field must change both.
struct CampoTPS
{
    Campo campo;
    int numByte;
};

// The fields after the LID, in their order.
constexpr CampoTPS Messaggio[] = {
    {&Parametri::OffsetTPS, 2},      {&Parametri::AmplTPS, 2},          {&Parametri::CostanteTPS, 2},
    {&Parametri::AbilSensoriTPS, 1}, {&Parametri::ConfigSensoriTPS, 1},
};

bool SensoreMontato(const Parametri &p)
{
    return (std::llround(p.AbilSensoriTPS.Valore) & 1) != 0;
}

} // namespace

StatoTPS &statoTPS()
{
    static StatoTPS s;
    return s;
}

MinMaxTPS CalcoloMinMaxTPS(double offset, double amplificazione)
{
    MinMaxTPS m;
    m.minimo = offset / 8.0;
    // Offset 800 and gain 4864 give a minimum of 100 and a maximum of 100 + 1024 / 4864 x 3800 =
    // 900. The test on the gain avoids a division by zero.
    m.massimo = amplificazione != 0 ? m.minimo + 1024.0 / amplificazione * 3800.0 : m.minimo;
    return m;
}

void CalcoloMinMaxTPS()
{
    const Parametri &p = parametri();
    const MinMaxTPS m = CalcoloMinMaxTPS(p.OffsetTPS.Valore, p.AmplTPS.Valore);
    statoTPS().MinElTPS = m.minimo;
    statoTPS().MaxElTPS = m.massimo;
}

bool TPSInCampo(const Parametri &p, int copia)
{
    for (const CampoTPS &c : Messaggio) {
        // The check uses the same rounding as PayloadTPS, so what is tested is what is sent:
        // 32767.5 becomes 32768 and is refused.
        if (!EntraNelCampo(CopiaArrotondata(p.*c.campo, copia), c.numByte))
            return false;
    }
    return true;
}

QByteArray PayloadTPS(const Parametri &p, int copia)
{
    QByteArray b = kline::RichiestaScrittura(LidTPS);
    if (copia != 0 && copia != 1)
        return b;
    if (!TPSInCampo(p, copia))
        throw ErroreValore("a throttle calibration value does not fit its field");
    for (const CampoTPS &c : Messaggio) {
        const double v = CopiaArrotondata(p.*c.campo, copia);
        // Negative words go out in two's complement: a gain of -4864 becomes 60672 (0xED00), sent
        // as 00 ED.
        b += shell::ConvertoNumeroInByte(c.numByte == 2 ? shell::ConvertoSenzaSegno16(v) : v, c.numByte, 0);
    }
    return b;
}

void DecodificoTPS(const Risposta &risposta, Parametri &p)
{
    // Checked before the loop, because the loop stores each field as it goes and a short answer
    // would leave a mixed set.
    if (risposta.Lunghezza() != LunghezzaTPS)
        throw ErroreRisposta("wrong answer length for the throttle calibration set");
    LettoreRisposta lettore(risposta);
    for (const CampoTPS &c : Messaggio)
        Memorizzo(p.*c.campo, c.numByte == 2 ? lettore.ConSegno(2) : double(lettore.SenzaSegno(1)), Salvato);
}

void RegistroBracciTPS(RegistroBracci &registro)
{
    FormaBraccio forma;
    forma.videata = shell::CodiceVideata::T_TPS;
    forma.codici = {CodiceLetturaTPS};
    forma.riarmoSeRifiutata = true;
    forma.memorizzoPrimaDelTest = true;
    forma.lista = Lista::CodaMessaggi;
    forma.decodifico = [](const Risposta &r) {
        DecodificoTPS(r, parametri());
        CalcoloMinMaxTPS();
    };
    // The fitted test reads parametri() when this runs, not when the arm is registered, so it sees
    // the sensor byte the answer has stored.
    forma.fine = [] {
        if (SensoreMontato(parametri()) && shell::stato().ProceduraGuidataAttiva)
            videataInFronte().EnableTaratura();
    };
    registro.Registro(LidTPS, CreoBraccio(std::move(forma)));
}

} // namespace ecu
