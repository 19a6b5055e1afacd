/*
 * Turns the tester's bytes into timed answers. ricevo() adds them to a buffer, analizzo() cuts
 * that into 5-baud handshake bytes and frames, and rispondo() passes each good frame's payload to
 * servo(), which looks the service up in two tables. At most one fault rule bends an answer,
 * either before or after it is framed. Both initialisations, the services and the fault handling
 * share the session flag, the dead-line flag and the baud. A baud switch asked for by a service
 * waits until its answer has been queued at the old rate.
 */
#include "EcuSimulata.h"

#include "ImpiantoSimulato.h"

namespace ecusim {

namespace {

std::uint8_t Somma(const QByteArray &b)
{
    std::uint8_t s = 0;
    for (char c : b)
        s = std::uint8_t(s + std::uint8_t(c));
    return s;
}

} // namespace

QByteArray Negativa(std::uint8_t servizio, std::uint8_t codice)
{
    QByteArray b(1, char(0x7F));
    b += char(servizio);
    b += char(codice);
    return b;
}

// The first byte carries the length, so a payload has 1 to 127 bytes. The checksum sums all that
// precedes it and must be appended last: payload 0x77 from 0x91 to 0xF1 gives 0x81 0xF1 0x91 0x77,
// sum 0x27A, checksum 0x7A.
QByteArray Incornicio(const QByteArray &payload, std::uint8_t destinatario, std::uint8_t mittente)
{
    QByteArray t;
    t += char(0x80 + payload.size());
    t += char(destinatario);
    t += char(mittente);
    t += payload;
    t += char(Somma(t));
    return t;
}

// The identity goes into the memory first, so that software() already reads it when the services
// are built over the same image.
EcuSimulata::EcuSimulata(ProfiloEcu profilo) : profilo_(std::move(profilo))
{
    memoria_->ScrivoIdentita(profilo_.codiceEcu, profilo_.software);
    installoServiziBase();
}

// The services stay installed: their handlers read profilo_ at each request and so see the new
// profile. Session, baud and fault rules are left as they were.
void EcuSimulata::impostoProfilo(const ProfiloEcu &profilo)
{
    profilo_ = profilo;
    memoria_->ScrivoIdentita(profilo_.codiceEcu, profilo_.software);
}

void EcuSimulata::installoServiziBase()
{
    InstalloServiziSessione(*this);
    InstalloMemoria(*this, memoria_);
    tarature_ = std::make_shared<TaratureSimulate>(*memoria_);
    InstalloTarature(*this, tarature_);
    commutazione_ = std::make_shared<CommutazioneSimulata>(*memoria_);
    InstalloCommutazione(*this, commutazione_, [](EcuSimulata &ecu) { return ecu.profilo_.commutazioneEstesa; });
    aggiungoServizio(0x30, [](EcuSimulata &ecu, const QByteArray &r) { return ecu.attuatori_->Rispondo(r); });
    for (std::uint8_t servizio : {0x18, 0x17, 0x14})
        aggiungoServizio(servizio, [](EcuSimulata &ecu, const QByteArray &r) { return ecu.guasti_->Rispondo(r); });
    light_ = std::make_shared<LightSimulata>(*memoria_);
    InstalloLight(*this, light_);
    lambda_ = std::make_shared<LambdaSimulata>(*memoria_);
    InstalloLambda(*this, lambda_);
    // The callback holds this, so the ECU must stay at its address: a copied or moved object would
    // share a transitori_ that still asks the first one.
    transitori_ = std::make_shared<TransitoriSimulati>(*memoria_, std::nullopt,
                                                       [this] { return VersioneDi(software()); });
    // Plausible transient sets from the start, of the family the software runs: the seeded
    // memory holds words no range allows.
    transitori_->Partenza(TransitoriSimulati::FamigliaDi(profilo_.software));
    InstalloTransitori(*this, transitori_);
    // The rest of a plausible installation (the switch type, the sensor conditioning, the
    // injector fields), so that the installation sets read from this memory hold no seeded word.
    ImpiantoSimulato::CompletoInstallazione(*memoria_);
    // The live records report the image's installation bytes and changeover thresholds.
    live_.copione = [light = light_](int k) { return light->Applico(ValoriGenerati(k)); };
    InstalloFlash(*this, flash_);
    // StartDiagnosticSession: 0x81 the session, 0x86 b the baud switch.
    aggiungoServizio(0x10, [](EcuSimulata &ecu, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() >= 2 && std::uint8_t(r[1]) == 0x81)
            return QByteArray("\x50\x81", 2);
        if (r.size() >= 3 && std::uint8_t(r[1]) == 0x86) {
            const int b = std::uint8_t(r[2]);
            if (b < 1 || b > 3)
                return Negativa(0x10, 0x12);
            // Only noted here: rispondo() queues this answer at the old rate and then switches. b
            // = 2 gives 19200.
            ecu.baudDopoRisposta_ = b == 1 ? 10400 : b == 2 ? 19200 : 38400;
            return QByteArray("\x50\x86", 2);
        }
        return Negativa(0x10, 0x12);
    });
    aggiungoServizio(0x1A, [](EcuSimulata &ecu, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() >= 2 && std::uint8_t(r[1]) == 0x80) {
            // A copy, because a download may have changed the software identifier in the memory;
            // the profile itself keeps its own.
            ProfiloEcu identita = ecu.profilo_;
            identita.software = ecu.software();
            return PayloadIdentificazione(identita);
        }
        return Negativa(0x1A, 0x12);
    });
    aggiungoServizio(0x21, 0xA7, [](EcuSimulata &ecu, const QByteArray &r) { return ecu.live().RispondoStato(r); });
    aggiungoServizio(0x3E, [](EcuSimulata &ecu, const QByteArray &) -> std::optional<QByteArray> {
        QByteArray b(1, char(0x7E));
        b += char(ecu.profilo_.statoEcu);
        return b;
    });
}

std::vector<Consegna> EcuSimulata::ricevo(const QByteArray &byte)
{
    std::vector<Consegna> uscita;
    // Bytes that come in while mute are dropped, not kept for later.
    if (muta)
        return uscita;
    buffer_ += byte;
    analizzo(uscita);
    return uscita;
}

// The order of the tests matters: a pending handshake takes the next byte whatever it is, then the
// address byte is looked for, then a frame header. Frames are removed whole, so an address value
// inside one is never taken for a new initialisation.
void EcuSimulata::analizzo(std::vector<Consegna> &uscita)
{
    while (!buffer_.isEmpty()) {
        const auto primo = std::uint8_t(buffer_[0]);
        // The 5-baud handshake, in raw bytes.
        if (cinqueBaud_ == 1) {
            buffer_.remove(0, 1);
            // The cast is needed because ~ yields an int: for KB2 0x8F the byte awaited is 0x70,
            // not 0xFFFFFF70. Any other byte is dropped and the wait goes on.
            if (primo == std::uint8_t(~profilo_.kb2)) {
                cinqueBaud_ = 0;
                inizializzata_ = true;
                morta_ = false;
                baud_ = 10400;
                richieste << QByteArray(1, char(primo));
                uscita.push_back({QByteArray(1, char(~indirizzo5Baud)), 25, baud_});
            }
            continue;
        }
        // The address byte alone on the line always starts a new initialisation.
        if (primo == indirizzo5Baud) {
            buffer_.remove(0, 1);
            richieste << QByteArray(1, char(primo));
            QByteArray b(1, char(0x55));
            b += char(profilo_.kb1);
            b += char(profilo_.kb2);
            cinqueBaud_ = 1;
            inizializzata_ = false;
            uscita.push_back({b, 20, 10400});
            continue;
        }
        // No frame starts with these values (0x80 would be an empty payload), so they are skipped
        // one at a time until a header turns up.
        if (primo <= 0x80) {
            buffer_.remove(0, 1);
            continue;
        }
        const int n = primo - 0x80;
        // Header, target, source and checksum make the 4: 0x82 announces 2 payload bytes and 6 in
        // all. A shorter buffer is kept until ricevo() brings the rest.
        if (buffer_.size() < n + 4)
            return;
        const QByteArray trama = buffer_.left(n + 4);
        buffer_.remove(0, n + 4);
        if (Somma(trama.left(n + 3)) != std::uint8_t(trama[n + 3]) || std::uint8_t(trama[1]) != indirizzo_
            || std::uint8_t(trama[2]) != Tester)
            continue;   // a frame not for us, or damaged: no answer
        rispondo(trama, trama.mid(3, n), uscita);
    }
}

// The first rule that fires wins, and rules after it do not count the request. The pointer goes
// into regole_, so no service may add or clear rules while rispondo() holds it.
RegolaGuasto *EcuSimulata::regolaPer(const QByteArray &payload)
{
    for (auto &regola : regole_) {
        const RegolaGuasto &r = regola.r;
        if (r.servizio != 0 && r.servizio != std::uint8_t(payload[0]))
            continue;
        if (r.lid >= 0 && (payload.size() < 2 || std::uint8_t(payload[1]) != r.lid))
            continue;
        // Matches are counted even when the rule does not fire: with salta 1 and volte 2, match 0
        // passes, 1 and 2 get the fault, and 3 onwards pass.
        const int k = regola.corrispondenze++;
        if (k < r.salta || (r.volte >= 0 && k >= r.salta + r.volte))
            continue;
        return &regola.r;
    }
    return nullptr;
}

// Start communication (0x81) is the one request served without a session. It sets baud_ before the
// answer is queued, so that answer already goes out at 19200. Other requests before an
// initialisation get silence, not a refusal.
std::optional<QByteArray> EcuSimulata::servo(const QByteArray &payload)
{
    const auto servizio = std::uint8_t(payload[0]);
    if (servizio == 0x81) {
        inizializzata_ = true;
        morta_ = false;
        baud_ = 19200;
        QByteArray b(1, char(0xC1));
        b += char(profilo_.kb1);
        b += char(profilo_.kb2);
        return b;
    }
    if (!inizializzata_)
        return std::nullopt;
    if (payload.size() >= 2) {
        // An entry for the second byte goes first; without one the request falls through to the
        // service's general entry.
        const auto lid = serviziLid_.find({servizio, std::uint8_t(payload[1])});
        if (lid != serviziLid_.end())
            return lid->second(*this, payload);
    }
    const auto it = servizi_.find(servizio);
    if (it == servizi_.end())
        return Negativa(servizio, 0x11);   // service not supported
    return it->second(*this, payload);
}

void EcuSimulata::rispondo(const QByteArray &trama, const QByteArray &payload, std::vector<Consegna> &uscita)
{
    // Recorded before any check, so requests left unanswered are listed too.
    richieste << payload;
    const bool avvio = std::uint8_t(payload[0]) == 0x81;
    if (morta_ && !avvio)
        return;
    // Taken before the service runs, so a request that gets no answer still uses up a match; one
    // on a dead line does not.
    RegolaGuasto *guasto = regolaPer(payload);
    // A refused request is not carried out: a refused write stores nothing.
    std::optional<QByteArray> risposta = guasto && guasto->tipo == TipoGuasto::Negativa && inizializzata_
                                             ? std::optional<QByteArray>(QByteArray(1, char(0x7F)))
                                             : servo(payload);
    if (!risposta)
        return;

    QByteArray eco;
    int ritardo = 2;
    // These faults act on the payload, before framing, so the checksum still fits what is sent.
    // The service has already run, except for Negativa within a session: a write whose answer is
    // lost stays done.
    if (guasto) {
        switch (guasto->tipo) {
        case TipoGuasto::Silenzio:
            // The tester never sees the switch accepted, so the baud must not change.
            baudDopoRisposta_ = 0;
            return;
        case TipoGuasto::LineaMorta:
            morta_ = true;
            inizializzata_ = false;
            baudDopoRisposta_ = 0;
            return;
        case TipoGuasto::Negativa:
            // Takes the place of the lone 0x7F that stood in for the service's answer.
            risposta = Negativa(std::uint8_t(payload[0]), std::uint8_t(guasto->parametro));
            baudDopoRisposta_ = 0;
            break;
        case TipoGuasto::Troncata:
            risposta = risposta->left(guasto->parametro);
            break;
        case TipoGuasto::Ritardo:
            ritardo = guasto->parametro;
            break;
        case TipoGuasto::ByteCambiato:
            if (guasto->parametro >= 0 && guasto->parametro < risposta->size())
                (*risposta)[guasto->parametro] = char(guasto->valore);
            break;
        case TipoGuasto::Eco:
            eco = trama;
            break;
        default:
            break;
        }
    }

    QByteArray uscente = Incornicio(*risposta, Tester, indirizzo_);
    // These faults act on the finished frame.
    if (guasto) {
        switch (guasto->tipo) {
        case TipoGuasto::ChecksumErrato:
            // XOR with a value other than zero always gives a wrong checksum: 0x7A becomes 0x20.
            uscente[uscente.size() - 1] = char(uscente[uscente.size() - 1] ^ 0x5A);
            break;
        case TipoGuasto::IndirizzoErrato:
            // Framed anew rather than patched, so the checksum agrees with the wrong address.
            uscente = Incornicio(*risposta, Tester, std::uint8_t(indirizzo_ + 1));
            break;
        case TipoGuasto::TramaIncompleta:
            uscente = uscente.left(guasto->parametro);
            break;
        case TipoGuasto::Unita:
            // Returning here also leaves a pending baud switch waiting for the next answer.
            trattenuta_ += uscente;
            return;
        default:
            break;
        }
    }
    // Held-back frames are older, so they go first, then the echo, then the answer.
    uscente = trattenuta_ + eco + uscente;
    trattenuta_.clear();

    if (guasto && guasto->tipo == TipoGuasto::Spezzata) {
        // The first byte keeps the normal delay; parametro spaces only the others.
        for (int i = 0; i < uscente.size(); ++i)
            uscita.push_back({uscente.mid(i, 1), i == 0 ? ritardo : guasto->parametro, baud_});
    } else {
        uscita.push_back({uscente, ritardo, baud_});
    }
    // Must come last: the deliveries above carry the old rate. 0 means no switch is pending.
    if (baudDopoRisposta_) {
        baud_ = baudDopoRisposta_;
        baudDopoRisposta_ = 0;
    }
}

} // namespace ecusim
