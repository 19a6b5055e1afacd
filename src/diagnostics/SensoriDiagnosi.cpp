#include "diagnostics/SensoriDiagnosi.h"

#include "catalog/Catalogo.h"
#include "catalog/Ricerca.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/Parametri.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace diagnostics {

namespace {

using catalog::Condizione;
using catalog::Riga;

constexpr int P1105 = IndiceCodice("P1105");
constexpr int P1115 = IndiceCodice("P1115");
constexpr int P1120 = IndiceCodice("P1120");
constexpr int P1180 = IndiceCodice("P1180");
constexpr int P1190 = IndiceCodice("P1190");
constexpr int P1201 = IndiceCodice("P1201");
constexpr int P1232 = IndiceCodice("P1232");
constexpr int P1263 = IndiceCodice("P1263");
constexpr int P1335 = IndiceCodice("P1335");
constexpr int CodiciCilindro = 8;   // P1201..P1208 and P1263..P1284, one per cylinder

// A record's value as a whole number (halves away from zero), as its bits are taken.
long long Intero(const ecu::ParametroCentralina &p)
{
    return std::llround(p.Valore);
}

bool Bit(const ecu::ParametroCentralina &p, int bit)
{
    return (Intero(p) >> bit) & 1;
}

// A conditioning value as the catalogue stores it: a whole number, halves away from zero.
QVariant Condizionamento(const ecu::ParametroCentralina &p)
{
    return QVariant(double(Intero(p)));
}

// The suitability column of the fuel and aspiration: one of four fixed names.
QString ColonnaCarburante(const ecu::Parametri &p)
{
    static const std::array<QString, 4> colonne{QStringLiteral("LPG_Aspirato"), QStringLiteral("LPG_Turbo"),
                                                QStringLiteral("GNV_Aspirato"), QStringLiteral("GNV_Turbo")};
    return colonne[std::size_t((Bit(p.TipoImpianto, 1) ? 2 : 0) + (Bit(p.TipoImpianto, 0) ? 1 : 0))];
}

std::vector<Condizione> CondizioniCondizionamento(const QVariant &offsetC, const QVariant &ampl, const QVariant &offsetF)
{
    return {{QStringLiteral("OffsetC"), offsetC}, {QStringLiteral("Amplificazione"), ampl}, {QStringLiteral("OffsetF"), offsetF}};
}

std::optional<Riga> PrimaRiga(const QString &tabella, const std::vector<Condizione> &condizioni)
{
    std::vector<Riga> righe = catalog::SelezionoRighe(tabella, condizioni);
    if (righe.empty())
        return std::nullopt;
    return righe.front();
}

std::vector<Condizione> Con(std::vector<Condizione> a, const std::vector<Condizione> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The twenty characteristic columns: per characteristic its minimum, maximum and value
// columns (the two conversion values have a value column only).
struct ColonneCaratteristica
{
    int caratteristica;
    const char *minimo, *massimo, *valore;
};
constexpr ColonneCaratteristica Colonne[] = {
    {Caratteristica::N1, "N1_Min", "N1_Max", "N1"},
    {Caratteristica::Q1, "Q1_Min", "Q1_Max", "Q1"},
    {Caratteristica::N2, "N2_Min", "N2_Max", "N2"},
    {Caratteristica::Q2, "Q2_Min", "Q2_Max", "Q2"},
    {Caratteristica::MinFis, "MinFis_Min", "MinFis_Max", "MinFis"},
    {Caratteristica::MaxFis, "MaxFis_Min", "MaxFis_Max", "MaxFis"},
    {Caratteristica::MinConvmV, nullptr, nullptr, "MinConvmV"},
    {Caratteristica::MaxConvmV, nullptr, nullptr, "MaxConvmV"},
};

QStringList NomiColonne()
{
    QStringList nomi;
    for (const ColonneCaratteristica &c : Colonne)
        for (const char *n : {c.minimo, c.massimo, c.valore})
            if (n)
                nomi << QString::fromLatin1(n);
    return nomi;
}

// The row's values into the code's characteristics, when all twenty are there.
void CopioCaratteristiche(const std::optional<Riga> &riga, int k)
{
    if (!riga)
        return;
    static const QStringList nomi = NomiColonne();
    const std::optional<std::vector<double>> valori = riga->numeri(nomi);
    if (!valori)
        return;
    CodiceDiagnosi &codice = stato().TabellaDiagnosi.at(std::size_t(k));
    std::size_t i = 0;
    for (const ColonneCaratteristica &c : Colonne) {
        CaratteristicaDiagnosi &car = codice.Caratteristiche[std::size_t(c.caratteristica)];
        if (c.minimo) {
            car.Minimo = (*valori)[i++];
            car.Massimo = (*valori)[i++];
        }
        car.Valore = (*valori)[i++];
    }
}

void RegolaImpianto(const ecu::Parametri &p)
{
    auto &tabella = stato().TabellaDiagnosi;
    auto previsto = [&tabella](int k, bool condizione) {
        tabella.at(std::size_t(k)).PrevistoImpianto = tabella.at(std::size_t(k)).Previsto && condizione;
    };
    previsto(P1105, Bit(p.ConfigSensori, 1));
    previsto(P1120, Bit(p.AbilSensori, 0));
    const long long cilindri = Intero(p.NumeroCilindri);
    for (int c = 0; c < CodiciCilindro; ++c) {
        previsto(P1201 + c, cilindri >= c + 1);
        previsto(P1263 + c, cilindri >= c + 1);
    }
    previsto(P1232, true);
    previsto(P1335, Intero(p.SegnaleGiri) != 0);
    CodiceDiagnosi &turbo = tabella.at(std::size_t(P1232));
    if (turbo.Previsto && Bit(p.TipoImpianto, 0))
        turbo.AbilitatoDefault = false;
}

void CercoSensori(const ecu::Parametri &p)
{
    const QString colonna = ColonnaCarburante(p);
    const Condizione adatto{colonna, true};
    const QVariant uno(1.0);
    const std::vector<Condizione> standard = CondizioniCondizionamento(uno, uno, uno);

    // Gas pressure: fuel and aspiration, the kind of injection and the conditioning.
    const int iniezione = Bit(p.TipoImpianto, 4) ? 2 : (Bit(p.TipoImpianto, 2) ? 1 : 0);
    CopioCaratteristiche(
        PrimaRiga(QStringLiteral("P1"),
                  Con({adatto, {QStringLiteral("Gaseus_Liquid"), QVariant(double(iniezione))}},
                      CondizioniCondizionamento(Condizionamento(p.OffsetCP1), Condizionamento(p.AmplP1),
                                                Condizionamento(p.OffsetFP1)))),
        P1190);

    // Manifold pressure: the standard sensor when the installer calibrated it, else the
    // sensor of the stored conditioning, or the standard one when none has it.
    std::optional<Riga> map;
    if (!Bit(p.ConfigSensori, 5))
        map = PrimaRiga(QStringLiteral("MAP"),
                        Con({adatto}, CondizioniCondizionamento(Condizionamento(p.OffsetCMAP), Condizionamento(p.AmplMAP),
                                                                Condizionamento(p.OffsetFMAP))));
    if (!map)
        map = PrimaRiga(QStringLiteral("MAP"), Con({adatto}, standard));
    CopioCaratteristiche(map, P1105);

    // Gas temperature: the first sensor, whatever the installation.
    CopioCaratteristiche(catalog::PrimaRiga(QStringLiteral("TEMPERATURA_GAS")), P1180);

    // Water temperature: the sensor type gives the conditioning, 1 or 0 in all three columns.
    const QVariant tipo(Bit(p.ConfigSensori, 0) && Bit(p.ConfigSensori, 4) ? 1.0 : 0.0);
    CopioCaratteristiche(PrimaRiga(QStringLiteral("TEMPERATURA_ACQUA"), Con({adatto}, CondizioniCondizionamento(tipo, tipo, tipo))),
                         P1115);
}

} // namespace

void LeggoSensoriDiagnosi()
{
    const ecu::Parametri &p = ecu::parametri();
    RegolaImpianto(p);
    const catalog::CatalogoAperto catalogo;
    if (catalogo.aperto())
        CercoSensori(p);
}

} // namespace diagnostics
