/*
 * Keeps the one shared set of parameter records and the constant table that gives them their
 * display format, byte width and limits. Each row of the table carries a pointer to a function
 * that reaches the four descriptor fields of one element, plus an inclusive range of indexes.
 * ImpostoLimiti runs every row through applico, then applies the row for element 16 of
 * ParametriCommutazione, which is picked by model. Only descriptors are written, so the function
 * can run again on records that already hold values.
 */
#include "ecu/Parametri.h"

#include <stdexcept>
#include <tuple>
#include <type_traits>

namespace ecu {

Parametri &parametri()
{
    // Built on the first call, so code that runs during static initialization can already use it.
    // Callers share this one object and change it through the reference.
    static Parametri p;
    return p;
}

namespace {

// Works on any type with these four field names, so ParametroCentralina, ParametroEsteso and
// FormatoCella all fit although their layouts differ. The result holds references into r: writing
// to it changes the record, and r must outlive it.
template <class R>
CampiLimite campiDi(R &r)
{
    // The order must follow the members of CampiLimite. Minimo and Massimo have the same type, so
    // swapping them would still compile and would exchange the limits.
    return {r.Formato, r.NumByte, r.Minimo, r.Massimo};
}

// True when std::tuple_size is defined for G, as it is for std::array. For a single record the
// expression is ill-formed, which makes the result false instead of an error.
template <class G>
constexpr bool eVettore = requires(G g) { std::tuple_size<G>::value; };

// Applying a member pointer to an lvalue yields a reference type. The reference has to be
// stripped, because std::tuple_size has no specialization for references and every group would
// then pass for a single record.
template <auto Membro>
using TipoGruppo = std::remove_cvref_t<decltype(std::declval<Parametri &>().*Membro)>;

// Gives the element count at compile time: 21 for ParametriCommutazione, 1 for a single record
// such as TipoImpianto.
template <auto Membro>
constexpr int dimensione()
{
    // The branch must be constexpr: std::tuple_size_v does not compile for a single record, so
    // that line has to be discarded there.
    if constexpr (eVettore<TipoGruppo<Membro>>)
        return int(std::tuple_size_v<TipoGruppo<Membro>>);
    else
        return 1;
}

// Each member gets its own instantiation, yet all share one signature, which lets
// VoceLimiti::campi hold a plain function pointer to any of them. A negative index becomes a huge
// std::size_t and is rejected by at() like any other index past the end.
template <auto Membro>
CampiLimite elemento(Parametri &p, int i)
{
    auto &g = p.*Membro;
    if constexpr (eVettore<TipoGruppo<Membro>>) {
        return campiDi(g.at(std::size_t(i)));
    } else {
        // A single record answers to index 0 alone and throws the same exception type as at(), so
        // a wrong range in a row fails alike for both kinds of group.
        if (i != 0)
            throw std::out_of_range("single record indexed past 0");
        return campiDi(g);
    }
}

// Reaches a record nested in an array element: first element i, then its field Campo. With
// PuntiSerbatoio, Percentuale and i = 6 it returns the fields of the seventh point's percentage.
// The group has to be an array, since at() is called without the check made in elemento.
template <auto Membro, auto Campo>
CampiLimite campoDi(Parametri &p, int i)
{
    return campiDi((p.*Membro).at(std::size_t(i)).*Campo);
}

// Expands to the first three members of VoceLimiti (gruppo, campi, elementi); the row then
// supplies primo, ultimo, formato, numByte, minimo and massimo in that order. Name, accessor and
// size come from one token and so cannot disagree.
#define GRUPPO(nome) #nome, &elemento<&Parametri::nome>, dimensione<&Parametri::nome>()
// The name becomes "PuntiSerbatoio.Percentuale" and the size is that of the outer array, here 7.
// Each nested field needs its own row, because a row reaches one field of the element.
#define CAMPO(nome, tipo, campo) \
    #nome "." #campo, &campoDi<&Parametri::nome, &tipo::campo>, dimensione<&Parametri::nome>()

// Largest value of a signed 16-bit field. Used with a minus sign as a lower limit it gives -32767,
// so -32768 falls outside the range.
constexpr double MassimoConSegno = 32767;

// Element by element, as each screen of the tool checks and shows its values.
constexpr VoceLimiti TabellaVoci[] = {
    // Changeover (element 16 apart: it depends on the edition)
    {GRUPPO(ParametriCommutazione), 0, 0, "#0", 2, 0, 30},
    {GRUPPO(ParametriCommutazione), 1, 2, "#0.0", 2, -5, 90},
    {GRUPPO(ParametriCommutazione), 3, 3, "#0", 2, 1, 3600},
    {GRUPPO(ParametriCommutazione), 4, 4, "#0", 2, 2, 3600},
    {GRUPPO(ParametriCommutazione), 5, 5, "#0", 2, 0, 8000},
    {GRUPPO(ParametriCommutazione), 6, 6, "#0", 2, 2000, 8000},
    {GRUPPO(ParametriCommutazione), 7, 7, "#0", 2, 400, 2000},
    {GRUPPO(ParametriCommutazione), 8, 8, "#0", 2, 0, 8000},
    {GRUPPO(ParametriCommutazione), 9, 9, "#0", 2, 2000, 10000},
    {GRUPPO(ParametriCommutazione), 10, 10, "#0", 2, 400, 2000},
    {GRUPPO(ParametriCommutazione), 11, 11, "#0.0", 2, 0.2, 60},
    {GRUPPO(ParametriCommutazione), 12, 12, "#0", 2, 3, 60},
    {GRUPPO(ParametriCommutazione), 13, 13, "#0.0", 2, 0, 10},
    {GRUPPO(ParametriCommutazione), 14, 14, "#0.0", 2, 0.2, 60},
    {GRUPPO(ParametriCommutazione), 15, 15, "#0", 2, 100, 2000},
    {GRUPPO(ParametriCommutazione), 17, 17, "#0.0", 2, 50, 100},
    {GRUPPO(ParametriCommutazione), 18, 18, "#0.0", 2, 1, 100},
    {GRUPPO(ParametriCommutazione), 19, 19, "#0", 2, 700, 1000},
    {GRUPPO(ParametriCommutazione), 20, 20, "#0.0", 2, -39, -5},

    // Installation words
    {GRUPPO(TipoImpianto), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(SegnaleGiri), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(AbilSensori), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(ConfigSensori), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(TipoCommutatore), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(CilindrataMotore), 0, 0, "#0", 2, 200, 10000},
    {GRUPPO(NumeroCilindri), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(LimitiGiri), 0, 16, "#0", 2, 0, 0},
    {GRUPPO(LimitiMAP), 0, 16, "#0", 2, 0, 0},
    {GRUPPO(LimitiTPS), 0, 16, "#0", 2, -20, 120},

    // Sensor conditioning
    {GRUPPO(OffsetCP1), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(AmplP1), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(OffsetFP1), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(SaturazioneP1), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(OffsetCMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(AmplMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(OffsetFMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(ElMinimoMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(FisMinimoMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(ElSpentoMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(FisSpentoMAP), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(OffsetCAcqua), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(AmplAcqua), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(OffsetFAcqua), 0, 0, "#0", 2, 0, 0},

    // Injectors
    {GRUPPO(ParametriIniettore), 0, 0, "#0", 2, 0, MassimoConSegno},
    {GRUPPO(ParametriIniettore), 1, 11, "#0", 2, -MassimoConSegno, MassimoConSegno},
    {GRUPPO(ParametriIniettore), 12, 12, "#0", 2, 2000, 8000},
    {GRUPPO(ParametriIniettore), 13, 14, "#0", 2, -MassimoConSegno, MassimoConSegno},
    {GRUPPO(ParametriIniettore), 15, 15, "#0.00", 2, 2, 8},
    {GRUPPO(ParametriIniettore), 16, 16, "#0", 2, 500, 30000},
    {GRUPPO(ParametriIniettore), 17, 17, "#0", 2, 0, MassimoConSegno},
    {GRUPPO(ParametriIniettore), 18, 18, "#0.00", 2, 2, 8},
    {GRUPPO(ParametriIniettore), 19, 19, "#0", 2, 0, 1000},
    {GRUPPO(ParametriIniettore), 20, 20, "#0.00", 2, 0, 8},
    {GRUPPO(ParametriIniettore), 21, 21, "#0", 2, 0, 0},

    // Tank level
    {GRUPPO(ParametriSerbatoio), 0, 0, "#0", 2, 0, 0},
    {GRUPPO(ParametriSerbatoio), 1, 3, "#0", 1, 0, 0},
    {CAMPO(PuntiSerbatoio, PuntoSerbatoio, Percentuale), 0, 6, "#0", 2, 0, 0},
    {CAMPO(PuntiSerbatoio, PuntoSerbatoio, Millivolt), 0, 6, "#0", 2, 0, 0},

    // Transients and releases
    {GRUPPO(SegnaleGiriTranRil), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(AbilSensoriTranRil), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(ConfigSensoriTranRil), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(SoglieTransitori), 0, 15, "#0", 2, 2, 1000},
    {GRUPPO(PortateTransitori), 0, 15, "#0", 2, -50, 100},
    {GRUPPO(SoglieRilasci), 0, 15, "#0", 2, -1000, -2},
    {GRUPPO(PortateRilasci), 0, 15, "#0", 2, -50, 100},
    {GRUPPO(SoglieTranRil), 0, 0, "#0", 2, -1000, -1},
    {GRUPPO(SoglieTranRil), 1, 1, "#0", 2, -1, -1},
    {GRUPPO(SoglieTranRil), 2, 3, "#0", 2, 1, 10000},
    {GRUPPO(SoglieTranRil), 4, 4, "#0", 2, -1, -1},
    {GRUPPO(SoglieTranRil), 5, 5, "#0", 2, 1, 1000},
    {GRUPPO(SoglieTranRil), 6, 6, "#0", 2, -1, -1},
    {GRUPPO(SoglieTranRil), 7, 8, "#0", 2, 1, 10000},
    {GRUPPO(SoglieTranRil), 9, 9, "#0", 2, -1, -1},
    {GRUPPO(SoglieTranRil), 10, 10, "#0", 2, 1, 100},
    {GRUPPO(AbilTransitori), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(DatiRitorno), 0, 1, "#0", 2, 0, 3000},
    {GRUPPO(DatiRitorno), 2, 2, "#0.0", 2, 2, 6500},
    {GRUPPO(DatiRitorno), 3, 3, "#0", 2, 0, 10000},
    {GRUPPO(DatiRitorno), 4, 4, "#0", 1, 1, 30},
    {GRUPPO(DatiRitorno), 5, 5, "#0", 2, -80, 0},
    {GRUPPO(DatiRitorno), 6, 7, "#0", 2, 1, 5000},
    {GRUPPO(DatiRitorno), 8, 8, "#0", 2, -10000, -1},
    {GRUPPO(DatiRitorno), 9, 9, "#0", 2, 1, 50},
    {GRUPPO(DatiRitorno), 10, 10, "#0", 2, 0, 6000},
    {GRUPPO(DatiRitorno), 11, 11, "#0", 2, 0, 100},
    // Element 0 keeps its limits reversed: the transient screen accepts values between them.
    {GRUPPO(ParametriTR), 0, 0, "#0", 2, 900, -900},
    {GRUPPO(ParametriTR), 1, 1, "#0", 2, 2, 50},
    {GRUPPO(ParametriTR), 2, 2, "#0", 2, -900, 900},
    {GRUPPO(ParametriTR), 3, 3, "#0", 2, 2, 50},
    {GRUPPO(ParametriTR), 4, 4, "#0", 2, 0, 12},
    {GRUPPO(ParametriTR), 5, 5, "#0.0", 2, 0, 625},
    {GRUPPO(ParametriTR), 6, 6, "#0", 2, 100, 9000},
    {GRUPPO(ParametriTR), 7, 7, "#0", 1, 0, 1},
    {GRUPPO(AbilStrategiaOL), 0, 0, "#0", 1, 0, 1},
    {GRUPPO(ParametriOL), 0, 15, "#0", 2, 50, 150},
    {GRUPPO(DeltaOL), 0, 0, "#0", 2, 0, 100},

    // Lambda probes and deformation maps
    {GRUPPO(AbilSensoriLambda), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(NumeroSonda), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(ConfigSensoriLambda), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(SegnaleGiriLambda), 0, 0, nullptr, 1, 0, 0},
    {CAMPO(SondaLambda, ParametriSonda, ConfigSonda), 0, 1, nullptr, 1, 0, 0},
    {CAMPO(SondaLambda, ParametriSonda, LambdaMin), 0, 1, "#0", 2, 0, 0},
    {CAMPO(SondaLambda, ParametriSonda, LambdaMax), 0, 1, "#0", 2, 0, 0},
    {CAMPO(SondaLambda, ParametriSonda, SogliaLL), 0, 1, "#0", 2, 0, 0},
    {CAMPO(SondaLambda, ParametriSonda, SogliaLH), 0, 1, "#0", 2, 0, 0},
    {GRUPPO(FormatoMappaAnt), 0, 0, "#0", 2, 0, 65535},
    {GRUPPO(FormatoMappaRit), 0, 0, "#0", 2, 0, 65535},
    {GRUPPO(AsseGiriDeformazione), 0, 16, "#0", 2, 0, 0},
    {GRUPPO(AsseMAPDeformazione), 0, 16, "#0", 2, 0, 0},

    // Throttle
    {GRUPPO(AbilSensoriTPS), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(ConfigSensoriTPS), 0, 0, nullptr, 1, 0, 0},
    {GRUPPO(OffsetTPS), 0, 0, nullptr, 2, 0, 0},
    {GRUPPO(AmplTPS), 0, 0, nullptr, 2, 0, 0},
    {GRUPPO(CostanteTPS), 0, 0, nullptr, 2, 0, 0},

    // Light mapping
    {GRUPPO(ParametriLight), 0, 1, "#0", 2, 0, 0},
    {GRUPPO(ParametriLight), 2, 3, "#0", 4, 0, 0},
    {GRUPPO(ParametriLight), 4, 4, "#0", 2, 0, 0},
    {GRUPPO(ParametriLight), 5, 5, "#0.00", 2, 0, 0},
    {GRUPPO(ParametriLight), 6, 8, "#0", 1, 0, 0},
    {GRUPPO(ParametriLight), 9, 12, "#0", 2, 0, 0},
    {GRUPPO(ParametriLight), 13, 13, nullptr, 1, 0, 0},

    // RPM signal
    {GRUPPO(ParametriGiri), 0, 3, nullptr, 1, 0, 0},
    // No engine gives fewer than one pulse a cycle; one byte holds at most 255.
    {GRUPPO(ParametriGiri), 4, 4, "#0", 1, 1, 255},
    {GRUPPO(ParametriGiri), 5, 5, "#0", 2, 10, 2000},
    {GRUPPO(ParametriGiri), 6, 6, "#0.000", 2, 0, 100},
    {GRUPPO(ParametriGiri), 7, 7, "#0.000", 2, 0, 4},
    {GRUPPO(ParametriGiri), 8, 8, "#0.000", 2, 0, 100},
    {GRUPPO(ParametriGiri), 9, 9, "#0", 2, 3000, 15000},
    {GRUPPO(ParametriGiri), 10, 10, "#0.000", 2, 0, 50},
    {GRUPPO(ParametriGiri), 11, 14, "#0", 2, 0, 0},
};

// Fuel consumption threshold: a raw count on model 93, a scaled value on the other models.
constexpr VoceLimiti ConsumoModello93 = {GRUPPO(ParametriCommutazione), 16, 16, "#0", 2, 1, 30000};
// Same element and width as the row above, but with one decimal and limits of 0.1 to 9.6. Both
// rows stay out of TabellaVoci because only one of them may apply at a time.
constexpr VoceLimiti ConsumoAltriModelli = {GRUPPO(ParametriCommutazione), 16, 16, "#0.0", 2, 0.1, 9.6};

#undef GRUPPO
#undef CAMPO

// Writes one row into its elements. Nothing here compares the range with v.elementi: an index past
// the group makes the accessor throw std::out_of_range, and the elements before it keep what was
// just written.
void applico(Parametri &p, const VoceLimiti &v)
{
    // Both ends are included: a row with 0 and 16 sets 17 elements, and one with 3 and 3 sets a
    // single element.
    for (int i = v.primo; i <= v.ultimo; ++i) {
        // c is a local object, but its members are references, so the assignments below land in
        // the record itself.
        CampiLimite c = v.campi(p, i);
        // A null formato assigns an empty string instead of skipping the field, so a format set
        // earlier does not linger.
        c.Formato = v.formato ? QString::fromLatin1(v.formato) : QString();
        c.NumByte = v.numByte;
        c.Minimo = v.minimo;
        c.Massimo = v.massimo;
    }
}

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run. A caller
// that needs the limits of element 16 of ParametriCommutazione has to ask LimitiConsumo as well.
std::span<const VoceLimiti> TabellaLimiti()
{
    return TabellaVoci;
}

// Returns a reference to one of two static constants, so the caller may keep it.
const VoceLimiti &LimitiConsumo(bool modello93)
{
    return modello93 ? ConsumoModello93 : ConsumoAltriModelli;
}

// Groups without a row, such as AbilSensoriMAP or AbilArricchimento, keep the descriptors they
// had.
void ImpostoLimiti(Parametri &p, bool modello93)
{
    for (const VoceLimiti &v : TabellaVoci)
        applico(p, v);
    // No row of the table covers element 16, so this call alone sets it. Calling again with the
    // other flag replaces its whole descriptor, for example "#0" with 1 to 30000 by "#0.0" with
    // 0.1 to 9.6.
    applico(p, LimitiConsumo(modello93));
}

} // namespace ecu
