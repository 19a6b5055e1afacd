#pragma once
// The simulated ECU without any I/O: bytes from the tester go in, timed deliveries of bytes
// come out. It speaks the K-line frames ([0x80 + n][target][source][payload][checksum]),
// answers the quick and the 5-baud initialisation, and serves requests through a table of
// services keyed by service byte: adding a service is one aggiungoServizio() call.
// Fault rules change the answer of matching requests.
#include "AttuatoriSimulati.h"
#include "CommutazioneSimulata.h"
#include "LightSimulata.h"
#include "Flash.h"
#include "GuastiSimulati.h"
#include "LambdaSimulata.h"
#include "LiveData.h"
#include "Memoria.h"
#include "ProfiliEcu.h"
#include "TaratureSimulate.h"
#include "TransitoriSimulati.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ecusim {

class EcuSimulata;
// Security access, tester identity and date writes, and the ECU reset (ServiziSessione.cpp).
void InstalloServiziSessione(EcuSimulata &ecu);

constexpr std::uint8_t Tester = 0xF1;

// The negative answer 0x7F service code.
QByteArray Negativa(std::uint8_t servizio, std::uint8_t codice);

// Frames as the ECU writes and reads them.
QByteArray Incornicio(const QByteArray &payload, std::uint8_t destinatario, std::uint8_t mittente);

// Bytes written to the line after a delay (ms) from the previous delivery.
struct Consegna
{
    QByteArray byte;
    int ritardoMs = 0;
    int baud = 0;   // rate the bytes go out at, for pacing
};

enum class TipoGuasto {
    Silenzio,           // no answer
    Ritardo,            // answer after parametro ms
    ChecksumErrato,     // checksum byte wrong
    IndirizzoErrato,    // source address wrong (checksum right)
    Spezzata,           // one byte per delivery, parametro ms apart
    Unita,              // held back and sent in one write with the next answer
    Eco,                // the request frame comes back before the answer
    Troncata,           // payload cut to parametro bytes, framed consistently
    TramaIncompleta,    // only the first parametro bytes of the frame are sent
    LineaMorta,         // no answer to anything until the next initialisation
    Negativa,           // 0x7F service parametro (the NRC); the request is not carried out
    ByteCambiato,       // answer byte parametro (from 0, the service byte) replaced by valore
};

// A rule: requests whose service (0 = any) and second byte (-1 = any) match, after the
// first `salta` matches, get the fault `volte` times (-1 = always).
struct RegolaGuasto
{
    std::uint8_t servizio = 0;
    int lid = -1;
    TipoGuasto tipo = TipoGuasto::Silenzio;
    int parametro = 0;
    int salta = 0;
    int volte = 1;
    int valore = 0;     // ByteCambiato: the byte put in
};

class EcuSimulata
{
public:
    // A service: the answer payload to a request payload, or nothing for no answer.
    using Servizio = std::function<std::optional<QByteArray>(EcuSimulata &, const QByteArray &richiesta)>;

    explicit EcuSimulata(ProfiloEcu profilo = *Profilo(QStringLiteral("principale")));

    void aggiungoServizio(std::uint8_t servizio, Servizio s) { servizi_[servizio] = std::move(s); }
    // A service for one second byte (LID or sub-function) only; it goes before the service's
    // general entry.
    void aggiungoServizio(std::uint8_t servizio, std::uint8_t lid, Servizio s)
    {
        serviziLid_[{servizio, lid}] = std::move(s);
    }
    // The session ends after the answer in progress: a new initialisation is needed.
    void chiudoSessione() { inizializzata_ = false; }

    // Security access: the seed the ECU hands out and the value its key is XORed with.
    QByteArray seme = QByteArray("\xA1\xB2\xC3\xD4", 4);
    std::uint32_t chiaveAccesso = 0x12345678;
    bool accessoConcesso = false;
    // The routines of a programming session: the status of the check routine's result
    // (0x73 0x01; none: the answer ends after the routine's identifier), and how many result requests are answered busy (0x7F 0x33 0x21, the check)
    // or pending (0x7F 0x33 0x78, the erase) before the result is given.
    struct Routine
    {
        std::optional<std::uint8_t> statoControllo = 0x00;
        int occupato = 0;
        int inAttesa = 0;
    };
    Routine routine;
    void aggiungoRegola(const RegolaGuasto &r) { regole_.push_back({r, 0}); }
    void cancelloRegole() { regole_.clear(); }

    // Bytes from the tester; what goes back.
    std::vector<Consegna> ricevo(const QByteArray &byte);

    ProfiloEcu &profilo() { return profilo_; }
    // Plays another profile: its identity written into the memory image (the ECU code, the
    // software identifier and the map name), so the identification reports it.
    void impostoProfilo(const ProfiloEcu &profilo);
    // The software identifier the identification reports: the one at 0xE0004 of the memory.
    QByteArray software() const { return memoria_->Software(); }
    // The memory image the block reads, the map writes, the calibration sets and the light
    // set serve.
    MemoriaEcu &memoria() { return *memoria_; }
    const std::shared_ptr<MemoriaEcu> &memoriaCondivisa() const { return memoria_; }
    TaratureSimulate &tarature() { return *tarature_; }
    CommutazioneSimulata &commutazione() { return *commutazione_; }
    AttuatoriSimulati &attuatori() { return *attuatori_; }
    LightSimulata &light() { return *light_; }
    LambdaSimulata &lambda() { return *lambda_; }
    TransitoriSimulati &transitori() { return *transitori_; }
    // The fault memory (0x18, 0x17, 0x14).
    GuastiSimulati &guasti() { return *guasti_; }
    // The flash the downloads program, over the memory's parameter area.
    FlashEcu &flash() { return *flash_; }
    std::uint8_t indirizzo() const { return indirizzo_; }
    void impostoIndirizzo(std::uint8_t a) { indirizzo_ = a; }
    std::uint8_t indirizzo5Baud = 0x33;

    // The live records and the ECU status 0x21 0xA7 (its status bytes in statoCentralina); the
    // status is served on its own, the live records by whoever chains them. The records' own
    // script reports the image's installation bytes and changeover thresholds (LightSimulata).
    DatiLive &live() { return live_; }

    // Silent: answers nothing at all, initialisations included, until told otherwise.
    bool muta = false;
    bool inizializzata() const { return inizializzata_; }
    // Baud the ECU speaks at: 19200 after a quick init, 10400 after 5 baud, then the switch.
    int baud() const { return baud_; }
    // Every request payload served, in order (initialisation included).
    QList<QByteArray> richieste;

private:
    struct Regola { RegolaGuasto r; int corrispondenze; };

    void analizzo(std::vector<Consegna> &uscita);
    void rispondo(const QByteArray &trama, const QByteArray &payload, std::vector<Consegna> &uscita);
    std::optional<QByteArray> servo(const QByteArray &payload);
    RegolaGuasto *regolaPer(const QByteArray &payload);
    void installoServiziBase();
    friend void InstalloServiziSessione(EcuSimulata &ecu);

    ProfiloEcu profilo_;
    std::shared_ptr<MemoriaEcu> memoria_ = std::make_shared<MemoriaEcu>();
    std::shared_ptr<TaratureSimulate> tarature_;
    std::shared_ptr<CommutazioneSimulata> commutazione_;
    std::shared_ptr<AttuatoriSimulati> attuatori_ = std::make_shared<AttuatoriSimulati>();
    std::shared_ptr<GuastiSimulati> guasti_ = std::make_shared<GuastiSimulati>();
    std::shared_ptr<LightSimulata> light_;
    std::shared_ptr<LambdaSimulata> lambda_;
    std::shared_ptr<TransitoriSimulati> transitori_;
    DatiLive live_;
    std::shared_ptr<FlashEcu> flash_ = std::make_shared<FlashEcu>(*memoria_);
    std::uint8_t indirizzo_ = 0x91;
    std::map<std::uint8_t, Servizio> servizi_;
    std::map<std::pair<std::uint8_t, std::uint8_t>, Servizio> serviziLid_;
    std::vector<Regola> regole_;
    QByteArray buffer_;
    QByteArray trattenuta_;
    bool inizializzata_ = false;
    bool morta_ = false;
    int cinqueBaud_ = 0;     // 1: 0x55 KB1 KB2 sent, waiting for the inverted KB2
    int baud_ = 10400;
    int baudDopoRisposta_ = 0;
};

} // namespace ecusim
