/*
 * Builds the request for the ECU's identification and turns the answer into texts, then draws
 * conclusions from those texts. Decoding is driven by a table of positions, after one length check
 * that covers all of it. The later checks take the decoded texts, not the payload, so they depend
 * on 0xFF bytes surviving in text fields as the character U+00FF. A second table pairs kept and
 * answered fields, and serves both the comparison with a remembered ECU and the wording of the
 * difference. The functions here keep no state between calls.
 */
#include "Identificazione.h"

#include "kline/Servizi.h"
#include "shell/Testi.h"

#include <algorithm>
#include <array>

namespace kline {

namespace {

enum class Formato { Testo, Numero16, Data };

// Where each field lies in the answer payload, positions counted from 1 (byte 1 is 0x5A,
// byte 2 the option 0x80).
struct CampoIdentita
{
    QString IdentitaCentralina::*campo;
    int posizione;
    int lunghezza;   // bytes in the answer
    Formato formato;
};

// The last field ends at 77 + 4 - 1 = 80, which is LunghezzaMinimaIdentificazione, so the length
// check made before decoding covers every row. A row reaching further needs that minimum raised,
// because Decodifico indexes the bytes of numbers and dates directly. Position 76 belongs to no
// field.
constexpr std::array<CampoIdentita, 11> Tracciato = {{
    {&IdentitaCentralina::CodiceHardware, 3, 14, Formato::Testo},
    {&IdentitaCentralina::VersioneCaricatore, 17, 11, Formato::Testo},
    {&IdentitaCentralina::IdentitaTester, 28, 10, Formato::Testo},
    {&IdentitaCentralina::NumeroIdent38, 38, 2, Formato::Numero16},
    {&IdentitaCentralina::DataPrimaProgrammazione, 40, 4, Formato::Data},
    {&IdentitaCentralina::NumeroIdent46, 46, 2, Formato::Numero16},
    {&IdentitaCentralina::NumeroIdent48, 48, 2, Formato::Numero16},
    {&IdentitaCentralina::SoftwareCentralina, 50, 11, Formato::Testo},
    {&IdentitaCentralina::Matricola, 61, 11, Formato::Testo},
    {&IdentitaCentralina::DataUltimaProgrammazione, 72, 4, Formato::Data},
    {&IdentitaCentralina::Codice77, 77, 4, Formato::Testo},
}};

bool TuttiFF(const QByteArray &b)
{
    // The cast matters where char is signed: there the byte 0xFF reads as -1 and would never equal
    // 0xFF.
    for (char c : b)
        if (std::uint8_t(c) != 0xFF)
            return false;
    return true;
}

QString Decodifico(const QByteArray &b, Formato formato)
{
    switch (formato) {
    case Formato::Testo:
        return QString::fromLatin1(b);
    case Formato::Numero16: {
        if (TuttiFF(b))
            return {};
        // Low byte first, unlike the year of a date: bytes 0x34 0x12 give 0x1234, shown as "4660".
        return QString::number(std::uint8_t(b[0]) | (std::uint8_t(b[1]) << 8));
    }
    case Formato::Data: {
        if (TuttiFF(b))
            return {};
        // The year comes high byte first, then month, then day, all plain binary: 07 D8 03 0F
        // gives "15/03/2008".
        const int anno = (std::uint8_t(b[0]) << 8) | std::uint8_t(b[1]);
        return QStringLiteral("%1/%2/%3")
            .arg(std::uint8_t(b[3]), 2, 10, QLatin1Char('0'))
            .arg(std::uint8_t(b[2]), 2, 10, QLatin1Char('0'))
            .arg(anno, 4, 10, QLatin1Char('0'));
    }
    }
    return {};
}

// The fields of the kept identity, each beside its field of the identification, in the order
// they are compared, with the number of its label on the ECU information screen.
struct CampoMemorizzato
{
    QString IdentitaMemorizzata::*memorizzato;
    QString IdentitaCentralina::*identificato;
    CampoDiverso campo;
    int etichetta;   // [VISINF] "LABINFC." + the number
};

constexpr std::array<CampoMemorizzato, 3> CampiMemorizzati = {{
    {&IdentitaMemorizzata::CodiceHardware, &IdentitaCentralina::CodiceHardware, CampoDiverso::CodiceHardware, 0},
    {&IdentitaMemorizzata::Matricola, &IdentitaCentralina::Matricola, CampoDiverso::Matricola, 8},
    {&IdentitaMemorizzata::Codice77, &IdentitaCentralina::Codice77, CampoDiverso::Codice77, 9},
}};

// The number a text begins with, leading blanks skipped; 0 when none.
int NumeroIniziale(const QString &testo)
{
    int valore = 0;
    int i = 0;
    while (i < testo.size() && testo[i] == u' ')
        ++i;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; the limit of 128 keeps only ASCII ones.
    for (; i < testo.size() && testo[i].isDigit() && testo[i].unicode() < 128; ++i)
        valore = valore * 10 + (testo[i].unicode() - '0');
    return valore;
}

} // namespace

QByteArray RichiestaIdentificazione()
{
    return QByteArray(1, char(ServizioIdentificazione)) + char(0x80);
}

std::optional<IdentitaCentralina> DecodificoIdentificazione(const QByteArray &payload)
{
    // The size is tested first, so the two byte reads never fall outside a short or empty payload.
    if (payload.size() < LunghezzaMinimaIdentificazione || std::uint8_t(payload[0]) != 0x5A
        || std::uint8_t(payload[1]) != 0x80)
        return std::nullopt;

    IdentitaCentralina identita;
    for (const auto &c : Tracciato)
        identita.*c.campo = Decodifico(payload.mid(c.posizione - 1, c.lunghezza), c.formato);

    // An answer of 80 to 87 bytes is still a valid identification; its flag just stays false. With
    // 0xC4 at position 87 the next byte does not matter, while 0x01 also needs at least 16 at
    // position 88.
    if (payload.size() >= LunghezzaDiagnostica) {
        const auto byte87 = std::uint8_t(payload[PosizioneDiagnostica - 1]);
        const auto byte88 = std::uint8_t(payload[LunghezzaDiagnostica - 1]);
        identita.FlagIdentita = byte87 == 0xC4 || (byte87 == 0x01 && byte88 >= 16);
    }
    return identita;
}

int VersioneSoftwareDa(const QString &softwareCentralina)
{
    return NumeroIniziale(softwareCentralina.mid(5, 3));
}

int LivelloCaricatoreDa(const QString &versioneCaricatore)
{
    // "0012" at the end gives "012", so level 12. An identifier ending in 0xFF characters gives 0,
    // which rules out the baud switch.
    return NumeroIniziale(versioneCaricatore.right(3));
}

std::optional<CentralinaDiversa> ConfrontoCentralina(const IdentitaMemorizzata &prima, const IdentitaCentralina &ora)
{
    for (const CampoMemorizzato &c : CampiMemorizzati) {
        const QString tenuto = (prima.*c.memorizzato).trimmed();
        const QString risposto = (ora.*c.identificato).trimmed();
        // A field empty on one side only counts as different. The search stops at the first
        // difference, so an ECU with another hardware code and another serial number is reported
        // for the hardware code alone.
        if (risposto.compare(tenuto, Qt::CaseInsensitive) != 0)
            return CentralinaDiversa{c.campo, tenuto, risposto};
    }
    return std::nullopt;
}

std::optional<CampoDiverso> AltraCentralina(const IdentitaMemorizzata &prima, const IdentitaCentralina &ora)
{
    const std::optional<CentralinaDiversa> diversa = ConfrontoCentralina(prima, ora);
    return diversa ? std::optional<CampoDiverso>(diversa->campo) : std::nullopt;
}

QString TestoAltraCentralina(const CentralinaDiversa &diversa)
{
    // The result is used without a test for the end, so each CampoDiverso value must keep its row
    // in CampiMemorizzati.
    const auto c = std::find_if(CampiMemorizzati.begin(), CampiMemorizzati.end(),
                                [&diversa](const CampoMemorizzato &m) { return m.campo == diversa.campo; });
    const QString campo = shell::LeggoTesto(QStringLiteral("VISINF"), QStringLiteral("LABINFC.%1").arg(c->etichetta));
    const auto mostrato = [](const QString &testo) { return testo.isEmpty() ? QStringLiteral("-") : testo; };
    return shell::CompongoTesto(QStringLiteral("IDENTIFICAZIONE"), QStringLiteral("ALTRACENTRALINA"),
                                {campo, mostrato(diversa.ora), mostrato(diversa.prima)});
}

bool EcuVergine(const IdentitaCentralina &identita)
{
    const QString parte = identita.CodiceHardware.mid(1, 6);
    // Without this test an empty or short code would pass the loop below and count as never
    // programmed.
    if (parte.size() < 6)
        return false;
    for (QChar c : parte)
        if (c.unicode() != 0xFF)
            return false;
    return true;
}

bool SoftwareCancellato(const QString &softwareCentralina)
{
    // Erased, blank and zero characters may be mixed, and an empty identifier also counts as
    // erased.
    for (QChar c : softwareCentralina)
        if (c.unicode() != 0xFF && c != u' ' && c != QChar(0))
            return false;
    return true;
}

ModelloEcu ModelloDaSoftware(const QString &softwareCentralina)
{
    // Longer prefixes first: "V93M" before "V93", "TKRH" before "TKR".
    struct Famiglia { const char *prefisso; ModelloEcu modello; };
    static constexpr std::array<Famiglia, 4> Famiglie = {{
        {"V93M", ModelloEcu::V93M},
        {"TKRH", ModelloEcu::TKRHVP},
        {"TKR", ModelloEcu::TKR},
        {"V93", ModelloEcu::M93},
    }};
    const QString famiglia = softwareCentralina.left(5);
    // The first match wins, whatever the case: "tkrh1" gives TKRHVP and "TKR01" gives TKR. An
    // erased identifier matches no prefix and ends as Altro.
    for (const auto &f : Famiglie)
        if (famiglia.startsWith(QLatin1String(f.prefisso), Qt::CaseInsensitive))
            return f.modello;
    return ModelloEcu::Altro;
}

bool CambioBaudDovuto(int livelloCaricatore, int versioneSoftware)
{
    // Version 0 is also what VersioneSoftwareDa returns when no number can be read, as on an
    // erased ECU, so there the loader level alone decides. At level 10, version 8 gives no switch
    // and version 9 does.
    return livelloCaricatore >= 10 && (versioneSoftware == 0 || versioneSoftware > 8);
}

} // namespace kline
