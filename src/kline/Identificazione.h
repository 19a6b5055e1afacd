#pragma once
// The identity of the connected ECU, decoded from its identification answer
// 0x5A 0x80 + fields, and what the link derives from it: software version, loader level,
// diagnostics support, the ECU model and the baud-switch decision.
#include <QByteArray>
#include <QString>

#include <optional>

namespace kline {

// Texts of the identity. A blank field (all 0xFF in the answer) is an empty text; the ASCII
// fields keep every byte, 0xFF included, as a Latin-1 character.
struct IdentitaCentralina
{
    QString CodiceHardware;            // 14 characters
    QString VersioneCaricatore;        // 11: model prefix of 7 + loader number of 4 digits
    QString IdentitaTester;            // 10
    QString NumeroIdent38;             // up to 8: the number at positions 38-39
    QString DataPrimaProgrammazione;   // "dd/mm/yyyy"
    QString NumeroIdent46;             // up to 5: the number at positions 46-47
    QString NumeroIdent48;             // up to 5: the number at positions 48-49
    QString SoftwareCentralina;        // 11: family 1-5, version 6-8, variant 9-11
    QString Matricola;                 // 11, the serial number
    QString DataUltimaProgrammazione;  // "dd/mm/yyyy"
    QString Codice77;                  // 4: characters 77 to 80
    bool FlagIdentita = false;         // the ECU declares diagnostics support

    bool operator==(const IdentitaCentralina &) const = default;
};

// The hardware code, serial number and code of the ECU met before.
struct IdentitaMemorizzata
{
    QString CodiceHardware;
    QString Matricola;
    QString Codice77;
};

// The field of the kept identity an ECU that answered differs in.
enum class CampoDiverso { CodiceHardware, Matricola, Codice77 };

// Whether another ECU answered than the one kept: the first field, in the order hardware
// code, serial number, code, that differs with the blanks around left out and case aside;
// nothing for the same ECU. The software is not compared: once programmed, the same ECU runs
// another one.
std::optional<CampoDiverso> AltraCentralina(const IdentitaMemorizzata &prima, const IdentitaCentralina &ora);

// Another ECU than the one kept, as the installer is told of it: the field it differs in and
// that field's text, trimmed, in the ECU kept and in the one that answered.
struct CentralinaDiversa
{
    CampoDiverso campo = CampoDiverso::CodiceHardware;
    QString prima;
    QString ora;

    bool operator==(const CentralinaDiversa &) const = default;
};
// The check of AltraCentralina with the differing field's two texts; nothing for the same ECU.
std::optional<CentralinaDiversa> ConfrontoCentralina(const IdentitaMemorizzata &prima, const IdentitaCentralina &ora);
// The words every run and screen tells another ECU with: [IDENTIFICAZIONE] "ALTRACENTRALINA",
// the field named as the ECU information names it ([VISINF] "LABINFC.n"), then its text in the
// ECU that answered and in the one kept (a blank text as "-").
QString TestoAltraCentralina(const CentralinaDiversa &diversa);

// The identification request.
QByteArray RichiestaIdentificazione();

// Answer payload length (service byte included) up to the end of Codice77: a shorter answer
// is a failed identification.
constexpr int LunghezzaMinimaIdentificazione = 80;
// Positions of the diagnostics bytes; FlagIdentita needs the answer to hold both.
constexpr int PosizioneDiagnostica = 87;
constexpr int LunghezzaDiagnostica = 88;

// Decodes an answer payload (0x5A 0x80 ...). Nothing when it is not an identification answer
// or it is too short; no field is read past the end of the answer.
std::optional<IdentitaCentralina> DecodificoIdentificazione(const QByteArray &payload);

// The number formed by characters 6 to 8 of the software identifier (0 when they do not begin
// with a digit).
int VersioneSoftwareDa(const QString &softwareCentralina);
// The number formed by the last three characters of the loader identifier.
int LivelloCaricatoreDa(const QString &versioneCaricatore);

// Characters 2 to 7 of the hardware code all 0xFF: an ECU never programmed.
bool EcuVergine(const IdentitaCentralina &identita);

// A software identifier of erased flash (every character 0xFF) or blank: the ECU holds no
// software, as after an erase. Such an ECU is of no model; it is there to be programmed.
bool SoftwareCancellato(const QString &softwareCentralina);

// The model an ECU belongs to, from its software family (characters 1 to 5).
enum class ModelloEcu { M93, V93M, TKR, TKRHVP, Altro };
ModelloEcu ModelloDaSoftware(const QString &softwareCentralina);

// The baud switch is made for a loader level of 10 or more and a software version of 0 or
// above 8.
bool CambioBaudDovuto(int livelloCaricatore, int versioneSoftware);

} // namespace kline
