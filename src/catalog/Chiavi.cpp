/*
 * Decodes the installation number into the table names, column names and keys of the catalogue
 * lookups, by testing single bits of its rounded value. These choices keep no state and touch no
 * database; CercoCilindri alone reads one, through a connection named by its caller.
 */
#include "catalog/Chiavi.h"

#include <cmath>

#include "catalog/Ricerca.h"

namespace catalog {

namespace {

// For example 10 is binary 01010, so bits 1 and 3 are set: the lookups get INIETTORI_CNG,
// GNV_Aspirato and GIRI_SEMI.
bool bit(double tipoImpianto, int n) { return (ByteImpianto(tipoImpianto) >> n) & 1; }

// Fuel (bit 1) and aspiration (bit 0) choose one of four names.
QString perCarburante(double tipoImpianto, const char *lpgA, const char *lpgT, const char *gnvA,
                      const char *gnvT)
{
    const bool cng = bit(tipoImpianto, 1);
    const bool turbo = bit(tipoImpianto, 0);
    return QString::fromLatin1(cng ? (turbo ? gnvT : gnvA) : (turbo ? lpgT : lpgA));
}

} // namespace

int ByteImpianto(double tipoImpianto)
{
    // Rounding matters because a cast alone would cut 2.9999 to 2 and lose bit 0; lround gives 3.
    return int(std::lround(tipoImpianto));
}

QString TabellaIniettori(double tipoImpianto)
{
    return bit(tipoImpianto, 1) ? QStringLiteral("INIETTORI_CNG") : QStringLiteral("INIETTORI_LPG");
}

int ChiaveIniettori(double tipoImpianto)
{
    // Bit 4 is tested first and overrides bit 2: 20 has both set and gives 0 here, but 2 in
    // CodiceIniezione, so the two keys are not interchangeable.
    return bit(tipoImpianto, 4) ? 0 : int(bit(tipoImpianto, 2));
}

QString ColonnaCarburante(double tipoImpianto)
{
    return perCarburante(tipoImpianto, "LPG_Aspirato", "LPG_Turbo", "GNV_Aspirato", "GNV_Turbo");
}

QString IndiceCarburante(double tipoImpianto)
{
    return perCarburante(tipoImpianto, "LPGA", "LPGT", "GNVA", "GNVT");
}

int CodiceIniezione(double tipoImpianto)
{
    return bit(tipoImpianto, 4) ? 2 : int(bit(tipoImpianto, 2));
}

QString TabellaSegnaliGiri(double tipoImpianto)
{
    return bit(tipoImpianto, 3) ? QStringLiteral("GIRI_SEMI") : QStringLiteral("GIRI");
}

QString TabellaPresetGiri(int segnaleGiri)
{
    switch (segnaleGiri) {
    case 0: return QStringLiteral("GIRI_NONCOLLEGATI");
    case 2: return QStringLiteral("BOBINA");
    default: return {};
    }
}

int ChiavePresetGiri(double tipoImpianto)
{
    return int(bit(tipoImpianto, 3));
}

bool DatiCilindri::oem() const
{
    return Tipo && TestoNormalizzato(*Tipo) == QStringLiteral("OEM");
}

std::optional<DatiCilindri> CercoCilindri(const QString &codiceHardware, const QString &connessione)
{
    const std::optional<Riga> r = CercoUguale(QStringLiteral("CILINDRI"), QStringLiteral("PER_CODICE"),
                                              {codiceHardware.left(8)}, connessione);
    if (!r)
        return std::nullopt;
    // A Null code or description becomes an empty text, while the other three columns stay
    // optional so that the caller can tell Null from a value.
    return DatiCilindri{r->testo(QStringLiteral("Codice_Prodotto")).value_or(QString()),
                        r->numero(QStringLiteral("N_Cilindri")), r->testo(QStringLiteral("Tipo")),
                        r->booleano(QStringLiteral("Modificabile")),
                        r->testo(QStringLiteral("Descrizione")).value_or(QString())};
}

} // namespace catalog
