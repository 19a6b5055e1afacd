#pragma once
// Which catalogue table, index and key the lookups use for an installation: the choices
// that follow from the installation byte (TipoImpianto, parameter 161) and the RPM-signal
// source, and the cylinder-code seek shared by the identification and the information screen.
//
// Installation byte: bit 0 turbo, bit 1 CNG, bit 2 liquid injection, bit 3 semi-sequential
// injection, bit 4 direct injection.
#include <QString>

#include <optional>

namespace catalog {

// The byte as the lookups test it: the value rounded to a whole number.
int ByteImpianto(double tipoImpianto);

// INIETTORI_CNG for CNG, else INIETTORI_LPG.
QString TabellaIniettori(double tipoImpianto);
// Gaseus_Liquid key of the injector tables: 0 with direct injection, else the liquid bit.
int ChiaveIniettori(double tipoImpianto);

// Suitability flag of the fuel and aspiration: the column (LPG_Aspirato, LPG_Turbo,
// GNV_Aspirato, GNV_Turbo) and the P1 index over it (LPGA, LPGT, GNVA, GNVT).
QString ColonnaCarburante(double tipoImpianto);
QString IndiceCarburante(double tipoImpianto);
// Injection kind compared with Gaseus_Liquid of P1: 2 direct, 1 liquid, 0 gaseous.
int CodiceIniezione(double tipoImpianto);

// GIRI_SEMI for semi-sequential injection, else GIRI.
QString TabellaSegnaliGiri(double tipoImpianto);
// The preset table of a signal source without a signal list: 0 GIRI_NONCOLLEGATI,
// 2 BOBINA; empty for source 1 (its table is TabellaSegnaliGiri) and any other value.
QString TabellaPresetGiri(int segnaleGiri);
// Varodex_Semi key of BOBINA and GIRI_NONCOLLEGATI: the semi-sequential bit.
int ChiavePresetGiri(double tipoImpianto);

// The CILINDRI row of an ECU hardware code (its first 8 characters), read on the given
// connection, which the caller has opened.
struct DatiCilindri
{
    QString Codice_Prodotto;
    std::optional<double> N_Cilindri;      // nothing when Null or not a number
    std::optional<QString> Tipo;
    std::optional<bool> Modificabile;
    QString Descrizione;

    // "OEM" once trimmed and in upper case marks an OEM product; anything else, or Null, not.
    bool oem() const;
};
std::optional<DatiCilindri> CercoCilindri(const QString &codiceHardware, const QString &connessione);

} // namespace catalog
