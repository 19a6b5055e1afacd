/*
 * Translates the bits of the installation type into catalogue tables, columns and keys, then turns
 * the rows found into choice lists or copies them into the shared ecu::parametri(). Each public
 * lookup that reads rows holds its own Catalogo while it works, and gives an empty list, -1 or
 * unchanged parameters when that is not open. The functions that fill parameters check a row
 * completely before the first assignment, so a refused row leaves no mixture of old and new
 * values. Limiti opens nothing itself and relies on its caller's open catalogue.
 */
#include "screens/installation/RicercheImpianto.h"

#include "catalog/Catalogo.h"
#include "catalog/Ricerca.h"
#include "ecu/Parametri.h"
#include "ecu/installation/Installazione.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace screens {

namespace {

qint64 InteroRicerca(double v)
{
    return qint64(std::llround(v));
}

// Rounds before testing, as the bit fields are held as doubles: 5 (binary 101) has bits 0 and 2
// set and bit 1 clear.
bool BitRicerca(double v, int bit)
{
    return (InteroRicerca(v) >> bit) & 1;
}

// Tests the rounded value because Aggiungo rounds the same way before sending: what matters is the
// whole number that goes into the word, -32768 and 32767 included.
bool Entra16(double v)
{
    const double r = shell::Arrotondo(v, 0);
    return r >= -32768.0 && r <= 32767.0;
}

using Catalogo = catalog::CatalogoAperto;

QString ColonnaFlag(double tipo)
{
    const bool cng = BitRicerca(tipo, 1), turbo = BitRicerca(tipo, 0);
    return QString::fromLatin1(cng ? (turbo ? "GNV_Turbo" : "GNV_Aspirato") : (turbo ? "LPG_Turbo" : "LPG_Aspirato"));
}

QString IndiceP1(double tipo)
{
    return QString::fromLatin1(BitRicerca(tipo, 1) ? (BitRicerca(tipo, 0) ? "GNVT" : "GNVA") : (BitRicerca(tipo, 0) ? "LPGT" : "LPGA"));
}

// The position in this array is the field number in ParametriIniettore, so the order must not
// change: a moved name would send its coefficient into another field.
const char *const ColonneIniettore[] = {
    "AlphaInjG", "QInjG", "DTonVBat_m1", "DTonVBat_q1", "DTonVBat_m2", "DTonVBat_q2", "DTonVBat_s",
    "DTonP1_m1", "DTonP1_q1", "DTonP1_m2", "DTonP1_q2", "DTonP1_s", "VMantInj", "SUVbat_m1",
    "SUVbat_q1", "SpeedUpMax", "DeltaP_Ref_SU", "M_SpeedUpDeltaP", "SpeedUpFreddo", "NInjSUIncreased",
};

// The 17 breakpoint columns of a LIMITI_ row, when all are numbers that fit 16 bits.
std::optional<std::vector<double>> Limiti(const QString &tabella, const QString &prefisso, int tipo)
{
    const auto riga = catalog::CercoUguale(tabella, QStringLiteral("PER_TIPO"), {tipo});
    if (!riga)
        return std::nullopt;
    QStringList colonne;
    // Columns count from 1 and the vector from 0: with prefix MAP_, column MAP_1 lands at index 0.
    for (int i = 1; i <= ecu::NumeroLimiti; ++i)
        colonne << prefisso + QString::number(i);
    auto valori = riga->numeri(colonne);
    if (!valori)
        return std::nullopt;
    for (double v : *valori) {
        if (!Entra16(v))
            return std::nullopt;
    }
    return valori;
}

} // namespace

QString TabellaIniettori(double tipoImpianto)
{
    return QString::fromLatin1(BitRicerca(tipoImpianto, 1) ? "INIETTORI_CNG" : "INIETTORI_LPG");
}

// Bit 4 is tested first and wins over bit 2: type 4 gives 1, type 20 (bits 4 and 2) gives 0.
// ChiaveSensoreP1 keeps the same order but gives 2 for type 20.
int ChiaveIniettori(double tipoImpianto)
{
    return BitRicerca(tipoImpianto, 4) ? 0 : BitRicerca(tipoImpianto, 2) ? 1 : 0;
}

int ChiaveSensoreP1(double tipoImpianto)
{
    return BitRicerca(tipoImpianto, 4) ? 2 : BitRicerca(tipoImpianto, 2) ? 1 : 0;
}

Elenco CaricoCommutatori()
{
    Elenco elenco;
    Catalogo c;
    if (!c.aperto())
        return elenco;
    for (const catalog::Riga &r : catalog::ScorroIndice(QStringLiteral("COMMUTATORI"), QStringLiteral("PER_TIPO"))) {
        const auto tipo = r.numero(QStringLiteral("Tipo_Commutatore"));
        const auto nome = r.testo(QStringLiteral("NOME"));
        if (!tipo || !nome)
            continue;
        // The delivered switches show the name the language gives them; any other its own.
        const QString chiave = nome->trimmed();
        // The trimmed name serves only as lookup key; without a text for it the name is shown as
        // the catalogue holds it, spaces included.
        elenco.voci << (shell::EsisteTesto(QStringLiteral("CATALOGO_COMMUTATORI"), chiave)
                            ? shell::LeggoTesto(QStringLiteral("CATALOGO_COMMUTATORI"), chiave) : *nome);
        elenco.dati << int(InteroRicerca(*tipo));
    }
    return elenco;
}

QStringList CaricoIniettori(double tipoImpianto)
{
    QStringList nomi;
    Catalogo c;
    if (!c.aperto())
        return nomi;
    const auto righe = catalog::SelezionoRighe(
        TabellaIniettori(tipoImpianto), {{QStringLiteral("Gaseus_Liquid"), ChiaveIniettori(tipoImpianto)}},
        QStringLiteral("NOME"));
    // Rows without a name are dropped, so a list position is not necessarily a row number;
    // CercoIniettore therefore finds its position by comparing names.
    for (const catalog::Riga &r : righe) {
        if (const auto nome = r.testo(QStringLiteral("NOME")))
            nomi << *nome;
    }
    return nomi;
}

// Goes from coefficients to row, from row to name and from name to list position, so lista should
// come from CaricoIniettori with the same installation type. Both values are rounded to whole
// numbers first: 120.4 looks for a catalogue 120.
int CercoIniettore(double tipoImpianto, double alpha, double q, const QStringList &lista)
{
    Catalogo c;
    if (!c.aperto())
        return -1;
    const auto righe = catalog::SelezionoRighe(
        TabellaIniettori(tipoImpianto),
        {{QStringLiteral("Gaseus_Liquid"), ChiaveIniettori(tipoImpianto)},
         {QStringLiteral("AlphaInjG"), double(InteroRicerca(alpha))},
         {QStringLiteral("QInjG"), double(InteroRicerca(q))}},
        QStringLiteral("NOME"));
    if (righe.empty())
        return -1;
    // Only the first row by name is tried: if it has no name, or its name is not in lista, the
    // answer is -1 even where a later row has the same two values.
    const auto nome = righe.front().testo(QStringLiteral("NOME"));
    if (!nome)
        return -1;
    const QString cercato = catalog::TestoNormalizzato(*nome);
    for (int i = 0; i < lista.size(); ++i) {
        if (catalog::TestoNormalizzato(lista[i]) == cercato)
            return i;
    }
    return -1;
}

void PrendoParametriIniettore(double tipoImpianto, const QString &nome)
{
    Catalogo c;
    if (!c.aperto())
        return;
    const auto righe = catalog::SelezionoRighe(
        TabellaIniettori(tipoImpianto),
        {{QStringLiteral("Gaseus_Liquid"), ChiaveIniettori(tipoImpianto)},
         {QStringLiteral("NOME"), nome, catalog::Condizione::Tipo::UgualeTesto}});
    if (righe.empty())
        return;
    QStringList colonne;
    for (const char *colonna : ColonneIniettore)
        colonne << QString::fromLatin1(colonna);
    // Phi comes last and so sits at index 20 of valori, while its place in ParametriIniettore is
    // CampoPhi; the two numberings must not be mixed up in the loops below.
    colonne << QStringLiteral("Phi");
    const auto valori = righe.front().numeri(colonne);
    if (!valori)
        return;
    // Fields 0..19 and Phi; the millisecond fields must give ticks of 16 bits, Phi an
    // unsigned word, the others a signed one.
    for (int i = 0; i <= 20; ++i) {
        const double v = (*valori)[std::size_t(i)];
        const int campo = i == 20 ? ecu::CampoPhi : i;
        // The range is tested on what the ECU word will hold: for millisecond fields that is the
        // ticks after conversion, 0 to 65535, not the milliseconds stored in Valore.
        const bool entra = ecu::CampoMillisecondi(campo)
                               ? shell::ConvertoMsInTick(v) >= 0 && shell::ConvertoMsInTick(v) <= 65535
                           : campo == ecu::CampoPhi ? shell::Arrotondo(v, 0) >= 0 && shell::Arrotondo(v, 0) <= 65535
                                                    : Entra16(v);
        if (!entra)
            return;
    }
    auto &campi = ecu::parametri().ParametriIniettore;
    for (int i = 0; i < 20; ++i)
        campi[std::size_t(i)].Valore = (*valori)[std::size_t(i)];
    campi[ecu::CampoPhi].Valore = (*valori)[20];
}

QStringList CaricoCilindri(const QString &codiceHardware)
{
    QStringList voci;
    Catalogo c;
    if (!c.aperto())
        return voci;
    const auto riga = catalog::CercoUguale(QStringLiteral("CILINDRI"), QStringLiteral("PER_CODICE"), {codiceHardware});
    if (!riga)
        return voci;
    const auto n = riga->numero(QStringLiteral("N_Cilindri"));
    if (!n)
        return voci;
    // 3 and 4 are offered for any numeric count, the rest only up to it: a count of 6 gives 3, 4,
    // 5, 6.
    voci << QStringLiteral("3") << QStringLiteral("4");
    for (int k : {5, 6, 8}) {
        if (*n >= k)
            voci << QString::number(k);
    }
    return voci;
}

void PrendoCoefficientiMAP(double configurazione, double tipoImpianto)
{
    if (!BitRicerca(configurazione, 1))
        return;   // no MAP sensor: the catalogue is not even opened
    Catalogo c;
    // Configuration 2 goes on to the search; 34 (bits 1 and 5) stops here, leaving the user's own
    // calibration untouched.
    if (!c.aperto() || BitRicerca(configurazione, 5))
        return;
    const QStringList colonne = {QStringLiteral("OffsetC"), QStringLiteral("Amplificazione"), QStringLiteral("OffsetF")};
    for (const catalog::Riga &r : catalog::SelezionoRighe(QStringLiteral("MAP"), {{ColonnaFlag(tipoImpianto), true}})) {
        // The rows taken are those with a coefficient other than 1: the rows of a sensor
        // calibrated by the user (all three 1) are passed over, and so is a row whose only
        // coefficients besides the empty ones are 1, as an empty value differs from nothing.
        const bool diverso = std::any_of(colonne.begin(), colonne.end(), [&r](const QString &colonna) {
            const std::optional<double> x = r.numero(colonna);
            return x && *x != 1;
        });
        if (!diverso)
            continue;
        const auto v = r.numeri(colonne);
        // The first row that differs decides. With 5, empty, 1 it is chosen for the 5, then
        // refused for the empty value, and no later row is tried.
        if (!v || !Entra16((*v)[0]) || !Entra16((*v)[1]) || !Entra16((*v)[2]))
            return;
        auto &p = ecu::parametri();
        p.OffsetCMAP.Valore = (*v)[0];
        p.AmplMAP.Valore = (*v)[1];
        p.OffsetFMAP.Valore = (*v)[2];
        return;
    }
}

void PrendoCoefficientiP1(double tipoImpianto)
{
    Catalogo c;
    if (!c.aperto())
        return;
    const auto riga = catalog::CercoUguale(QStringLiteral("P1"), IndiceP1(tipoImpianto), {ChiaveSensoreP1(tipoImpianto), true});
    if (!riga)
        return;
    const auto v = riga->numeri({QStringLiteral("OffsetC"), QStringLiteral("Amplificazione"), QStringLiteral("OffsetF"),
                                 QStringLiteral("P1Saturazione")});
    if (!v)
        return;
    for (double x : *v) {
        if (!Entra16(x))
            return;
    }
    auto &p = ecu::parametri();
    p.OffsetCP1.Valore = (*v)[0];
    p.AmplP1.Valore = (*v)[1];
    p.OffsetFP1.Valore = (*v)[2];
    p.SaturazioneP1.Valore = (*v)[3];
    const bool differenziale = riga->booleano(QStringLiteral("Differenziale")).value_or(false);
    const qint64 abil = InteroRicerca(p.AbilSensori.Valore);
    // Touches bit 7 alone: 5 becomes 133 with a differential sensor, and 133 goes back to 5
    // without one. An empty Differenziale counts as false, so it clears the bit and does not
    // refuse the row.
    p.AbilSensori.Valore = double(differenziale ? abil | 0x80 : abil & ~qint64(0x80));
}

// Fills four parallel lists, one entry in each per accepted row, so one position selects name,
// minimum, maximum and value of the same signal. Rows are tested before the first append, which
// keeps the lists equally long even when the fill stops early.
SegnaliGiri CaricoSegnaliGiri(double tipoImpianto)
{
    SegnaliGiri l;
    Catalogo c;
    if (!c.aperto())
        return l;
    const QString tabella = QString::fromLatin1(BitRicerca(tipoImpianto, 3) ? "GIRI_SEMI" : "GIRI");
    auto testo = [](int cifra) {
        return shell::LeggoTesto(QStringLiteral("SEGNALEGIRI"), QStringLiteral("TIPOSEGNALE.%1").arg(cifra));
    };
    auto intero = [](const std::optional<double> &v) { return v ? QString::number(InteroRicerca(*v)) : QStringLiteral("-1"); };
    for (const catalog::Riga &r : catalog::ScorroIndice(tabella, QStringLiteral("PER_IMPULSI"))) {
        const auto impulsi = r.numero(QStringLiteral("ImpulsiRPM"));
        if (!impulsi)
            continue;
        const auto valore = r.testo(QStringLiteral("Valore_Segnale"));
        if (!valore)
            break;   // a row without its signal value ends the fill
        const auto tipoSegnale = r.numero(QStringLiteral("Tipo_Segnale"));
        const int dato = int(InteroRicerca(*impulsi));
        l.minimi.voci << intero(r.numero(QStringLiteral("Impulsi_Min")));
        l.minimi.dati << 0;
        l.massimi.voci << intero(r.numero(QStringLiteral("Impulsi_Max")));
        l.massimi.dati << dato;
        l.valori.voci << *valore;
        l.valori.dati << int(InteroRicerca(tipoSegnale.value_or(-1)));
        QString nome;
        // Type 0 puts the value before the text, type 1 after it; any other type, or none, shows
        // text 2 without the value.
        if (tipoSegnale && *tipoSegnale == 0)
            nome = valore->trimmed() + u' ' + testo(0);
        else if (tipoSegnale && *tipoSegnale == 1)
            nome = testo(1).trimmed() + u' ' + valore->trimmed();
        else
            nome = testo(2).trimmed();
        l.nomi.voci << nome;
        l.nomi.dati << dato;
    }
    return l;
}

// Each table is taken or refused separately: a bad LIMITI_GIRI row leaves the engine-speed
// breakpoints as they were, and the throttle and MAP ones can still be filled.
void PrendoLimitiDefault(double tipoImpianto)
{
    Catalogo c;
    if (!c.aperto())
        return;
    auto &p = ecu::parametri();
    if (shell::stato().ProceduraGuidataAttiva) {
        if (const auto giri = Limiti(QStringLiteral("LIMITI_GIRI"), QStringLiteral("Giri_"), 0)) {
            for (int i = 0; i < ecu::NumeroLimiti; ++i)
                p.LimitiGiri[std::size_t(i)].Valore = (*giri)[std::size_t(i)];
        }
        if (const auto tps = Limiti(QStringLiteral("LIMITI_TPS"), QStringLiteral("TPS_"), 0)) {
            // The parameters hold throttle in percent, so the catalogue number is converted here,
            // after Limiti has checked it unconverted.
            for (int i = 0; i < ecu::NumeroLimiti; ++i)
                p.LimitiTPS[std::size_t(i)].Valore = shell::ConvertoTPSInPerc((*tps)[std::size_t(i)]);
        }
    }
    if (const auto map = Limiti(QStringLiteral("LIMITI_MAP"), QStringLiteral("MAP_"), BitRicerca(tipoImpianto, 0) ? 1 : 0)) {
        for (int i = 0; i < ecu::NumeroLimiti; ++i)
            p.LimitiMAP[std::size_t(i)].Valore = (*map)[std::size_t(i)];
    }
}

} // namespace screens
