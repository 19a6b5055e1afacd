/*
 * Builds the simulated ECU's profiles and turns a profile into session-level answer payloads. A
 * profile is found by name in a table of small edits, each applied to a fresh ProfiloEcu, so a
 * variant states just what differs from the defaults. RispostaSessione() matches the request bytes
 * and leaves the identification to PayloadIdentificazione(), which lays the fields out at fixed
 * positions and then cuts the result to the profile's length. The constant table is the one thing
 * kept between calls.
 */
#include "ProfiliEcu.h"

#include <functional>
#include <utility>
#include <vector>

namespace ecusim {

namespace {

// Cuts or pads with spaces to exactly n bytes, so a field of the wrong length cannot shift those
// after it: 3 bytes in an 11-byte field get 8 spaces.
QByteArray Lunghezza(QByteArray b, int n)
{
    b = b.left(n);
    while (b.size() < n)
        b.append(' ');
    return b;
}

// Low byte first: 1234 (0x04D2) goes out as 0xD2 0x04.
void Parola(QByteArray &b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

using Variante = std::function<void(ProfiloEcu &)>;

const std::vector<std::pair<const char *, Variante>> &Varianti()
{
    // Built on the first call and shared afterwards; its order is the order NomiProfili() reports.
    static const std::vector<std::pair<const char *, Variante>> v = {
        {"principale", [](ProfiloEcu &) {}},
        {"v93m", [](ProfiloEcu &p) { p.software = "V93MA024001"; }},
        {"tkr", [](ProfiloEcu &p) { p.software = "TKRAA024001"; }},
        {"tkrh", [](ProfiloEcu &p) { p.software = "TKRHA024001"; }},
        {"altro", [](ProfiloEcu &p) { p.software = "XYZAA024001"; }},
        {"caricatore12", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0012"; }},
        {"caricatore13", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0013"; }},
        {"caricatore15", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0015"; }},
        {"software5", [](ProfiloEcu &p) { p.software = "V93AA005001"; }},
        {"software8", [](ProfiloEcu &p) { p.software = "V93AA008001"; }},
        {"software9", [](ProfiloEcu &p) { p.software = "V93AA009001"; }},
        {"caricatore9", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0009"; }},
        {"caricatore10", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0010"; }},
        {"caricatore11", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0011"; }},
        {"caricatore12", [](ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0012"; }},
        {"vergine", [](ProfiloEcu &p) {
             // 1 + 6 + 7 bytes fill the 14-byte field exactly, so no padding is added.
             p.codiceHardware = QByteArray("Q") + QByteArray(6, char(0xFF)) + QByteArray("0000000");
             p.numero38 = 0xFFFF;
             p.numero48 = 0xFFFF;
             p.dataPrima = QByteArray(4, char(0xFF));
             p.dataUltima = QByteArray(4, char(0xFF));
         }},
        {"identffff", [](ProfiloEcu &p) { p.numero38 = 0xFFFF; p.numero48 = 0xFFFF; }},
        {"cancellata", [](ProfiloEcu &p) { p.software = QByteArray(11, char(0xFF)); }},
        {"diag01_15", [](ProfiloEcu &p) { p.byte87 = 0x01; p.byte88 = 15; }},
        {"diag01_16", [](ProfiloEcu &p) { p.byte87 = 0x01; p.byte88 = 16; }},
        {"corta", [](ProfiloEcu &p) { p.lunghezzaIdentificazione = 86; }},
        {"estesa", [](ProfiloEcu &p) { p.commutazioneEstesa = true; }},
    };
    return v;
}

} // namespace

std::optional<QByteArray> RispostaSessione(const ProfiloEcu &profilo, const QByteArray &r)
{
    if (r == QByteArray("\x81", 1))
        return QByteArray(1, char(0xC1)) + char(profilo.kb1) + char(profilo.kb2);
    // Matched by prefix, so further request bytes are accepted but not echoed: 0x10 0x86 plus a
    // parameter gives 0x50 0x86.
    if (r.startsWith("\x10\x81") || r.startsWith("\x10\x86"))
        return r.left(2).replace(0, 1, QByteArray(1, char(0x50)));
    if (r == QByteArray("\x1A\x80", 2))
        return PayloadIdentificazione(profilo);
    return std::nullopt;
}

QByteArray PayloadIdentificazione(const ProfiloEcu &p)
{
    QByteArray b("\x5A\x80", 2);
    b += Lunghezza(p.codiceHardware, 14);       // 3-16
    b += Lunghezza(p.versioneCaricatore, 11);   // 17-27
    b += Lunghezza(p.identitaTester, 10);       // 28-37
    Parola(b, p.numero38);                      // 38-39
    b += Lunghezza(p.dataPrima, 4);             // 40-43
    b += QByteArray(2, char(0xFF));             // 44-45
    Parola(b, p.numero46);                      // 46-47
    Parola(b, p.numero48);                      // 48-49
    b += Lunghezza(p.software, 11);             // 50-60
    b += Lunghezza(p.matricola, 11);            // 61-71
    b += Lunghezza(p.dataUltima, 4);            // 72-75
    b += QByteArray(1, char(0xFF));             // 76
    b += Lunghezza(p.codice77, 4);              // 77-80
    b += QByteArray(6, char(0xFF));             // 81-86
    b += char(p.byte87);                        // 87
    b += char(p.byte88);                        // 88
    // The positions above count from 1, with 0x5A as byte 1. The cut comes last: a length of 86
    // drops bytes 87 and 88.
    return b.left(p.lunghezzaIdentificazione);
}

QStringList NomiProfili()
{
    QStringList nomi;
    for (const auto &[nome, variante] : Varianti())
        nomi << QString::fromLatin1(nome);
    return nomi;
}

// The name comparison is case-sensitive, and an unknown name gives nullopt. The caller gets its
// own copy, so changing it leaves the table intact.
std::optional<ProfiloEcu> Profilo(const QString &nome)
{
    for (const auto &[n, variante] : Varianti()) {
        if (nome == QLatin1String(n)) {
            ProfiloEcu p;
            p.nome = nome;
            variante(p);
            return p;
        }
    }
    return std::nullopt;
}

} // namespace ecusim
