/*
 * Works out limits, key handling, checks and layout for the two calibration boxes, on the code and
 * parameter tables of the shared diagnostics state. Field numbers are turned into table entries
 * first, then the limits found there drive both the keys a field takes and the checks on OK. The
 * checks change nothing and return the first failure, while the two Prendo functions write to the
 * tables without checking, so they belong after a check that found nothing.
 */
#include "diagnostics/BoxDiagnosi.h"

#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Conversioni.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/Units.h"
#include "shell/Conversioni.h"

#include <cmath>

namespace diagnostics {

namespace {

constexpr int P1601 = IndiceCodice("P1601");
constexpr int P1604 = IndiceCodice("P1604");
constexpr int P1605 = IndiceCodice("P1605");
constexpr int P2531 = IndiceCodice("P2531");
constexpr int Cilindri[] = {IndiceCodice("P1263"), IndiceCodice("P1266"), IndiceCodice("P1269"),
                            IndiceCodice("P1272"), IndiceCodice("P1275"), IndiceCodice("P1278"),
                            IndiceCodice("P1281"), IndiceCodice("P1284")};

// Position is the field number of the box, value is the index in the table; every access to a
// characteristic goes through this map because the two orders differ.
constexpr int CampoCaratteristica[PrimoSlotBox] = {
    Caratteristica::N1,        Caratteristica::Q1,        Caratteristica::N2,     Caratteristica::Q2,
    Caratteristica::MinConvmV, Caratteristica::MaxConvmV, Caratteristica::MinFis, Caratteristica::MaxFis};

// Both this and aggiuntivo use at(), so an index outside the table throws instead of touching
// other memory.
CodiceDiagnosi &codice(int k)
{
    return stato().TabellaDiagnosi.at(std::size_t(k));
}

ParametroAggiuntivo &aggiuntivo(int n)
{
    return stato().ParametriAggiuntivi.at(std::size_t(n));
}

double Numero(const QString &testo)
{
    return shell::ConvertoTestoInNumero(testo);
}

} // namespace

int CaratteristicaDelCampo(int campo)
{
    return CampoCaratteristica[campo];
}

int ParametroDelloSlot(int k, int j)
{
    const int n = codice(k).P_Agg[std::size_t(j)];
    // The range test must come before aggiuntivo(n): a slot holding 0 stops there and counts as
    // hidden, as does one whose parameter is not used.
    return n >= 1 && n <= NumeroAggiuntivi && aggiuntivo(n).Usato ? n : 0;
}

LimitiCampo LimitiDelCampo(int k, int campo, int carburante)
{
    if (campo < PrimoSlotBox) {
        const CaratteristicaDiagnosi &c = codice(k).Caratteristiche[std::size_t(CaratteristicaDelCampo(campo))];
        return {c.Minimo, c.Massimo};
    }
    const int n = ParametroDelloSlot(k, campo - PrimoSlotBox);
    // The default limits are 0 and 0, which limitato() reads as no limits, so a hidden slot is not
    // checked and takes no minus sign.
    if (n == 0)
        return {};
    const ParametroAggiuntivo &a = aggiuntivo(n);
    return {a.Minimo[std::size_t(carburante)], a.Massimo[std::size_t(carburante)]};
}

EffettoTasto TastoNumerico(int ascii, const QString &testo, LimitiCampo limiti)
{
    if (ascii == platform::key::Space)
        return EffettoTasto::Svuoto;
    if (ascii == platform::key::Return)
        return EffettoTasto::Avanti;
    if (ascii == platform::key::Back || (ascii >= '0' && ascii <= '9'))
        return EffettoTasto::Accetto;
    if (ascii == '-' && limiti.minimo < 0 && limiti.limitato() && !testo.contains(u'-'))
        return EffettoTasto::Accetto;
    // A decimal point or comma ends here too, so only whole numbers can be typed.
    return EffettoTasto::Ingoio;
}

QString TestoCampoLasciato(const QString &testo)
{
    return TestoMostrato(Numero(testo));
}

bool CodiceCilindro(int k)
{
    for (int c : Cilindri)
        if (c == k)
            return true;
    return false;
}

int ParametroDelTempo(int k)
{
    return CodiceCilindro(k) ? 22 : k == P2531 ? 33 : 0;
}

std::optional<double> TempoRicercaErrore(int k, const QString &testoN1, std::optional<double> slot)
{
    if (k == P1601 || k == P1604 || k == P1605)
        return std::nullopt;
    const double n1 = Numero(testoN1);
    const int n = ParametroDelTempo(k);
    // With no parameter the code's own T_Sampling counts, so n is never 0 where aggiuntivo(n) is
    // read. For a cylinder code with N1 at 50 and parameter 22 at 2, a x 120 is 240 and the time
    // is 50 x 240 / 1000 = 12.
    const double a = n == 0 ? codice(k).T_Sampling : slot.value_or(aggiuntivo(n).Valore);
    return CalcoloProporzione(n1, CodiceCilindro(k) ? a * 120 : a, 1000);
}

std::optional<int> ControlloBoxDati(int k, const CampiBox &campi, int carburante)
{
    const CodiceDiagnosi &cod = codice(k);
    const auto car = [&cod](int campo) -> const CaratteristicaDiagnosi & {
        return cod.Caratteristiche[std::size_t(CaratteristicaDelCampo(campo))];
    };
    const auto nelCampo = [&](int campo) {
        const CaratteristicaDiagnosi &c = car(campo);
        // Equal limits mean that the field has none, so it passes whatever its text holds.
        if (!c.Usato || c.Minimo == c.Massimo)
            return true;
        const double v = Numero(campi[std::size_t(campo)]);
        return v >= c.Minimo && v <= c.Massimo;
    };
    // The pair (basso, alto) in order: alto not below basso, when both are used and limited.
    const auto inOrdine = [&](int basso, int alto) {
        const CaratteristicaDiagnosi &b = car(basso), &a = car(alto);
        if (!b.Usato || !a.Usato || b.Minimo == b.Massimo || a.Minimo == a.Massimo)
            return true;
        return Numero(campi[std::size_t(alto)]) >= Numero(campi[std::size_t(basso)]);
    };
    // N1 is the count and Q1 its threshold: N1 must not lie below Q1 (P1601 counts the other way).
    struct Passo { int campo; int basso; int alto; bool coppia; };
    // Each pair comes after the single checks of both its fields, so a failed pair means that both
    // numbers lie within their own limits. With Q1 at 5 and N1 at 3, both within limits, the third
    // step finds 3 below 5 and returns field 0. Keep this order, since callers can tell the two
    // kinds of failure apart only through it.
    const Passo passi[] = {
        {0, 0, 0, false}, {1, 0, 0, false}, {0, 1, 0, true},
        {2, 0, 0, false}, {3, 0, 0, false}, {2, 3, 2, true},
        {4, 0, 0, false}, {5, 0, 0, false}, {4, 4, 5, true},
        {6, 0, 0, false}, {7, 0, 0, false}, {6, 6, 7, true},
    };
    // For P1601 the order of N1 with Q1 and of N2 with Q2 is not checked; its single limits and
    // its minimum and maximum pairs still are.
    for (const Passo &p : passi) {
        if (!p.coppia) {
            if (!nelCampo(p.campo))
                return p.campo;
        } else if ((p.campo == 4 || p.campo == 6 || k != P1601) && !inOrdine(p.basso, p.alto)) {
            return p.campo;
        }
    }
    for (int j = 0; j < NumeroAggiuntiviCodice; ++j) {
        const LimitiCampo l = LimitiDelCampo(k, PrimoSlotBox + j, carburante);
        if (ParametroDelloSlot(k, j) == 0 || !l.limitato())
            continue;
        const double v = Numero(campi[std::size_t(PrimoSlotBox + j)]);
        if (v < l.minimo || v > l.massimo)
            return PrimoSlotBox + j;
    }
    return std::nullopt;
}

std::optional<CoppiaCampi> CoppiaDelCampo(int campo)
{
    // Only the fields that ControlloBoxDati returns for a failed pair have an entry; 1, 3, 5 and 7
    // can fail only on their own limits, so they give nothing.
    switch (campo) {
    case 0: case 2: return CoppiaCampi{campo, campo + 1};
    case 4: case 6: return CoppiaCampi{campo + 1, campo};
    default: return std::nullopt;
    }
}

void PrendoBoxDati(int k, const CampiBox &campi, bool buzzer, bool ricommutazione, bool spia)
{
    CodiceDiagnosi &cod = codice(k);
    for (int campo = 0; campo < PrimoSlotBox; ++campo)
        cod.Caratteristiche[std::size_t(CaratteristicaDelCampo(campo))].Testo =
            ecu::TestoADestra(campi[std::size_t(campo)].trimmed());
    cod.Buzzer.Attiva = buzzer ? 1 : 0;
    cod.Switch_Gasoline.Attiva = ricommutazione ? 1 : 0;
    cod.Spia_Check.Attiva = spia ? 1 : 0;
    // A hidden slot is passed over, so the text left in its field does not reach the parameter
    // table.
    for (int j = 0; j < NumeroAggiuntiviCodice; ++j)
        if (const int n = ParametroDelloSlot(k, j))
            aggiuntivo(n).Valore = Numero(campi[std::size_t(PrimoSlotBox + j)]);
}

// ---- the additional-parameters box ----------------------------------------------------------

std::vector<int> AggiuntiviElencati()
{
    std::vector<int> r;
    for (int n = 1; n <= NumeroAggiuntivi; ++n)
        if (aggiuntivo(n).Usato && !aggiuntivo(n).Associato)
            r.push_back(n);
    return r;
}

DisposizioneAggiuntivi DispongoAggiuntivi(const std::vector<int> &elencati, int larghezza)
{
    DisposizioneAggiuntivi dis;
    const int m = int(elencati.size());
    if (m == 0)
        return dis;
    // Rounds up to whole columns. Twelve parameters in a width of 10000 give (12 + 10) / 11 = 2
    // columns, a margin of 200 and a column width of (10000 - 600) / 2 = 4700; the twelfth row
    // opens the second column at 200 + 4700 + 200 = 5100, top 360.
    dis.colonne = (m + RigheColonnaAggiuntivi - 1) / RigheColonnaAggiuntivi;
    dis.margine = 0.02 * larghezza;
    dis.larghezza = (larghezza - (dis.colonne + 1) * dis.margine) / dis.colonne;
    double sinistra = dis.margine;
    int alto = 0;
    for (int r = 0; r < m; ++r) {
        if (r % RigheColonnaAggiuntivi == 0) {
            if (r > 0)
                sinistra += dis.larghezza + dis.margine;
            alto = 360;
        } else {
            alto += 360;
        }
        // Only the stored edge is rounded; sinistra stays a double so that rounding does not add
        // up from column to column.
        dis.righe.push_back({elencati[std::size_t(r)], int(std::lround(sinistra)), alto});
    }
    return dis;
}

std::optional<ErroreAggiuntivo> ControlloAggiuntivi(const std::vector<std::pair<int, QString>> &campi, int carburante)
{
    for (const auto &[n, testo] : campi) {
        if (n < 1 || n > NumeroAggiuntivi)
            continue;
        // Tested before the conversion, so that a text that is no number is reported as such and
        // not as a value out of limits.
        if (!ecu::TestoNumerico(testo))
            return ErroreAggiuntivo{n, false};
        const ParametroAggiuntivo &a = aggiuntivo(n);
        const double v = Numero(testo);
        if (v < a.Minimo[std::size_t(carburante)] || v > a.Massimo[std::size_t(carburante)])
            return ErroreAggiuntivo{n, true};
    }
    return std::nullopt;
}

void PrendoAggiuntivi(const std::vector<std::pair<int, QString>> &campi)
{
    for (const auto &[n, testo] : campi)
        if (n >= 1 && n <= NumeroAggiuntivi)
            aggiuntivo(n).Valore = Numero(testo);
}

} // namespace diagnostics
