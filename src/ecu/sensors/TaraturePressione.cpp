/*
 * Describes the two pressure calibration sets as data and converts them to and from the ECU
 * message. SetMAP and SetPressBenz name the parameters and record numbers of each set, while
 * CampiTaratura gives the message layout they share. The check, the payload and the decoder walk
 * that layout, so one piece of code handles both sensors. RegistroBracciTarature ties each set's
 * read answer to the decoder, which stores into parametri().
 */
#include "ecu/sensors/TaraturePressione.h"

#include "ecu/Decodifica.h"
#include "ecu/Richieste.h"
#include "kline/Servizi.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

namespace {

using P = Parametri;

// The values are positional and many share one type, so two swapped fields would compile and
// silently exchange parameters; keep the order of SetTaratura. The null pointers and the final 0
// mean that this set has no engine speeds.
constexpr SetTaratura SetMAP{SensorePressione::MAP,
                             LidTaraturaMAP,
                             shell::CodiceVideata::T_MAP,
                             CodiceLetturaMAP,
                             CodiceScritturaMAP,
                             &P::OffsetCMAP,
                             &P::AmplMAP,
                             &P::OffsetFMAP,
                             &P::AbilSensoriMAP,
                             &P::ConfigSensoriMAP,
                             &P::TipoImpiantoMAP,
                             &P::ElMinimoMAP,
                             &P::FisMinimoMAP,
                             &P::ElSpentoMAP,
                             &P::FisSpentoMAP,
                             nullptr,
                             nullptr,
                             119,
                             408,
                             0};

// The last three numbers are the first records of runs: 149 starts the three coefficients, 412 the
// four points and 406 the two engine speeds.
constexpr SetTaratura SetPressBenz{SensorePressione::PressBenz,
                                   LidTaraturaPressBenz,
                                   shell::CodiceVideata::T_PressBenz,
                                   CodiceLetturaPressBenz,
                                   CodiceScritturaPressBenz,
                                   &P::OffsetCPBenz,
                                   &P::AmplPBenz,
                                   &P::OffsetFPBenz,
                                   &P::AbilSensoriPBenz,
                                   &P::ConfigSensoriPBenz,
                                   &P::TipoImpiantoPBenz,
                                   &P::ElMinimoPBenz,
                                   &P::FisMinimoPBenz,
                                   &P::ElSpentoPBenz,
                                   &P::FisSpentoPBenz,
                                   &P::GiriMinimoPBenz,
                                   &P::GiriSpentoPBenz,
                                   149,
                                   412,
                                   406};

// The fields of the message after the LID, in their order, with their widths.
struct CampoMessaggio
{
    // A pointer to a member that is itself a pointer to a member: set.*campo picks the set's
    // parameter, and p.* applied to that reaches its value. This lets one table describe both
    // sets.
    SetTaratura::Campo SetTaratura::*campo;
    int numByte;
};

// The order is that of the bytes on the line, with each point's electrical value followed by its
// physical one. Seven words and three single bytes make 17, and the service byte and LID bring it
// to LunghezzaTaratura.
constexpr CampoMessaggio CampiTaratura[] = {
    {&SetTaratura::OffsetC, 2},     {&SetTaratura::Ampl, 2},          {&SetTaratura::OffsetF, 2},
    {&SetTaratura::AbilSensori, 1}, {&SetTaratura::ConfigSensori, 1}, {&SetTaratura::TipoImpianto, 1},
    {&SetTaratura::ElMinimo, 2},    {&SetTaratura::FisMinimo, 2},     {&SetTaratura::ElSpento, 2},
    {&SetTaratura::FisSpento, 2},
};

} // namespace

const SetTaratura &SetDi(SensorePressione sensore)
{
    // Both sets have static storage, so the returned reference stays valid for the whole run.
    return sensore == SensorePressione::MAP ? SetMAP : SetPressBenz;
}

bool PressioneInBar()
{
    const auto &e = shell::edizione();
    return e.EdizioneTKR || e.EdizioneTKRHVP;
}

double FisicoPredefinito(SensorePressione sensore, bool minimo)
{
    // MAP is settled before the edition is looked at, since its defaults are in mbar in every
    // edition.
    if (sensore == SensorePressione::MAP)
        return minimo ? 350 : 1000;
    if (PressioneInBar())
        return minimo ? 30 : 100;
    return minimo ? 3000 : 4500;
}

double FisicoOPredefinito(SensorePressione sensore, bool minimo, double valore)
{
    // Zero is reserved as the mark of a missing calibration, so a pressure measured as exactly 0
    // cannot be kept and turns into the default.
    return valore == 0 ? FisicoPredefinito(sensore, minimo) : valore;
}

bool TaraturaInParola(const SetTaratura &set, const Parametri &p, int copia)
{
    for (const CampoMessaggio &c : CampiTaratura) {
        // One-byte fields are checked here as well, against their own width.
        if (!EntraNelCampo(CopiaArrotondata(p.*(set.*c.campo), copia), c.numByte))
            return false;
    }
    return true;
}

QByteArray PayloadTaratura(const SetTaratura &set, const Parametri &p, int copia)
{
    if (!TaraturaInParola(set, p, copia))
        throw ErroreValore("a calibration value does not fit its field");
    QByteArray b = kline::RichiestaScrittura(set.lid);
    for (const CampoMessaggio &c : CampiTaratura) {
        // Rounded exactly as in TaraturaInParola, so a value that passed the check cannot round
        // out of its field here.
        const double v = CopiaArrotondata(p.*(set.*c.campo), copia);
        b += shell::ConvertoNumeroInByte(c.numByte == 2 ? shell::ConvertoSenzaSegno16(v) : v, c.numByte, 0);
    }
    return b;
}

void DecodificoTaratura(const Risposta &risposta, const SetTaratura &set, Parametri &p)
{
    // The fields are stored one by one below, so a wrong length has to be refused first or part of
    // the set would already be overwritten.
    if (risposta.Lunghezza() != LunghezzaTaratura)
        throw ErroreRisposta("wrong answer length for a pressure calibration set");
    LettoreRisposta lettore(risposta);
    for (const CampoMessaggio &c : CampiTaratura) {
        ParametroCentralina &r = p.*(set.*c.campo);
        double v = lettore.SenzaSegno(c.numByte);
        // Words arrive unsigned and are given their sign here: 65535 becomes -1. The single bytes
        // stay between 0 and 255.
        if (c.numByte == 2)
            v = shell::ConvertoConSegno16(v);
        if (c.campo == &SetTaratura::FisMinimo || c.campo == &SetTaratura::FisSpento)
            v = FisicoOPredefinito(set.sensore, c.campo == &SetTaratura::FisMinimo, v);
        // Storing both copies makes the set count as unchanged after a read, even where a physical
        // 0 has just become its default.
        Memorizzo(r, v, Salvato);
    }
}

void RegistroBracciTarature(RegistroBracci &registro)
{
    // A new forma is built for each set because it is moved away at the end of the pass. The
    // callback captures the pointer by value, and the set it points to outlives the loop.
    for (const SetTaratura *set : {&SetMAP, &SetPressBenz}) {
        FormaBraccio forma;
        forma.videata = set->videata;
        forma.codici = {set->codiceLettura};
        forma.lista = Lista::CodaMessaggi;
        forma.pausa = false;
        forma.decodifico = [set](const Risposta &r) { DecodificoTaratura(r, *set, parametri()); };
        registro.Registro(set->lid, CreoBraccio(std::move(forma)));
    }
}

} // namespace ecu
