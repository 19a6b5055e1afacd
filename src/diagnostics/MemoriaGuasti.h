#pragma once
// The ECU's fault memory as the diagnostics screen reads it, without any control: the
// requests (0x18 all stored codes, 0x17 the context of one code, 0x14 clear everything), the
// decoding of their answers (0x58, 0x57, 0x54), the texts a stored code is shown with (name,
// type, state and colour, repair guide, the eight context lines) and the diagnostic report
// file. Every text comes from the diagnostic-text file (".D93") or the language file (".L93")
// of the chosen language; a missing key reads as an empty text.
#include "kline/Identificazione.h"
#include "platform/forms/Units.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace diagnostics {

// Request codes of the diagnostics screen: 700 its start reads (the installation set, then the
// fault list), 701 the context of the code selected, 702 the clearing, 703 the contexts of
// every listed code for the report; the link's time-out and negative paths treat 700-709 as
// the screen's band.
constexpr int CodiceLetturaGuasti = 700;
constexpr int CodiceContesto = 701;
constexpr int CodiceCancellazione = 702;
constexpr int CodiceContestoReport = 703;
constexpr int PrimoCodiceDiagnostica = 700;
constexpr int UltimoCodiceDiagnostica = 709;

// The fault list holds at most this many entries (0 to 50).
constexpr int NumeroErroriMemorizzati = 51;

// One stored fault of the list answer.
struct ErroreMemorizzato
{
    QString CodiceErrore;   // "P" + four upper-case hex digits; empty for an empty entry
    int StatoErrore = 0;    // status byte 0..255

    bool Vuoto() const { return CodiceErrore.trimmed().isEmpty(); }
    bool operator==(const ErroreMemorizzato &) const = default;
};

// How one fault is shown in the grid and the report.
struct RigaErrore
{
    platform::Colour ColoreCella = platform::colour::White;   // the state cell
    platform::Colour ColoreCarattere = platform::colour::Black;
    QString NomeErrore, TestoTipo, TestoStato;

    bool operator==(const RigaErrore &) const = default;
};

// The requests.
QByteArray RichiestaListaErrori();        // 0x18 0x00 0xFF 0x00
QByteArray RichiestaCancellazione();      // 0x14 0xFF 0x00
// 0x17 H L of a code text (its bytes taken back from the hex digits); nothing for a text
// that is not "P" + four hex digits.
std::optional<QByteArray> RichiestaContesto(const QString &codiceErrore);

// The code text of two code bytes: "P" + the high byte and the low byte as two upper-case
// hex digits each, all 16 bits as they are (0xC1 0x00 gives "PC100"). The SAE letter bits
// are not read; this is the one place that would read them.
QString TestoCodice(std::uint8_t alto, std::uint8_t basso);

// Name ([code] "NOME"), type ([ERRORE_DISPOSITIVO] "ERRORE_" + the lowest set bit of bits
// 0-3, 0 when none), state and colour of the state cell: bit 4 "STATO_0" white; else bits 5
// and 6 "STATO_9" red; bit 5 alone "STATO_1" yellow; bit 6 alone "STATO_2"; bit 7 "STATO_3";
// none of them an empty state, white.
RigaErrore DescrivoErrore(const ErroreMemorizzato &errore);

// The repair guide: keys prefix + "_" + n (n = 1, 2...) of the code's section, prefix
// "DESCRIZIONE" + the lowest set bit of bits 0-3 (empty when none), up to the first key whose
// text is blank; each line trimmed and ended by CR LF.
QString LeggoDescrizioneErrore(const QString &codiceErrore, int statoErrore);

// The list answer 0x58 N {high low status} x N. Only whole entries are listed, at most 51: a
// code whose three bytes are not all in the answer gets no entry. ricevuti is N as received.
struct ListaErrori
{
    int ricevuti = 0;
    std::vector<ErroreMemorizzato> voci;
};
// Throws ecu::ErroreRisposta for an answer without its count byte.
ListaErrori DecodificoListaErrori(const QByteArray &risposta);

// The context answer 0x57 x H L status c6 c7 x x b10 b11 b12 b13 b14 (positions from 1).
// A shorter answer is taken as far as it goes: a missing byte is empty, a missing code is the
// one asked for.
struct ContestoErrore
{
    QString codice;
    std::optional<int> stato;
    std::array<std::optional<int>, 15> byte{};   // byte[6]..byte[14] as the positions say

    bool operator==(const ContestoErrore &) const = default;
};
ContestoErrore DecodificoContesto(const QByteArray &risposta, const QString &codiceChiesto);

// The eight context lines, CR LF between them and none after the last: key text, a space,
// the value and, where the line has a unit, a space and the unit. An empty byte leaves its
// value (and unit) empty, and so do the readings (bytes 6, 7 and 11..14) of a context whose
// readings are all 0: nothing recorded. Byte 10's lines, the water temperature and the
// supply, show what it holds all the same. iniezioneLiquida: bit 2 of the installation
// byte, scaling line 1 by 128 instead of 20. Numbers use the locale's decimal separator.
QString RigheContesto(const ContestoErrore &contesto, bool iniezioneLiquida);

// The report "DIAGNOSTIC_REPORT.TXT" in <program folder>/ARCHIVI/DIR_ERRORI.
QString CartellaReport();
QString PercorsoReport();

// The locale's date separator: the first character of its short date format that is neither
// a letter nor a space ("/" when it has none, as in the C locale).
QString SeparatoreData();
// The 14 header lines, each ended by CR LF: the date "dd/mm/yyyy" with the given separator,
// an empty line, the ten identity lines ([VISINF] "LABINFC.n" + ": " + the field at its full
// width), an empty line, [Diagnostica] "LABDIA.0" + " = " + the count as received.
QByteArray IntestazioneReport(const QDate &data, const QString &separatore, const kline::IdentitaCentralina &identita,
                              int ricevuti);
// One code's section: an empty line, 80 "-", "CODE - NAME" in capitals, the type and state
// lines, an empty line, "- " + the guide caption, the guide lines, an empty line, "- " + the
// context caption, the context lines, each ended by CR LF.
QByteArray SezioneReport(const QString &codiceErrore, const RigaErrore &riga, const QString &guida,
                         const QString &contesto);
// Why the report was not written: its file and the system's error number (ENOENT for a
// missing folder, EISDIR for a folder in the file's place, ENOSPC for a full disk).
struct ReportNonScritto
{
    QString file;
    int errore = 0;

    bool operator==(const ReportNonScritto &) const = default;
};
// The file made to hold exactly these bytes (CreoReport), or what it holds with these bytes
// after them (AggiungoReport; a missing file holds nothing), written whole: a write that
// fails leaves the file as it was. Nothing when written.
std::optional<ReportNonScritto> CreoReport(const QString &percorso, const QByteArray &testo);
std::optional<ReportNonScritto> AggiungoReport(const QString &percorso, const QByteArray &testo);

// Whether the list read holds anything the ECU could clear: a fault listed, or a count of
// faults above 0.
bool MemoriaDaCancellare(const ListaErrori &lista);

} // namespace diagnostics
