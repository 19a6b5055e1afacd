#pragma once
// What the link tells the main window and the menu. The link includes no screen: the main
// window connects these signals to its status labels, dialogs and menu, and the screens hook
// their steps into Agganci.
#include <QColor>
#include <QObject>
#include <QString>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kline {

class Avvisi : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // What the second status line Segnalazione1 is told: an error to show for its time, or
    // that the line is free again. The kind decides, never the text: an error whose text the
    // language file leaves empty is an error all the same.
    enum class Linea1 { Errore, Libera };
    Q_ENUM(Linea1)

signals:
    // Text and fore colour of the link status label Segnalazione.
    void segnalazione(const QString &testo, const QColor &colore);
    // The second status line Segnalazione1: an error with its text, or (Libera, the text
    // unused) the line given back.
    void segnalazione1(const QString &testo, kline::Avvisi::Linea1 tipo = kline::Avvisi::Linea1::Errore);
    // The link-lost dialog OutAgganci is due.
    void richiestaOutAgganci();
    // Status byte of a keep-alive answer (above 0: the diagnostics button goes orange).
    void statoEcu(int byteStato);
    // Hourglass pointer on or off.
    void puntatoreOccupato(bool occupato);
    // The main window is disabled while a connection attempt runs.
    void finestraAbilitata(bool abilitata);
    // The identified ECU is of another model: only the information screen stays available.
    void ecuAltroModello();
    // Session up, identity known.
    void collegamentoStabilito();
    // The link was dropped (answer missing, or closed).
    void collegamentoPerso();
    // The screen in front is disabled while one of its requests is in flight, enabled again
    // at the end of its list, by a late answer or a negative one.
    void videataAbilitata(bool abilitata);
    // After a link-up: the ECU needs its software updated (ProgUPG opens by itself), or the
    // screen in front is closed with a message.
    void aperturaProgUPG();
    void chiusuraVideata(const QString &messaggio);
    // An exchange a screen started was given up (writes that did not reach the ECU, reads
    // not done, the image read interrupted): shown in a message box that stays until
    // acknowledged, once the event in progress is over.
    void operazioneInterrotta(const QString &testo);
};

Avvisi &avvisi();

// A handler of an answer payload (service first).
using GestoreRisposta = std::function<void(const QByteArray &payload)>;

// What a screen adds to the common paths, by its id in VideataAttiva.
struct PassiVideata
{
    std::function<void(int codice)> TimeOut;    // late answer, before the common part
    std::function<void(int codice)> Ripresa;    // after the link is up again
    std::function<void(int codice)> TentativoFallito;   // a connection attempt failed
};

// The give-up of a negative answer for a band of request codes.
struct BandaNegativa
{
    int minimo;
    int massimo;
    std::function<void(int codice)> Rinuncia;
};

// The security-access key of a seed: nothing when no key can be made.
using FunzioneChiave = std::function<std::optional<QByteArray>(const QByteArray &seme)>;

// Steps other subsystems plug into the link.
struct Agganci
{
    std::map<int, PassiVideata> Videate;
    std::vector<BandaNegativa> Bande;
    FunzioneChiave Chiave;                   // empty: the default key function
    std::function<int()> StatoTaratura;      // 5 or 6 keeps the periodic list on entry 0

    // Answer handlers by service, and of 0x61 answers by LID.
    std::map<std::uint8_t, GestoreRisposta> GestoriServizio;
    std::map<std::uint8_t, GestoreRisposta> GestoriLettura;
    // Feature set-up of the menu at identification (the ECU catalogue).
    std::function<void()> AbilitoFunzioni;
    // Diagnostics codes of an ECU of the edition's model.
    std::function<void()> InitCodiciDiagnostica;
    // After every link-up (ProseguoDopoCollegamento, RiprendoOperazione).
    std::function<void()> DopoCollegamento;
    // The timers changed: the event-loop driver reschedules itself.
    std::function<void()> TimerCambiati;

    void reset() { *this = Agganci(); }
};

Agganci &agganci();

// Colours of Segnalazione: blue when connected, red when an answer is missing.
inline QColor ColoreCollegato() { return QColor(0, 0, 255); }
inline QColor ColoreMancaRisposta() { return QColor(255, 0, 0); }

} // namespace kline
