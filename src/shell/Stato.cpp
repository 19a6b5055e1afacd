/*
 * Turns an edition text into flags and model-dependent constants, and holds the two shared objects
 * of the shell. LeggoEdizione sets the flags first, derives the model from them through modello(),
 * and copies that model's table row into the result. The model itself is not stored, so changing a
 * flag by hand changes what modello(), conLiquid() and chiaveCaption() answer but leaves the
 * copied file names and constants as they were.
 */
#include "Stato.h"

#include <QRegularExpression>
#include <QStringList>

namespace shell {

namespace {

// One row of the edition table per model.
struct RigaEdizione
{
    Modello modello;
    double tick;
    const char *estImmagine;
    const char *estParametri;
    const char *estMappe;
    const char *cartellaMappe;
    const char *cartellaMappeBase;
    std::uint32_t coloreSfondo;
    int esponenteLight;
    double costanteLight;
    const char *databaseSensori;
    const char *databaseSensoriKPW;
    const char *databaseDiagnostica;
    const char *fileProdotti;
    const char *fileProdottiLiquid;
};

// Values not fixed by the product documents, chosen here and only here:
// - the predefined-maps folder of each model (BASE_MAPS_*);
// - the light-mapping fuel constant (0.5 for every model until the real constants are known);
// - the background colours;
// - the sensor catalogue of the TKR+HVP model (the TKR files).
constexpr RigaEdizione TabellaEdizioni[] = {
    {Modello::M93, 6.510417, ".F93", ".M93", ".A93", "DVN_MAPS", "BASE_MAPS_93", 0xE0E0E0, 8, 0.5,
     "SENSORI93.MDB", "SENSORI93_KPW.MDB", "DIAGNOSTICA_93.MDB", "PRODOTTI_93.INI", "PRODOTTI_93_LIQUID.INI"},
    {Modello::V93M, 8.0, ".FW7", ".MW7", ".AW7", "DVN_MAPS", "BASE_MAPS_93M", 0xF0E0D0, 9, 0.5,
     "SENSORI93M.MDB", "SENSORI93M_KPW.MDB", "DIAGNOSTICA_93M.MDB", "PRODOTTI_93M.INI", "PRODOTTI_93M_LIQUID.INI"},
    {Modello::TKR, 8.0, ".FTK", ".MTK", ".ATK", "DVN_MAPS", "BASE_MAPS_TKR", 0xD0F0D0, 9, 0.5,
     "SENSORITKR.MDB", "SENSORITKR_KPW.MDB", "DIAGNOSTICATKR.MDB", "PRODOTTI_TKR.INI", ""},
    {Modello::TKRHVP, 8.0, ".FTK", ".MTK", ".ATK", "HVP_MAPS", "BASE_MAPS_TKRHVP", 0xD0F0F0, 9, 0.5,
     "SENSORITKR.MDB", "SENSORITKR_KPW.MDB", "DIAGNOSTICATKRHVP.MDB", "PRODOTTI_TKRHVP.INI", ""},
};

// Searches by model instead of indexing, so the order of the rows is free, except that the first
// one answers for a model without a row. The reference stays valid because the table has static
// storage.
const RigaEdizione &rigaDi(Modello modello)
{
    for (const RigaEdizione &riga : TabellaEdizioni)
        if (riga.modello == modello)
            return riga;
    return TabellaEdizioni[0];
}

} // namespace

Modello Edizione::modello() const
{
    // The order matters when several flags are set: TKRHVP before TKR before V93M, and none of the
    // three means M93.
    if (EdizioneTKRHVP)
        return Modello::TKRHVP;
    if (EdizioneTKR)
        return Modello::TKR;
    if (EdizioneV93M)
        return Modello::V93M;
    return Modello::M93;
}

bool Edizione::conLiquid() const
{
    const Modello m = modello();
    return EdizioneKPW && (m == Modello::M93 || m == Modello::V93M);
}

QString Edizione::chiaveCaption(bool offline) const
{
    const QString fine = offline ? QStringLiteral("OFF") : QString();
    switch (modello()) {
    case Modello::TKRHVP:
        return QStringLiteral("CAPTIONTKRHVP") + fine;
    case Modello::TKR:
        return QStringLiteral("CAPTIONTKR") + fine;
    case Modello::V93M:
        return QStringLiteral("CAPTIONV93M") + fine;
    case Modello::M93:
        break;
    }
    // Reached only by M93: with EdizioneDIAGV1 set the offline key is CAPTIONDIAGOFF, while online
    // it stays CAPTION. The other models ignore the flag, so TKR offline gives CAPTIONTKROFF.
    if (EdizioneDIAGV1 && offline)
        return QStringLiteral("CAPTIONDIAGOFF");
    return QStringLiteral("CAPTION") + fine;
}

StatoShell &stato()
{
    static StatoShell s;
    return s;
}

Edizione &edizione()
{
    // The first call parses a text without words, which gives M93 and no flags, so the constants
    // are filled even before ImpostoEdizione runs.
    static Edizione e = LeggoEdizione(QString());
    return e;
}

QString TestoEdizioneCompilato()
{
#ifdef EDIZIONE_TESTO
    return QStringLiteral(EDIZIONE_TESTO);
#else
    return QString();
#endif
}

Edizione LeggoEdizione(const QString &testo)
{
    static const QRegularExpression separatori(QStringLiteral("[\\s;,]+"));
    const QStringList parole = testo.toUpper().split(separatori, Qt::SkipEmptyParts);

    Edizione e;
    // "+" and "_" are not separators, so TKR+HVP and TKR_HVP arrive as one word each; TKR and HVP
    // given apart count as well, in either order.
    const bool tkrHvp = parole.contains(u"TKRHVP") || parole.contains(u"TKR+HVP") || parole.contains(u"TKR_HVP")
                        || (parole.contains(u"TKR") && parole.contains(u"HVP"));
    e.EdizioneTKRHVP = tkrHvp;
    e.EdizioneTKR = !tkrHvp && parole.contains(u"TKR");
    e.EdizioneV93M = !tkrHvp && !e.EdizioneTKR && parole.contains(u"V93M");
    e.EdizioneKPW = parole.contains(u"KPW");
    e.EdizioneQX = parole.contains(u"QX");
    e.EdizioneDIAGV1 = parole.contains(u"DIAGV1");

    // modello() reads the flags, so they must be set above this line. For "v93m kpw" the row is
    // V93M: EstImmagine becomes .FW7 and DatabaseSensori SENSORI93M_KPW.MDB.
    const RigaEdizione &riga = rigaDi(e.modello());
    e.TickCentralina = riga.tick;
    e.EstImmagine = QString::fromLatin1(riga.estImmagine);
    e.EstParametri = QString::fromLatin1(riga.estParametri);
    e.EstMappe = QString::fromLatin1(riga.estMappe);
    e.CartellaMappe = QString::fromLatin1(riga.cartellaMappe);
    e.CartellaMappeBase = QString::fromLatin1(riga.cartellaMappeBase);
    e.ColoreSfondo = riga.coloreSfondo;
    e.EsponenteLight = riga.esponenteLight;
    e.CostanteLight = riga.costanteLight;
    e.DatabaseSensori = QString::fromLatin1(e.EdizioneKPW ? riga.databaseSensoriKPW : riga.databaseSensori);
    e.DatabaseDiagnostica = QString::fromLatin1(riga.databaseDiagnostica);
    e.FileProdotti = QString::fromLatin1(riga.fileProdotti);
    e.FileProdottiLiquid = e.EdizioneKPW ? QString::fromLatin1(riga.fileProdottiLiquid) : QString();
    return e;
}

void ImpostoEdizione(const QString &testo)
{
    // Replaces the whole struct in place: references from edizione() stay valid, and nothing of
    // the former text remains.
    edizione() = LeggoEdizione(testo);
}

} // namespace shell
