#pragma once
// Global state of the serial link and the ECU session, in one struct reached through one
// accessor. The start-up resets it; tests reset it between cases.
#include "kline/Identificazione.h"
#include "kline/Parametri5Baud.h"
#include "kline/TimerLink.h"
#include "kline/Trama.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace platform {
class SerialPort;
}

// The namespace is "kline", not "link": POSIX declares a global function link().
namespace kline {

// Phase of a connection attempt.
enum class FaseCollegamento {
    Inattivo = -1,          // no attempt running
    AttesaAvvio = 0,        // quick init: StartCommunication sent
    Attesa55 = 1,           // 5 baud: address sent, waiting for 0x55 KB1 KB2
    AttesaIndirizzo = 2,    // 5 baud: inverted KB2 sent, waiting for the inverted address
    AvvioSessione = 3,      // session start sent (request code 1)
    Identificazione = 4,    // identification request sent
    CambioBaud = 5,         // baud switch sent
    Collegato = 6,          // session up
};

// The one pending request.
struct RichiestaDifferita
{
    QByteArray Messaggio;   // payload; empty when none
    int Codice = -1;
    int TimeOut = 2000;     // ms
};

// A request whose answers a handler refused: the same request, under the same code, for the
// same reason, Volte times in a row.
struct RifiutiRipetuti
{
    QByteArray Richiesta;
    int Codice = -1;
    QString Motivo;
    int Volte = 0;
};

constexpr int NumeroMessaggiCiclici = 6;
constexpr int NumeroVociLista = 121;

// An entry's request of a request list: the bare payload, framed only when it is sent. A
// frame is refused where it is put, or it would go out framed twice: a Trama does not
// compile here, and bytes with a request frame's shape throw ErroreTrama.
class PayloadLista : public QByteArray
{
public:
    PayloadLista() = default;
    PayloadLista(const QByteArray &payload) : QByteArray(Controllato(payload)) {}
    PayloadLista &operator=(const QByteArray &payload)
    {
        QByteArray::operator=(Controllato(payload));
        return *this;
    }
    PayloadLista(const Trama &) = delete;
    PayloadLista &operator=(const Trama &) = delete;

private:
    static const QByteArray &Controllato(const QByteArray &payload)
    {
        if (FormaTramaRichiesta(payload))
            throw ErroreTrama("a request frame put in a request list, where the bare payload belongs");
        return payload;
    }
};

// A request list: payloads (framed when sent), their request codes (-1 ends the list) and
// answer time-outs, and the position of the entry sent last (-1: the list is inactive).
struct ListaRichieste
{
    std::array<PayloadLista, NumeroVociLista> MessaggioLista{};
    std::array<int, NumeroVociLista> CodiceLista;
    std::array<int, NumeroVociLista> TimeOutLista;
    int PosizioneLista = -1;
    // How many times the list has been started (SeguoAvvioLista counts them): the end of a list
    // tells by it whether the list was started again while it was ending.
    int Avvii = 0;

    ListaRichieste() { Svuoto(); }
    // Position -1 and entry 0's code -1.
    void Fermo()
    {
        PosizioneLista = -1;
        CodiceLista[0] = -1;
    }
    // Every entry emptied.
    void Svuoto()
    {
        MessaggioLista.fill({});
        CodiceLista.fill(-1);
        TimeOutLista.fill(2000);
        PosizioneLista = -1;
    }
};

// A list a screen started, followed from its start to its end: a copy of its entries, how
// many have been answered, and for the write queue whether it goes again after a rebuild.
struct ListaSeguita
{
    bool Attiva = false;
    int Videata = 0;                    // VideataAttiva of the screen that started it
    ListaRichieste Copia;
    int Voci = 0;                       // entries before the end mark
    int Confermate = 0;                 // entries answered and accepted
    bool DaRipetere = false;            // the link was lost: sent again whole once it is up
    bool DopoLetture = false;           // to go again once the screen's start reads have ended
    int Tentativi = 0;                  // attempts since the first lost answer
    int RispostePerse = 0;              // answers to its writes lost (the give-up counts these)

    void reset() { *this = ListaSeguita(); }
};

struct StatoLink
{
    bool Collegato = false;
    FaseCollegamento Fase = FaseCollegamento::Inattivo;
    bool AvvioSessione = false;
    bool PossoInviare = false;
    int CodiceRichiesta = -1;
    int TentativiFalliti = 0;           // lost periodic answers
    int InizializzazioniFallite = 0;    // consecutive failed connection attempts
    qint64 InizioSilenzioMs = -1;       // when the first request the ECU left unanswered went, -1 while it answers
    bool Ritentativo = false;           // the link lost, tried again until it is up
    bool OutAgganciRichiesto = false;   // the link-lost dialog asked for since the link was last up or the dialog closed
    int ContaRitentativi = 0;
    QByteArray BufferRicezione;

    ParametriLink Parametri;
    int BaudLavoro = 0;                 // baud rate in use on the line

    RichiestaDifferita MessaggioDifferito;
    ListaRichieste SequenzaMessaggi;    // a screen's start reads
    bool ListaRiavvolta = false;        // the start reads rewound by a rebuild: they go first
    ListaRichieste CodaMessaggi;        // the write queue
    RichiestaDifferita UltimaRichiesta; // the request in flight, for the retries
    std::array<QByteArray, NumeroMessaggiCiclici> MessaggiCiclici{};   // framed; empty ends
    int PosCiclico = -1;
    int IntervalloCiclico = 3000;
    int TimeOutCiclico = 2500;
    bool RichiestaCiclica = false;      // the request in flight is a periodic one
    ListaSeguita CodaSeguita;           // the write queue in flight
    ListaSeguita SequenzaSeguita;       // the start list in flight
    QList<QByteArray> Riletture;        // writes given up without answer, read back once the link is up
    int VideataRiletture = 0;           // VideataAttiva of the screen that queued them
    bool ScritturaSenzaRisposta = false;   // a write given up without answer: the status line says
                                           // so until the ECU answers again
    QByteArray UltimaTrama;             // the last frame written
    int ScartiDopoInvio = 0;            // frames dropped since the last frame written
    bool FallimentoGestore = false;     // the pending time-out comes from a failed handler
    bool ResetRifiutato = false;        // the pending time-out comes from a refused reset of 9999
    QString MotivoFallimento;           // what the failed handler met, for the installer
    RifiutiRipetuti Rifiuti;            // the answers to one request a handler refused in a row
    bool CollegamentoSospeso = false;   // no connection attempt while the link-lost dialog is shown
    QString MotivoCaduta;               // why the last rebuild started, for the installer
    int UltimoCodiceNegativo = -1;      // NRC of the last negative answer
    QString MotivoRinuncia;             // why the last exchange was given up, for the installer
    qint64 UltimaRicezioneMs = 0;       // when the last bytes were received
    qint64 UltimaRicezioneUs = -1;      // the same in microseconds, -1 before any
    qint64 UltimoInvioUs = -1;          // when the last frame was written, -1 before any
    qint64 UltimaRispostaUs = -1;       // when the last answer of the ECU was cut, -1 before any
    qint64 InizioTentativoMs = -1;      // when the connection attempt under way started
    qint64 ArrivoRispostaUs = -1;       // when the answer being handled was cut
    bool RispostaInGestione = false;    // an answer handler is running
    QString PortaAperta;                // device the port was opened on
    // The last attempt could not open the port: the device and the system's reason, for the
    // link-lost dialog to name instead of the ECU; none once the port opens.
    struct PortaNonAperta
    {
        QString porta;
        QString motivo;
    };
    std::optional<PortaNonAperta> PortaFallita;

    IdentitaCentralina IdentificazioneECU;
    IdentitaMemorizzata IdentitaPrecedente;
    // The ECU identified last: a lost link forgets the identity, not which ECU was on the
    // line, so that what is said of that ECU while the link is rebuilt still speaks of it.
    std::optional<IdentitaMemorizzata> UltimaIdentificata;
    int VersioneSoftware = 0;
    int LivelloCaricatore = 0;
    int TipoProdottoECU = 0;
    bool CentralinaModificabile = false;
    bool IdentificazioneRicevuta = false;
    bool CentralinaV93 = true;
    bool CentralinaV93M = false;
    bool CentralinaTKR = false;
    bool EcuAltroModello = false;       // identified ECU of another model: only VisInf
    bool EcuCancellata = false;         // identified ECU without software: to be programmed
    int StatoEcu = 0;                   // status byte of the last keep-alive answer

    // Key bytes of the 5-baud handshake.
    std::array<std::uint8_t, 2> ByteChiave{};
    int ByteChiaveRicevuti = 0;

    TimerLink InvioMessaggio;
    TimerLink TimeOutReq;
    TimerLink DurataNeg;                // clears the second status line 5 s after an error

    platform::SerialPort *Porta = nullptr;   // not owned

    // Everything back to the start-up values; the port stays attached and the link
    // parameters are kept (they come from "PARAM5B.INI").
    void reset();
};

StatoLink &stato();

} // namespace kline
