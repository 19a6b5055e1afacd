/*
 * Keeps the single live-data state of the program and fills its channel catalogue from a constant
 * table and the texts of the language file. InizializzoCanali writes the catalogue that
 * DidascaliaCanale then reads, so captions are empty until it has run. ChiaveCanale looks only at
 * the table and does not depend on that order.
 */
#include "ecu/live/DatiLive.h"

#include "shell/Stato.h"
#include "shell/Testi.h"

namespace ecu {

namespace {

constexpr int LarghezzaNome = 20;

// One defined channel of the catalogue. numByte 0 leaves the default width (channel 48,
// which is never read from an answer).
struct DefinizioneCanale
{
    // Used unchecked as an index into the catalogue, so it must stay below NumeroCanaliCatalogo.
    int id;
    const char *chiave;
    std::uint8_t numByte;
    double minimo;
    double massimo;
    const char *formato;
    std::int16_t tacche;
    std::int16_t tick;
    std::int16_t percentuale;
};

// Ids 28, 29 and 44 to 47 have no row and keep the general defaults in the catalogue.
constexpr DefinizioneCanale TabellaCanali[] = {
    {0, "P1", 2, 0, 4000, "#0", 10, 10, 2},
    {1, "MAP", 2, 0, 4000, "#0", 10, 10, 2},
    {2, "TEMPGAS", 2, -40, 130, "#0.0", 10, 10, 2},
    {3, "LIVELLOGAS", 2, 0, 100, "#0", 10, 10, 2},
    {4, "TPS", 2, 0, 100, "#0", 10, 10, 2},
    {5, "Lambda1", 2, 0, 5000, "#0", 10, 10, 2},
    {6, "Lambda2", 2, 0, 5000, "#0", 10, 10, 2},
    {7, "GIRI", 2, 0, 7000, "#0", 10, 10, 2},
    {8, "TONINJB", 2, 0, 20, "#0.00", 10, 0, 2},
    {9, "TONINJG", 2, 0, 20, "#0.00", 10, 0, 2},
    {10, "VBATT", 2, 0, 24, "#0", 10, 0, 2},
    {11, "IX", 2, 0, 16, "#0", 16, 0, 2},
    {12, "IY", 2, 0, 16, "#0", 16, 0, 2},
    {13, "TONREF", 2, 0, 100, "#0.0", 10, 10, 2},
    {14, "ALIMSENS", 2, 0, 100, "#0", 10, 10, 2},
    {15, "ABILSENS", 2, 0, 255, "#0", 7, 10, 2},
    {16, "QD", 2, 0, 1024, "#0", 7, 10, 2},
    {17, "RPMFH", 2, 0, 65536, "#0", 7, 10, 2},
    {18, "TPSFHPOS", 2, 0, 100, "#0", 10, 10, 2},
    {19, "TPSFHNEG", 2, 0, 100, "#0", 10, 10, 2},
    {20, "CORREZTPSFH", 2, 0, 100, "#0", 10, 10, 2},
    {21, "SOGLIAPOSTRANS", 2, 0, 100, "#0", 10, 10, 2},
    {22, "SOGLIANEGTRANS", 2, 0, 100, "#0", 10, 10, 2},
    {23, "VALPOSTRANS", 2, 0, 100, "#0", 10, 10, 2},
    {24, "VALNEGTRANS", 2, 0, 100, "#0", 10, 10, 2},
    {25, "LAMBDAIN", 2, 0, 100, "#0", 10, 10, 2},
    {26, "EMISONDA", 2, 0, 100, "#0", 10, 10, 2},
    {27, "PRESSBENZSTIMATA", 2, 2000, 5000, "#0", 10, 10, 2},
    {30, "STATOCOM", 1, 0, 100, "#0", 10, 0, 2},
    {31, "STATOALIM", 1, 0, 100, "#0", 10, 0, 2},
    {32, "TEMPERATURAH2O", 2, 0, 100, "#0.0", 10, 0, 2},
    {33, "STATOAUTOMAPPA", 2, 0, 255, "#0", 10, 0, 2},
    {34, "FLAGTRANS", 1, 0, 255, "#0", 10, 0, 2},
    {35, "DELTAP", 2, 0, 4000, "#0", 10, 10, 2},
    {36, "DELTAPTOT", 2, 0, 4000, "#0", 10, 10, 2},
    {37, "PRESSBENZINA", 2, 2000, 5000, "#0", 10, 10, 2},
    {38, "DCINJB", 2, 0, 100, "#0.0", 10, 0, 2},
    {39, "DCINJG", 2, 0, 100, "#0.0", 10, 0, 2},
    {40, "FLAGSTRAT", 1, 0, 255, "#0", 10, 0, 2},
    {41, "DELTAPORTATA", 2, 0, 4000, "#0.0", 10, 0, 2},
    {42, "IY_TPS", 2, 0, 16, "#0", 16, 0, 2},
    {43, "TIPO_IMP", 1, 0, 16, "#0", 16, 0, 2},
    {48, "CAMPIONI", 0, 0, 300, "#0", 6, 10, 1},
};

constexpr auto SezioneCanali = "PAR_CANALI";

// Searches by id because the gaps make position and id differ: id 30 sits at position 28. The
// pointer refers to the constant table, so it stays valid; a null one means an id without a row.
const DefinizioneCanale *Definizione(int canale)
{
    for (const DefinizioneCanale &d : TabellaCanali) {
        if (d.id == canale)
            return &d;
    }
    return nullptr;
}

} // namespace

// Assigns a fresh state over the same object, so references obtained from statoLive() remain
// valid. The catalogue is emptied too, names and formats included, and needs InizializzoCanali
// again before its captions are of use.
void StatoLive::reset()
{
    *this = StatoLive();
}

StatoLive &statoLive()
{
    // Built at the first call and shared by all callers after it.
    static StatoLive stato;
    return stato;
}

QString ChiaveCanale(int canale)
{
    const DefinizioneCanale *d = Definizione(canale);
    return d ? QString::fromLatin1(d->chiave) : QString();
}

void InizializzoCanali()
{
    auto &catalogo = statoLive().CatalogoCanali;
    // Every id gets defaults first, so those without a row still hold a usable width, range and
    // format. This pass also wipes what an earlier build left, which makes a rebuild repeatable.
    for (CanaleCatalogo &c : catalogo) {
        c.Nome = QString(LarghezzaNome, u' ');
        c.NumByte = 1;
        c.UnitaMisura.clear();
        c.Minimo = 0;
        c.Massimo = 100;
        c.Percentuale = 2;
        c.Tacche = 10;
        c.Tick = 0;
        c.Formato = QStringLiteral("#0");
    }

    const QString sezione = QString::fromLatin1(SezioneCanali);
    for (const DefinizioneCanale &d : TabellaCanali) {
        CanaleCatalogo &c = catalogo[std::size_t(d.id)];
        const QString chiave = QString::fromLatin1(d.chiave);
        // Cutting before padding gives exactly 20 characters: a name of 25 loses its last 5, one
        // of 8 gains 12 blanks.
        c.Nome = shell::LeggoTesto(sezione, chiave + QStringLiteral(".NOME"))
                     .left(LarghezzaNome)
                     .leftJustified(LarghezzaNome, u' ');
        if (d.numByte != 0)
            c.NumByte = d.numByte;
        // A quantity without a unit holds its key empty.
        c.UnitaMisura = shell::LeggoTestoAncheVuoto(sezione, chiave + QStringLiteral(".UM"));
        c.Minimo = d.minimo;
        c.Massimo = d.massimo;
        c.Percentuale = d.percentuale;
        c.Tacche = d.tacche;
        c.Tick = d.tick;
        c.Formato = QString::fromLatin1(d.formato);
    }

    // The TKR models measure the petrol pressure in bar with one decimal.
    const shell::Edizione &ed = shell::edizione();
    // Must follow the table loop, which would otherwise put back the table's 2000 to 5000 range,
    // its format and the unit of the language file for these two channels.
    if (ed.EdizioneTKR || ed.EdizioneTKRHVP) {
        const QString unita = shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_8"));
        for (int id : {Canale::PRESSBENZSTIMATA, Canale::PRESSBENZINA}) {
            CanaleCatalogo &c = catalogo[std::size_t(id)];
            c.UnitaMisura = unita;
            c.Formato = QStringLiteral("#0.0");
            c.Minimo = 20;
            c.Massimo = 60;
        }
    }
}

QString DidascaliaCanale(int canale)
{
    // The bounds test comes before at(), which throws on an index outside the array.
    if (canale < 0 || canale >= NumeroCanaliCatalogo)
        return QString();
    const CanaleCatalogo &c = statoLive().CatalogoCanali.at(std::size_t(canale));
    // Trimming removes the padding to 20 characters, so the unit follows the name directly; an id
    // without a row has an all-blank name and no unit, and gives an empty caption.
    QString testo = c.Nome.trimmed();
    if (!c.UnitaMisura.isEmpty())
        testo += QStringLiteral(" (") + c.UnitaMisura + u')';
    return testo;
}

} // namespace ecu
