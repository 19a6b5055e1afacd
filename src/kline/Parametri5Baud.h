#pragma once
// The link parameters: "PARAM5B.INI", section "5_BAUD", in the program folder, and the serial
// port of the settings file ([SERIALE] "PORTA" of "VARODEX93.INI").
#include <QString>
#include <QStringList>

#include "shell/File.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kline {

constexpr auto NomeFileParametri = "PARAM5B.INI";
constexpr auto SezioneParametri = "5_BAUD";
constexpr auto SezioneSeriale = "SERIALE";
constexpr auto ChiavePorta = "PORTA";
constexpr auto PortaPredefinita = "/dev/ttyUSB0";

// How the link is initialised.
enum class TipoInizializzazione { Veloce = 0, CinqueBaud = 1 };

struct ParametriLink
{
    int BAUDRATE = 38400;                    // working baud after the switch
    std::uint8_t Code_adresse = 0x91;        // ECU address of every frame
    int MsgSuccessivi = 20;                  // pause between messages, ms
    int TempoAcqDati = 100;                  // live-data sampling period, ms
    int Distanza_TP = 3000;                  // keep-alive interval, ms
    int Tempo_TP = 2500;                     // keep-alive answer time-out, ms
    TipoInizializzazione TipoInit = TipoInizializzazione::Veloce;
    std::uint8_t Indirizzo5Baud = 0x33;      // address byte sent at 5 baud
    int W1 = 300;                            // 5 baud: address sent to 0x55, ms
    int W2 = 20;                             // 0x55 to the first key byte
    int W3 = 20;                             // first to second key byte
    int W4 = 25;                             // second key byte to its inverse, and to the inverted address
    int W5 = 300;                            // bus idle before an initialisation
    int TiniL = 25;                          // low time of the quick-initialisation break

    QString Porta = QString::fromLatin1(PortaPredefinita);

    // PausaTraMessaggi, in seconds.
    double PausaTraMessaggi() const { return MsgSuccessivi / 1000.0; }
};

// One key of "5_BAUD": its name, how its text is written and the range the screen accepts.
// Addresses are written as two hex digits; everything else as a decimal number.
struct ChiaveParametro
{
    const char *nome;
    bool esadecimale;
    int minimo;
    int massimo;
};

// The fourteen keys in file order.
extern const std::array<ChiaveParametro, 14> ChiaviParametri;

// The defaults of the model: keep-alive 3000 / 2500 ms, or 500 / 400 ms in the TKR, TKR+HVP
// and V93M models.
ParametriLink ParametriPredefiniti(bool modelloVeloce);
ParametriLink ParametriPredefiniti();   // for the edition in use

// Value of a key of the structure, and the other way round (false for an unknown key).
int ValoreParametro(const ParametriLink &p, const char *chiave);
bool ImpostoParametro(ParametriLink &p, const char *chiave, int valore);

// Text of a value as the file keeps it, and a typed or read text as a value (nothing when it
// is not a number of the right kind).
QString TestoParametro(const ChiaveParametro &chiave, int valore);
bool LeggoTestoParametro(const ChiaveParametro &chiave, const QString &testo, int &valore);

// A key of "5_BAUD" whose text is no number of its kind or lies outside its range, as the
// file holds it: the key keeps its default.
struct ValoreScartato
{
    QString chiave;
    QString testo;

    bool operator==(const ValoreScartato &) const = default;
};

// What of "5_BAUD" the link did not take: the keys that hold a text and kept their default
// for it, in key order, and the keys the section holds that are none of the fourteen (a name
// damaged or mistyped: the key it stood for keeps its default), each once, as the file writes
// it, in file order.
struct ParametriScartati
{
    std::vector<ValoreScartato> valori;
    QStringList sconosciute;

    bool empty() const { return valori.empty() && sconosciute.empty(); }
    bool operator==(const ParametriScartati &) const = default;
};

// Reads "PARAM5B.INI" and [SERIALE] "PORTA" into the link state; when "PARAM5B.INI" is
// missing it is written with the defaults first. A key missing or out of its range keeps its
// default. Returns what was not taken (empty when every key present was a key of the link and
// its value was taken).
ParametriScartati LeggoParametri5Baud();
// The same in the installer's words, naming the file: [SEGNALAZIONI] "PARAMETRI_SCARTATI"
// with each key and its text, then "PARAMETRI_SCONOSCIUTI" with the keys not known.
QString TestoParametriScartati(const ParametriScartati &scartati);

// "TempoAcqDati" read again from "PARAM5B.INI" with the rule of LeggoParametri5Baud: a key
// missing, out of its range or unreadable gives the default of the model (nothing written).
int LeggoTempoAcqDati();

// Writes every key of p into "PARAM5B.INI" at once (a failed save leaves the old file whole)
// and the port into the settings file. Returns false when a file could not be written, with
// why in rifiuto (when given).
struct ParametriNonSalvati
{
    // The file not written with the system's reason (shell::CausaFile::Tipo::NonScritto).
    shell::CausaFile causa;
    // When "PARAM5B.INI" (rimesso) already took the new values and cannot be put back: the
    // system's reason of that.
    std::optional<QString> nonRimesso;
    QString rimesso;
};
bool SalvoParametri5Baud(const ParametriLink &p, ParametriNonSalvati *rifiuto = nullptr);
// The installer's words for it: the cause (shell::TestoCausaFile), then [SEGNALAZIONI]
// "FILE_NON_RIMESSO" naming the file left with the new values.
QString TestoParametriNonSalvati(const ParametriNonSalvati &rifiuto);

// PausaTraMessaggi, TempoAcqDati, Distanza_TP and Tempo_TP of the link in use.
double PausaTraMessaggi();

} // namespace kline
