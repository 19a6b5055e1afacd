/*
 * Sets up and tears down the global link and shell state around a test, and runs the exchange
 * between the link and a simulated ECU in simulated time. An Ambiente comes first, since its
 * constructor resets what a Ponte or a VideataProva then hooks into. Time moves in Ponte::avanzo,
 * which jumps from one due moment to the next, delivers bytes and runs the link's timers. The
 * scripted screen sends its first request through a deferred message, and each answer then
 * triggers the next one.
 */
#include "Ambiente.h"

#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "shell/Stato.h"

#include <algorithm>

namespace provalink {

Ambiente::Ambiente(const QString &edizione)
{
    platform::setClock(&orologio);
    shell::stato().reset();
    shell::stato().PercorsoApp = cartella.path();
    shell::stato().Lingua = QStringLiteral("INGLESE");
    shell::ImpostoEdizione(edizione);
    // The file name must match Lingua above; tests compare against these texts, for example "No
    // answer".
    cartella.write(QStringLiteral("INGLESE.L93"),
                   "[SEGNALAZIONI]\r\nSEGNALAZIONE_6=Connected\r\nSEGNALAZIONE_7=No answer\r\n"
                   "[COLLEGAMENTO]\r\nPORTANONAPERTA=Port %1 cannot be opened: %2\r\n");
    kline::agganci().reset();
    kline::stato().Porta = nullptr;
    kline::stato().Parametri = kline::ParametriPredefiniti();
    kline::AzzeroStatoLink();

    auto &a = kline::avvisi();
    connessioni_ << QObject::connect(&a, &kline::Avvisi::segnalazione, [this](const QString &t, const QColor &c) {
        registro.segnalazioni << qMakePair(t, c);
    });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::richiestaOutAgganci, [this] { ++registro.outAgganci; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::ecuAltroModello, [this] { ++registro.altroModello; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::collegamentoStabilito, [this] { ++registro.stabiliti; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::collegamentoPerso, [this] { ++registro.persi; });
    connessioni_ << QObject::connect(&a, &kline::Avvisi::statoEcu, [this](int s) { registro.statiEcu << s; });
}

Ambiente::~Ambiente()
{
    // The slots capture this, so they go before the members they write to.
    for (const auto &c : connessioni_)
        QObject::disconnect(c);
    kline::CollegoPorta(nullptr);
    kline::agganci().reset();
    kline::AzzeroStatoLink();
    // The clock is a member and dies after this body, so the global pointer to it is cleared
    // first.
    platform::setClock(nullptr);
}

// {"W5=0", "Tempo_TP=400"} becomes "[5_BAUD]", "W5=0" and "Tempo_TP=400", each ended by CR LF.
void Ambiente::parametri(const QStringList &righe)
{
    cartella.write(QStringLiteral("PARAM5B.INI"), ("[5_BAUD]\r\n" + righe.join("\r\n") + "\r\n").toLatin1());
    kline::LeggoParametri5Baud();
}

Ponte::Ponte(Ambiente &ambiente, ecusim::EcuSimulata &ecu) : Ponte(ambiente.orologio, ecu) {}

// Clock and ECU are held by reference and must outlive the bridge.
Ponte::Ponte(platform::FakeClock &orologio, ecusim::EcuSimulata &ecu) : orologio_(orologio), ecu_(ecu)
{
    kline::CollegoPorta(&porta);
}

Ponte::~Ponte()
{
    kline::CollegoPorta(nullptr);
}

qint64 Ponte::adessoMs() const
{
    // Rounds to the nearest millisecond, so that a time set as prossimo / 1000.0 reads back as
    // prossimo; plain truncation could give one less and leave a due byte waiting.
    return qint64(orologio_.secondsSinceMidnight() * 1000.0 + 0.5);
}

void Ponte::scambio()
{
    for (;;) {
        if (letti_ < porta.written.size()) {
            const QByteArray nuovi = porta.written.mid(letti_);
            letti_ = porta.written.size();
            // Delays add up within one reply: chunks with 20 and 5 ms, written at 1000, fall due
            // at 1020 and 1025.
            qint64 quando = adessoMs();
            for (const auto &c : ecu_.ricevo(nuovi)) {
                quando += c.ritardoMs;
                coda_.push_back({quando, c.byte});
            }
        }
        if (coda_.empty() || coda_.front().quandoMs > adessoMs())
            return;
        // Copied and removed before inject, because the link may react at once and write again;
        // the next turn of the loop picks that up.
        const QByteArray byte = coda_.front().byte;
        coda_.pop_front();
        porta.inject(byte);
    }
}

void Ponte::avanzo(int ms)
{
    const qint64 fine = adessoMs() + ms;
    // The bound ends the loop even if a timer stays due without time moving on.
    for (int giro = 0; giro < 100000; ++giro) {
        scambio();
        // A negative value means no timer is pending, so the queue alone decides.
        qint64 prossimo = kline::ProssimaScadenzaMs();
        if (!coda_.empty())
            prossimo = prossimo < 0 ? coda_.front().quandoMs : std::min(prossimo, coda_.front().quandoMs);
        if (prossimo < 0 || prossimo > fine)
            break;
        // An overdue deadline runs at the present time; the clock is never set back.
        if (prossimo > adessoMs())
            orologio_.set(prossimo / 1000.0);
        // Bytes go before timers, so an answer due in the same millisecond as its time-out still
        // arrives first.
        scambio();
        kline::EseguoTimer();
    }
    if (adessoMs() < fine)
        orologio_.set(fine / 1000.0);
    scambio();
}

using namespace kline;

// 21 C5 is answered with 61 C5 01 01 01 01, and 3B C5 followed by data with 7B C5.
void ServoParametri(ecusim::EcuSimulata &ecu)
{
    ecu.aggiungoServizio(0x21, [](ecusim::EcuSimulata &, const QByteArray &r) -> std::optional<QByteArray> {
        return QByteArray(1, char(0x61)) + r.mid(1, 1) + QByteArray(4, '\x01');
    });
    ecu.aggiungoServizio(0x3B, [](ecusim::EcuSimulata &, const QByteArray &r) -> std::optional<QByteArray> {
        return QByteArray(1, char(0x7B)) + r.mid(1, 1);
    });
}

void Riempio(kline::ListaRichieste &lista, const QList<QByteArray> &payload, int codice)
{
    lista.Svuoto();
    for (int i = 0; i < payload.size(); ++i) {
        lista.MessaggioLista[i] = payload[i];
        lista.CodiceLista[i] = codice;
        lista.TimeOutLista[i] = 2000;
    }
    lista.PosizioneLista = 0;
}

VideataProva::VideataProva()
{
    shell::stato().VideataAttiva = Videata;
    connessione = QObject::connect(&avvisi(), &Avvisi::videataAbilitata,
                                   [this](bool a) { ++(a ? abilitazioni : disabilitazioni); });
    // The handler outlives this constructor, but the list it refers to belongs to the global link
    // state. The time-out stops before the pause, so the pause cannot count against a request
    // already answered.
    const auto prossima = [](ListaRichieste &lista) {
        return [&lista](const QByteArray &) {
            stato().TimeOutReq.fermo();
            platform::Attendo(PausaTraMessaggi());
            if (!InvioProssimaRichiesta(lista))
                ConcludoLista(lista);
        };
    };
    for (std::uint8_t lid : {0xC5, 0xB4, 0xC6})
        RegistroGestoreLettura(lid, prossima(stato().SequenzaMessaggi));
    // Registered by service alone, so a positive write answer advances the queue whatever its LID.
    RegistroGestoreServizio(0x7B, prossima(stato().CodaMessaggi));
}

VideataProva::~VideataProva()
{
    QObject::disconnect(connessione);
}

void VideataProva::Avvio()
{
    auto &s = stato().SequenzaMessaggi;
    Riempio(s, {QByteArray("\x21\xC5", 2), QByteArray("\x21\xB4", 2), QByteArray("\x21\xC6", 2)}, 420);
    // Only entry 0 is scheduled here; the answer to C5 sends B4, that one sends C6, and the last
    // concludes the list.
    ImpostoMessaggioDifferito(s.MessaggioLista[0], s.CodiceLista[0], s.TimeOutLista[0], 100);
}

} // namespace provalink
