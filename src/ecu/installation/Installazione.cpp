/*
 * Turns the three read answers of the installation screen into records and gives back, for later
 * writes, the raw values those records came from. A decoder checks the answer's length, then walks
 * it field by field in wire order, storing each value as both current and saved. Ticks and raw
 * throttle values go beside the rounded figures into one shared state. A later write asks that
 * state first and converts only when the figure has changed, then reports what went out so that
 * the next write matches. The arms registered at the end connect the decoders to the interpreter.
 */
#include "ecu/installation/Installazione.h"

#include "ecu/Decodifica.h"
#include "ecu/Richieste.h"
#include "ecu/Stato.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>

namespace ecu {

namespace {

// The one live state. The overloads without a state argument work on it, while a caller that may
// still fail passes a copy and assigns it here once all went well.
StatoInstallazione statoInstallazione;

// The position found is also the slot in TickLetti: field 18 gives 1, field 16 gives -1. The order
// of CampiMillisecondi therefore fixes the order of the slots.
int IndiceMillisecondi(int campo)
{
    const auto trovato = std::find(CampiMillisecondi.begin(), CampiMillisecondi.end(), campo);
    return trovato == CampiMillisecondi.end() ? -1 : int(trovato - CampiMillisecondi.begin());
}

// Both ends count: 0 to 16 over two-byte records is 17 records, 34 bytes. An index past the group
// throws from at().
template <class Gruppo>
int Larghezza(const Gruppo &gruppo, int primo, int ultimo)
{
    int n = 0;
    for (int i = primo; i <= ultimo; ++i)
        n += gruppo.at(std::size_t(i)).NumByte;
    return n;
}

// An unsigned field of the record's width, then read as signed.
double ConSegno(LettoreRisposta &lettore, const ParametroCentralina &record)
{
    const double grezzo = lettore.SenzaSegno(record.NumByte);
    // Only two-byte fields can turn negative: 0xFFFF becomes -1, while a one-byte 0xFF stays 255.
    return record.NumByte == 2 ? shell::ConvertoConSegno16(grezzo) : grezzo;
}

// Both copies get the same value, so a fresh read does not show up as a change.
void MemorizzoEntrambi(ParametroCentralina &record, double valore)
{
    Memorizzo(record, valore, Salvato);
}

} // namespace

bool CampoMillisecondi(int campo)
{
    return IndiceMillisecondi(campo) >= 0;
}

StatoInstallazione &installazione()
{
    return statoInstallazione;
}

// The trip through text makes equal screen figures equal doubles, which the exact comparison in
// TickDaScrivere depends on.
double MillisecondiDaTick(double tick)
{
    return AttraversoFormato(shell::ConvertoTickInMs(tick), QStringLiteral("#0.00"));
}

void MemorizzoTick(Parametri &p, StatoInstallazione &stato, int campo, double tick)
{
    const double ms = MillisecondiDaTick(tick);
    MemorizzoEntrambi(p.ParametriIniettore.at(std::size_t(campo)), ms);
    const int i = IndiceMillisecondi(campo);
    // Other fields have no slot; for them only the record is filled.
    if (i >= 0)
        stato.TickLetti[std::size_t(i)] = {qint32(tick), ms};
}

void MemorizzoTick(Parametri &p, int campo, double tick)
{
    MemorizzoTick(p, statoInstallazione, campo, tick);
}

qint32 TickDaScrivere(int campo, double ms)
{
    const int i = IndiceMillisecondi(campo);
    if (i >= 0) {
        const auto &letto = statoInstallazione.TickLetti[std::size_t(i)];
        // The first test asks whether ticks were ever stored, not whether they are non-zero, so a
        // stored 0 is still sent back as 0. If the ticks read stood for 2.504 ms, the record holds
        // 2.50; while it stays 2.50 those same ticks go out, and at 2.51 the conversion takes
        // over.
        if (letto.tick && letto.millisecondi == ms)
            return *letto.tick;
    }
    return shell::ConvertoMsInTick(ms);
}

void RicordoTickScritti(int campo, qint32 tick, double ms)
{
    const int i = IndiceMillisecondi(campo);
    if (i >= 0)
        statoInstallazione.TickLetti[std::size_t(i)] = {tick, ms};
}

int LunghezzaImpianto(const Parametri &p)
{
    // Starts from the service and LID bytes.
    int n = 2;
    // These are the records DecodificoImpianto reads. One added here but not there, or the
    // reverse, makes the length test disagree with the reading.
    for (const ParametroCentralina *r : {&p.TipoImpianto, &p.SegnaleGiri, &p.AbilSensori, &p.ConfigSensori,
                                         &p.TipoCommutatore, &p.CilindrataMotore, &p.NumeroCilindri,
                                         &p.SaturazioneP1, &p.OffsetCP1, &p.AmplP1, &p.OffsetFP1,
                                         &p.OffsetCMAP, &p.AmplMAP, &p.OffsetFMAP, &p.OffsetCAcqua,
                                         &p.AmplAcqua, &p.OffsetFAcqua})
        n += r->NumByte;
    return n;
}

int LunghezzaLimiti(const Parametri &p)
{
    return 2 + Larghezza(p.LimitiGiri, 0, 16) + Larghezza(p.LimitiMAP, 0, 16) + Larghezza(p.LimitiTPS, 0, 16);
}

int LunghezzaIniettori(const Parametri &p, bool conPhi)
{
    // Phi is the last field, so leaving it out just ends the sum one field earlier: 44 bytes
    // instead of 46.
    return 2 + Larghezza(p.ParametriIniettore, 0, conPhi ? CampoPhi : CampoPhi - 1);
}

double PercentualeDaTPS(double valore)
{
    return shell::Arrotondo(shell::ConvertoTPSInPerc(valore), 0);
}

void MemorizzoTPS(Parametri &p, StatoInstallazione &stato, int indice, double grezzo)
{
    const double percentuale = PercentualeDaTPS(grezzo);
    MemorizzoEntrambi(p.LimitiTPS.at(std::size_t(indice)), percentuale);
    // Kept with the percent it gave: several raw values round to the same percent, so the percent
    // alone could not lead back to the one read.
    stato.TPSLetti.at(std::size_t(indice)) = {qint32(grezzo), percentuale};
}

void MemorizzoTPS(Parametri &p, int indice, double grezzo)
{
    MemorizzoTPS(p, statoInstallazione, indice, grezzo);
}

double TPSDaScrivere(int indice, double percentuale)
{
    const auto &letto = statoInstallazione.TPSLetti.at(std::size_t(indice));
    // Same rule as for ticks: the raw value counts only while the breakpoint still shows its
    // percent, and an empty slot leads to the conversion.
    if (letto.valore && letto.percentuale == percentuale)
        return *letto.valore;
    return shell::ConvertoPercInTPS(percentuale);
}

void RicordoTPSScritto(int indice, double grezzo, double percentuale)
{
    // The value may carry a fraction after the conversion from percent; it is rounded to the
    // nearest whole, 511.7 being kept as 512.
    statoInstallazione.TPSLetti.at(std::size_t(indice)) = {qint32(std::llround(grezzo)), percentuale};
}

void DecodificoLimiti(const Risposta &risposta, Parametri &p)
{
    // Tested before the first store, so a wrong length cannot leave the breakpoints half replaced.
    RichiedoLunghezze(risposta, {LunghezzaLimiti(p)}, "breakpoint");
    LettoreRisposta lettore(risposta);
    for (auto &record : p.LimitiGiri)
        MemorizzoEntrambi(record, ConSegno(lettore, record));
    for (auto &record : p.LimitiMAP)
        MemorizzoEntrambi(record, ConSegno(lettore, record));
    // Goes by index, unlike the two loops above, because the raw value must land in the slot of
    // its breakpoint.
    for (int i = 0; i < NumeroLimiti; ++i)
        MemorizzoTPS(p, i, ConSegno(lettore, p.LimitiTPS.at(std::size_t(i))));
}

void DecodificoImpianto(const Risposta &risposta, Parametri &p)
{
    RichiedoLunghezze(risposta, {LunghezzaImpianto(p)}, "installation");
    LettoreRisposta lettore(risposta);
    // Both lambdas advance the same reader, so the calls below must stay in the order of the
    // answer; swapping two shifts the bytes between them.
    auto senzaSegno = [&](ParametroCentralina &r) { MemorizzoEntrambi(r, lettore.SenzaSegno(r.NumByte)); };
    auto conSegno = [&](ParametroCentralina &r) { MemorizzoEntrambi(r, ConSegno(lettore, r)); };
    senzaSegno(p.TipoImpianto);
    senzaSegno(p.SegnaleGiri);
    // A byte of 0x45 ends up as 69 in the saved copy and 5 in the current one, a difference that
    // exists before anyone edits the field.
    senzaSegno(p.AbilSensori);
    // Bit 6 is no setting of the installer: the current copy drops it, the saved one keeps
    // the byte as received, so that the change test sees the difference.
    p.AbilSensori.Valore = double(int(p.AbilSensori.ValoreSalvato) & ~0x40);
    senzaSegno(p.ConfigSensori);
    senzaSegno(p.TipoCommutatore);
    conSegno(p.CilindrataMotore);
    conSegno(p.NumeroCilindri);
    for (ParametroCentralina *r : {&p.SaturazioneP1, &p.OffsetCP1, &p.AmplP1, &p.OffsetFP1, &p.OffsetCMAP,
                                   &p.AmplMAP, &p.OffsetFMAP, &p.OffsetCAcqua, &p.AmplAcqua, &p.OffsetFAcqua})
        conSegno(*r);
}

void DecodificoIniettori(const Risposta &risposta, Parametri &p)
{
    // Every word up to the gas-injection delay goes back in the writes: an answer without all
    // of them is refused. Phi is there when its whole word is; a byte short of it, or none,
    // means an ECU without Phi.
    const int conPhi = LunghezzaIniettori(p, true);
    // With two-byte fields, 44 or 45 bytes pass without Phi, 46 bring it, and 43 are refused here.
    risposta.RichiedoLunghezza(LunghezzaIniettori(p, false));
    LettoreRisposta lettore(risposta);
    for (int campo = 0; campo < NumeroCampiIniettore; ++campo) {
        auto &record = p.ParametriIniettore.at(std::size_t(campo));
        // Ticks are read unsigned, since a count above 32767 would otherwise come out negative.
        if (CampoMillisecondi(campo))
            MemorizzoTick(p, campo, lettore.SenzaSegno(record.NumByte));
        else
            MemorizzoEntrambi(record, ConSegno(lettore, record));
    }
    auto &phi = p.ParametriIniettore.at(CampoPhi);
    // Set before the two lines below, which use it to decide whether any bytes are left to read.
    installazione().PhiPresente = risposta.Lunghezza() >= conPhi;
    const double valore = installazione().PhiPresente ? lettore.SenzaSegno(phi.NumByte) : 0.0;
    MemorizzoEntrambi(phi, installazione().PhiPresente ? AttraversoFormato(valore, phi.Formato) : 0.0);
}

namespace {

namespace V = shell::CodiceVideata;

// The end of the installation screen's start list.
void ChiusuraImpianto(bool dopoLimiti)
{
    if (dopoLimiti) {
        // The next live answer finds status words 0 and 1 changed and refreshes what
        // depends on them.
        auto &precedente = stato().DatiTempoReale[1].Stato;
        precedente[0] = -1;
        precedente[1] = -1;
    }
}

FormaBraccio FormaImpianto(std::function<void(const Risposta &)> decodifico, bool dopoLimiti)
{
    FormaBraccio forma;
    forma.videata = V::T_Impianto;
    forma.codici = {CodiceLetturaImpianto};
    forma.riarmoSeRifiutata = true;
    // The breakpoints are stored only once screen and request code have been tested; the other two
    // sets are stored whatever the outcome.
    forma.memorizzoPrimaDelTest = !dopoLimiti;
    forma.decodifico = std::move(decodifico);
    // Captured by value, as the closure is called long after this function has returned.
    forma.fine = [dopoLimiti] { ChiusuraImpianto(dopoLimiti); };
    return forma;
}

} // namespace

SalvataggioImpianto SalvataggioDopoScritture(bool online, bool guidata, bool tuttoPreso)
{
    // Offline is settled first, so the other two arguments have no say: the enables are cleared
    // and the axes left alone.
    if (!online)
        return {true, false};
    if (!tuttoPreso)
        return {false, false};
    return {true, guidata};
}

void RegistroBracciImpianto(RegistroBracci &registro)
{
    Braccio limiti = CreoBraccio(FormaImpianto([](const Risposta &r) { DecodificoLimiti(r, parametri()); }, true));
    // The lambda holds its own copy of the arm because the local one ends with this function. The
    // timer stops before the screen test, so it is stopped even when the arm declines.
    registro.Registro(LidLimiti, [limiti](const Risposta &r) {
        richieste().FermoTimeOut();
        if (shell::stato().VideataAttiva != V::T_Impianto)
            return Esito::NonMia;
        return limiti(r);
    });

    Braccio impianto = CreoBraccio(FormaImpianto([](const Risposta &r) { DecodificoImpianto(r, parametri()); }, false));
    registro.Registro(LidImpianto, [impianto](const Risposta &r) {
        const int videata = shell::stato().VideataAttiva;
        // These two screens need the set as well as the answer: it is stored first, then NonMia
        // passes the answer on. A wrong length throws before that return.
        if (videata == V::Arricchim || videata == V::Diagnostica) {
            richieste().FermoTimeOut();
            DecodificoImpianto(r, parametri());
            return Esito::NonMia;
        }
        return impianto(r);
    });

    // Registered without a wrapper, since no screen needs this answer passed on to another arm.
    registro.Registro(LidIniettori,
                      CreoBraccio(FormaImpianto([](const Risposta &r) { DecodificoIniettori(r, parametri()); }, false)));
}

} // namespace ecu
