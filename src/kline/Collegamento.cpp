#include "Collegamento.h"

#include "kline/AccessoSicuro.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(logLink, "gastool.link")

namespace kline {

namespace {

void NotificoMotore()
{
    if (agganci().TimerCambiati)
        agganci().TimerCambiati();
}

QString TestoSegnalazione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

// Red on the status line: the ECU does not answer, and while a write queue waits to be sent
// again, that the write is being repeated with the attempts so far.
void SegnaloMancaRisposta()
{
    const ListaSeguita &coda = stato().CodaSeguita;
    const QString testo = CodaDaRipetere() ? TestoInterruzione("RIPETO", {QString::number(coda.Tentativi)})
        : stato().ScritturaSenzaRisposta   ? TestoInterruzione("NONRISPONDE", {QString::number(TentativiScrittura)})
                                           : TestoSegnalazione("SEGNALAZIONE_7");
    emit avvisi().segnalazione(testo, ColoreMancaRisposta());
}

// The link-lost dialog asked for, once per loss.
void RichiedoOutAgganci()
{
    auto &s = stato();
    if (std::exchange(s.OutAgganciRichiesto, true))
        return;
    TraccioEvento(QStringLiteral("link-lost dialog asked for"));
    emit avvisi().richiestaOutAgganci();
}

// A request or an attempt the ECU left without any answer, made at inizioMs: the silence
// starts with the first one.
void SegnoSilenzio(qint64 inizioMs)
{
    auto &s = stato();
    s.Ritentativo = true;
    if (s.InizioSilenzioMs < 0 && s.UltimaRispostaUs < inizioMs * 1000)
        s.InizioSilenzioMs = inizioMs;
}

bool SilenzioOltreIlLimite()
{
    const auto &s = stato();
    return s.InizioSilenzioMs >= 0 && AdessoMs() - s.InizioSilenzioMs >= LimiteSilenzioMs();
}

// The ECU answered: it is not silent.
void FineSilenzio()
{
    auto &s = stato();
    s.UltimaRispostaUs = AdessoUs();
    s.InizioSilenzioMs = -1;
}

// Sends one request of the connection sequence and waits for its answer up to Tempo_TP.
void InvioPassoCollegamento(const QByteArray &payload, FaseCollegamento fase)
{
    auto &s = stato();
    platform::Attendo(PausaTraMessaggi());
    s.Fase = fase;
    InvioPayload(payload);
    s.TimeOutReq.avvio(s.Parametri.Tempo_TP);
}

// A connection attempt that failed: tried again after Distanza_TP; five in a row show the
// link-lost dialog.
void TentativoFallito()
{
    auto &s = stato();
    s.TimeOutReq.fermo();
    s.Fase = FaseCollegamento::Inattivo;
    s.AvvioSessione = false;
    s.Collegato = false;
    s.BufferRicezione.clear();
    ++s.InizializzazioniFallite;
    SegnoSilenzio(s.InizioTentativoMs >= 0 ? s.InizioTentativoMs : AdessoMs());
    SeguoTentativoFallito();
    // A screen that waits for the link under one of its codes counts the attempt its own way.
    const auto passi = agganci().Videate.find(shell::stato().VideataAttiva);
    if (passi != agganci().Videate.end() && passi->second.TentativoFallito)
        passi->second.TentativoFallito(s.CodiceRichiesta);
    TraccioEvento(QStringLiteral("connection attempt %1 failed").arg(s.InizializzazioniFallite));
    emit avvisi().finestraAbilitata(true);
    SegnaloMancaRisposta();
    if (s.InizializzazioniFallite >= LimiteInizializzazioniFallite || SilenzioOltreIlLimite())
        RichiedoOutAgganci();
    s.InvioMessaggio.avvio(s.Parametri.Distanza_TP);
}

void CollegamentoRiuscito()
{
    auto &s = stato();
    s.Collegato = true;
    s.Fase = FaseCollegamento::Collegato;
    s.AvvioSessione = false;
    s.InizializzazioniFallite = 0;
    s.Ritentativo = false;
    s.OutAgganciRichiesto = false;
    s.TimeOutReq.fermo();
    s.PossoInviare = true;
    s.RichiestaCiclica = false;
    emit avvisi().finestraAbilitata(true);
    // While a write is repeated, or was given up unanswered, the status line keeps saying so.
    const bool scrittureInDifetto = CodaDaRipetere() || s.ScritturaSenzaRisposta;
    emit avvisi().segnalazione(TestoStatoCollegato(), scrittureInDifetto ? ColoreMancaRisposta() : ColoreCollegato());
    emit avvisi().collegamentoStabilito();
    s.InvioMessaggio.avvio(50);
    ProseguoDopoCollegamento();
    RiprendoOperazione();
    RipetoCodaDopoCollegamento();
    if (agganci().DopoCollegamento)
        agganci().DopoCollegamento();
}

void AvvioSessione()
{
    auto &s = stato();
    s.AvvioSessione = true;
    if (!CodiceDaRiprendere(s.CodiceRichiesta))
        s.CodiceRichiesta = CodiceAvvioSessione;
    InvioPassoCollegamento(RichiestaAvvioSessione(), FaseCollegamento::AvvioSessione);
}

shell::Modello ModelloShell(ModelloEcu m)
{
    switch (m) {
    case ModelloEcu::V93M: return shell::Modello::V93M;
    case ModelloEcu::TKR: return shell::Modello::TKR;
    case ModelloEcu::TKRHVP: return shell::Modello::TKRHVP;
    default: return shell::Modello::M93;
    }
}

void RegistroIdentita(const IdentitaCentralina &identita)
{
    auto &s = stato();
    s.IdentificazioneECU = identita;
    s.UltimaIdentificata = IdentitaMemorizzata{identita.CodiceHardware, identita.Matricola, identita.Codice77};
    s.VersioneSoftware = VersioneSoftwareDa(identita.SoftwareCentralina);
    s.LivelloCaricatore = LivelloCaricatoreDa(identita.VersioneCaricatore);

    const ModelloEcu modello = ModelloDaSoftware(identita.SoftwareCentralina);
    if (modello == ModelloEcu::Altro) {
        ImpostoFamigliaDaEdizione();
    } else {
        s.CentralinaV93M = modello == ModelloEcu::V93M;
        s.CentralinaTKR = modello == ModelloEcu::TKR || modello == ModelloEcu::TKRHVP;
        s.CentralinaV93 = modello == ModelloEcu::M93;
    }
    // An erased ECU carries no software family: it is of no model and may be programmed.
    s.EcuCancellata = SoftwareCancellato(identita.SoftwareCentralina);
    s.EcuAltroModello = !s.EcuCancellata
                        && (modello == ModelloEcu::Altro || ModelloShell(modello) != shell::edizione().modello());
    s.IdentificazioneRicevuta = true;

    if (agganci().AbilitoFunzioni)
        agganci().AbilitoFunzioni();
    if (s.EcuAltroModello)
        emit avvisi().ecuAltroModello();
    else if (agganci().InitCodiciDiagnostica)
        agganci().InitCodiciDiagnostica();
}

bool ChiaveValida(const QByteArray &payload)
{
    return payload.size() >= 3 && std::uint8_t(payload[2]) == SecondoByteChiave;
}

// Answers while a connection attempt runs.
void GestiscoRispostaCollegamento(const QByteArray &payload)
{
    auto &s = stato();
    const auto servizio = std::uint8_t(payload[0]);
    const auto sub = payload.size() > 1 ? std::uint8_t(payload[1]) : 0;
    if (servizio == 0x7F) {
        TentativoFallito();
        return;
    }
    switch (s.Fase) {
    case FaseCollegamento::AttesaAvvio:
        if (servizio != 0xC1)
            return;
        if (!ChiaveValida(payload)) {
            TentativoFallito();
            return;
        }
        s.TimeOutReq.fermo();
        AvvioSessione();
        return;
    case FaseCollegamento::AvvioSessione:
        if (servizio != 0x50 || sub != 0x81)
            return;
        s.TimeOutReq.fermo();
        InvioPassoCollegamento(RichiestaIdentificazione(), FaseCollegamento::Identificazione);
        return;
    case FaseCollegamento::Identificazione: {
        if (servizio != 0x5A)
            return;
        s.TimeOutReq.fermo();
        const auto identita = DecodificoIdentificazione(payload);
        if (!identita) {
            qCWarning(logLink) << "identification answer of" << payload.size() << "bytes refused";
            TentativoFallito();
            return;
        }
        RegistroIdentita(*identita);
        if (CambioBaudDovuto(s.LivelloCaricatore, s.VersioneSoftware))
            InvioPassoCollegamento(RichiestaCambioBaud(s.Parametri.BAUDRATE), FaseCollegamento::CambioBaud);
        else
            CollegamentoRiuscito();
        return;
    }
    case FaseCollegamento::CambioBaud:
        if (servizio != 0x50 || sub != 0x86)
            return;
        s.TimeOutReq.fermo();
        // A pseudo-terminal may refuse a rate: the line goes on at the rate it has.
        if (s.Porta)
            s.Porta->setBaudRate(s.Parametri.BAUDRATE);
        s.BaudLavoro = s.Parametri.BAUDRATE;
        CollegamentoRiuscito();
        return;
    default:
        return;
    }
}

// The raw bytes of the 5-baud handshake: 0x55 KB1 KB2, then the inverted address.
void GestiscoCinqueBaud()
{
    auto &s = stato();
    QByteArray &b = s.BufferRicezione;
    if (s.Fase == FaseCollegamento::Attesa55) {
        const int i = b.indexOf(char(0x55));
        if (i < 0) {
            b.clear();
            return;
        }
        if (b.size() < i + 3)
            return;
        const auto kb1 = std::uint8_t(b[i + 1]);
        const auto kb2 = std::uint8_t(b[i + 2]);
        b.remove(0, i + 3);
        if (kb2 != SecondoByteChiave) {
            TentativoFallito();
            return;
        }
        s.ByteChiave = {kb1, kb2};
        s.ByteChiaveRicevuti = 2;
        platform::Attendo(s.Parametri.W4 / 1000.0);
        s.Fase = FaseCollegamento::AttesaIndirizzo;
        InvioTrama(QByteArray(1, char(~kb2)));
        s.TimeOutReq.avvio(s.Parametri.Tempo_TP);
    }
    if (s.Fase == FaseCollegamento::AttesaIndirizzo) {
        const int i = b.indexOf(char(~s.Parametri.Indirizzo5Baud));
        if (i < 0)
            return;   // the echo of our inverted key byte, or nothing yet
        b.remove(0, i + 1);
        s.TimeOutReq.fermo();
        AvvioSessione();
    }
}

// A pseudo-terminal carries no break to the other side: the simulated ECU's line.
bool LineaSimulata(const QString &dispositivo)
{
    return QFileInfo(dispositivo).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
}

// The address byte at 5 baud: start bit, eight data bits from the lowest, stop bit, each
// 200 ms on the break line. A line that refuses the break, or a pseudo-terminal, gets the
// byte written plainly.
void InvioCinqueBaud(std::uint8_t indirizzo)
{
    auto *porta = stato().Porta;
    if (LineaSimulata(stato().Parametri.Porta) || !porta->setBreak(true)) {
        InvioTrama(QByteArray(1, char(indirizzo)));
        return;
    }
    platform::Attendo(0.2);
    for (int bit = 0; bit < 8; ++bit) {
        porta->setBreak(((indirizzo >> bit) & 1) == 0);
        platform::Attendo(0.2);
    }
    porta->setBreak(false);
    platform::Attendo(0.2);
}

void Connetto()
{
    auto &s = stato();
    s.InvioMessaggio.fermo();
    s.BufferRicezione.clear();
    // Silent for too long: the dialog instead of one more attempt.
    if (SilenzioOltreIlLimite() && !s.OutAgganciRichiesto) {
        RichiedoOutAgganci();
        if (s.CollegamentoSospeso)
            return;
    }
    s.InizioTentativoMs = AdessoMs();
    const bool cinqueBaud = s.Parametri.TipoInit == TipoInizializzazione::CinqueBaud;
    const int baud = cinqueBaud ? BaudInitCinque : BaudInitVeloce;
    if (!s.Porta) {
        TentativoFallito();
        return;
    }
    // The port in use is always the one of the link parameters: a port left open on another
    // device is opened again.
    if (s.Porta->isOpen() && s.PortaAperta != s.Parametri.Porta)
        s.Porta->close();
    if (!s.Porta->isOpen()) {
        if (!s.Porta->open(s.Parametri.Porta, baud)) {
            const QString motivo = s.Porta->errorText();
            qCWarning(logLink) << "port" << s.Parametri.Porta << "not opened:" << motivo;
            s.PortaAperta.clear();
            s.PortaFallita = StatoLink::PortaNonAperta{s.Parametri.Porta, motivo};
            TentativoFallito();
            emit avvisi().segnalazione(
                shell::CompongoTesto(QStringLiteral("COLLEGAMENTO"), QStringLiteral("PORTANONAPERTA"), {s.Parametri.Porta, motivo}),
                ColoreMancaRisposta());
            return;
        }
        s.PortaAperta = s.Parametri.Porta;
        s.PortaFallita.reset();
    }
    if (!s.Ritentativo)
        emit avvisi().finestraAbilitata(false);
    s.Porta->setBaudRate(baud);
    s.BaudLavoro = baud;
    s.Porta->clearInput();
    platform::Attendo(s.Parametri.W5 / 1000.0);

    if (cinqueBaud) {
        s.Fase = FaseCollegamento::Attesa55;
        s.ByteChiaveRicevuti = 0;
        InvioCinqueBaud(s.Parametri.Indirizzo5Baud);
        s.TimeOutReq.avvio(s.Parametri.W1 + s.Parametri.Tempo_TP);
        return;
    }
    if (s.Porta->setBreak(true)) {
        platform::Attendo(s.Parametri.TiniL / 1000.0);
        s.Porta->setBreak(false);
        platform::Attendo(s.Parametri.TiniL / 1000.0);
    }
    s.Fase = FaseCollegamento::AttesaAvvio;
    InvioPayload(RichiestaAvvioComunicazione());
    s.TimeOutReq.avvio(s.Parametri.Tempo_TP);
}

// A send of the send timer comes no sooner than the pause between messages after the last
// message on the line (the last frame written or the last bytes received). The timer keeps
// its schedule, so a tick that came late is followed by one sooner than a whole interval;
// when that one would be too close, it is put off to the end of the pause. True when it was.
bool RinvioPerPausa()
{
    auto &s = stato();
    const qint64 pausaUs = std::llround(PausaTraMessaggi() * 1e6);
    if (pausaUs <= 0)
        return false;
    const qint64 ultimo = std::max(s.UltimoInvioUs, s.UltimaRicezioneUs);
    if (ultimo < 0)
        return false;
    const qint64 libero = ultimo + pausaUs;
    if (AdessoUs() >= libero)
        return false;
    s.InvioMessaggio.rinvio((libero + 999) / 1000);
    return true;
}

void InvioPeriodico()
{
    auto &s = stato();
    if (s.PosCiclico < 0 || s.PosCiclico >= NumeroMessaggiCiclici)
        return;
    // While a lambda self-learning runs (StatoTaratura 5 or 6) the list stays on entry 0, from
    // whatever entry was next when it started.
    const int taratura = agganci().StatoTaratura ? agganci().StatoTaratura() : -1;
    const bool soloPrimo = taratura == 5 || taratura == 6;
    if (soloPrimo || s.MessaggiCiclici[s.PosCiclico].isEmpty())
        s.PosCiclico = 0;
    const QByteArray trama = s.MessaggiCiclici[s.PosCiclico];
    if (trama.isEmpty())
        return;
    TraccioTrama(trama);
    InvioTrama(trama);
    s.TimeOutReq.avvio(s.TimeOutCiclico);
    s.InvioMessaggio.proseguo(s.IntervalloCiclico);
    if (!soloPrimo)
        ++s.PosCiclico;
    if (s.PosCiclico >= NumeroMessaggiCiclici || s.MessaggiCiclici[s.PosCiclico].isEmpty())
        s.PosCiclico = 0;
    s.PossoInviare = false;
    s.RichiestaCiclica = true;
}

// Bytes the cutter dropped: in the frame trace and the log; the answer in flight, if any,
// counts as corrupted when its time-out comes.
void ScartoByte(const QByteArray &byte, const QString &motivo)
{
    ++stato().ScartiDopoInvio;
    TraccioScarto(byte, motivo);
    qCWarning(logLink).noquote() << "dropped" << motivo << ":" << TestoEsadecimale(byte);
}

// Why the link is about to be rebuilt: in the trace, and kept for the installer.
void RegistroMotivoCaduta()
{
    auto &s = stato();
    QString causa;
    if (s.ResetRifiutato) {
        causa = QStringLiteral("reset refused");
        s.MotivoCaduta = s.MotivoRinuncia;
    } else if (s.FallimentoGestore) {
        causa = QStringLiteral("answer not accepted");
        s.MotivoCaduta = s.MotivoFallimento.isEmpty() ? TestoInterruzione("MOTIVO.RIFIUTATA") : s.MotivoFallimento;
    } else if (s.ScartiDopoInvio > 0) {
        causa = QStringLiteral("answer corrupted");
        s.MotivoCaduta = TestoInterruzione("MOTIVO.CORROTTA");
    } else {
        causa = QStringLiteral("no answer");
        s.MotivoCaduta = TestoInterruzione("MOTIVO.SILENZIO");
    }
    const QString richiesta = s.RichiestaCiclica ? QStringLiteral("periodic request")
                                                 : QStringLiteral("request code %1").arg(s.CodiceRichiesta);
    TraccioEvento(QStringLiteral("link rebuilt: %1 to %2 [%3]").arg(causa, richiesta, RigaTraccia(s.UltimaTrama)));
    s.FallimentoGestore = false;
    s.ResetRifiutato = false;
    s.MotivoFallimento.clear();
}

// A handler refused the answer to the request in flight: counted against that request, code
// and reason. True when the same refusal came LimiteRifiutiUguali times in a row.
bool RifiutoRipetuto()
{
    auto &s = stato();
    const QString motivo = s.MotivoFallimento.isEmpty() ? TestoInterruzione("MOTIVO.RIFIUTATA") : s.MotivoFallimento;
    RifiutiRipetuti &r = s.Rifiuti;
    if (r.Volte > 0 && r.Richiesta == s.UltimaRichiesta.Messaggio && r.Codice == s.CodiceRichiesta && r.Motivo == motivo)
        ++r.Volte;
    else
        r = {s.UltimaRichiesta.Messaggio, s.CodiceRichiesta, motivo, 1};
    return r.Volte >= LimiteRifiutiUguali;
}

// The ECU answers, but never in a way the tool can use: a rebuild would only bring the same
// answer again. The request is given up as a refused one is, its lists told with the reason,
// and the link stays up.
void RinuncioDopoRifiuti()
{
    auto &s = stato();
    const RifiutiRipetuti r = std::exchange(s.Rifiuti, {});
    TraccioEvento(QStringLiteral("request code %1 given up: its answer refused %2 times [%3]")
                      .arg(r.Codice)
                      .arg(r.Volte)
                      .arg(RigaTraccia(s.UltimaTrama)));
    qCWarning(logLink).noquote() << "request code" << r.Codice << "given up after" << r.Volte << "refused answers";
    s.FallimentoGestore = false;
    s.MotivoFallimento.clear();
    emit avvisi().segnalazione1(r.Motivo);
    s.DurataNeg.avvio(5000);
    // A request of no list the link follows is told here; a followed list tells its own sets.
    const bool seguita = s.SequenzaSeguita.Attiva || s.CodaSeguita.Attiva;
    RinuncioRichiesta(r.Codice, r.Motivo, MotivoAbbandono::RispostaInutilizzabile);
    if (!seguita && !r.Richiesta.isEmpty())
        AvvisoInterruzione(TestoInterruzione(Scrittura(r.Richiesta) ? "SCRITTURE" : "LETTURE", {NomeInsieme(r.Richiesta), r.Motivo}));
}

struct MotoreTimer : QObject
{
    QTimer timer;
    MotoreTimer()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [] { EseguoTimer(); });
    }
    void riprogrammo()
    {
        const qint64 scadenza = ProssimaScadenzaMs();
        if (scadenza < 0)
            timer.stop();
        else
            timer.start(int(std::clamp<qint64>(scadenza - AdessoMs(), 0, 1 << 30)));
    }
};

} // namespace

bool CodiceDaRiprendere(int codice)
{
    return std::find(CodiciRipresa.begin(), CodiciRipresa.end(), codice) != CodiciRipresa.end();
}

int LimiteTentativiFalliti()
{
    const int distanza = std::max(1, stato().Parametri.Distanza_TP);
    return int(std::lround(15000.0 / distanza));
}

qint64 LimiteSilenzioMs()
{
    return qint64(LimiteTentativiFalliti()) * std::max(1, stato().Parametri.Distanza_TP);
}

void ImpostoFamigliaDaEdizione()
{
    auto &s = stato();
    const auto &e = shell::edizione();
    s.CentralinaV93M = e.EdizioneV93M;
    s.CentralinaTKR = e.EdizioneTKR || e.EdizioneTKRHVP;
    s.CentralinaV93 = !s.CentralinaV93M && !s.CentralinaTKR;
}

void AzzeroIdentificazione()
{
    auto &s = stato();
    s.IdentificazioneECU = IdentitaCentralina();
    s.VersioneSoftware = 0;
    s.LivelloCaricatore = 0;
    s.TipoProdottoECU = 0;
    s.CentralinaModificabile = false;
    s.IdentificazioneRicevuta = false;
    s.EcuAltroModello = false;
    s.EcuCancellata = false;
    ImpostoFamigliaDaEdizione();
}

void AzzeroStatoLink()
{
    stato().reset();
    AzzeroIdentificazione();
    NotificoMotore();
}

void CollegoPorta(platform::SerialPort *porta)
{
    auto &s = stato();
    if (s.Porta)
        QObject::disconnect(s.Porta, &platform::SerialPort::bytesReceived, nullptr, nullptr);
    s.Porta = porta;
    if (porta)
        QObject::connect(porta, &platform::SerialPort::bytesReceived, porta,
                         [](const QByteArray &bytes) { RicevoByte(bytes); });
}

void ImpostoMantenimento()
{
    auto &s = stato();
    s.MessaggiCiclici = {};
    s.MessaggiCiclici[0] = CreoTrama(RichiestaMantenimento());
    s.PosCiclico = 0;
    s.IntervalloCiclico = s.Parametri.Distanza_TP;
    s.TimeOutCiclico = s.Parametri.Tempo_TP;
}

void AvvioCollegamento()
{
    ImpostoMantenimento();
    // A rebuild already under way (an attempt running, or the next one due) is not started
    // twice, nor brought forward.
    const auto &s = stato();
    if (!s.Collegato && s.Fase == FaseCollegamento::Inattivo && !s.InvioMessaggio.enabled()) {
        stato().InvioMessaggio.avvio(50);
        NotificoMotore();
    }
}

void SospendoCollegamento()
{
    auto &s = stato();
    s.CollegamentoSospeso = true;
    if (!s.Collegato && s.Fase == FaseCollegamento::Inattivo)
        s.InvioMessaggio.fermo();
    TraccioEvento(QStringLiteral("connection attempts held while the link-lost dialog is shown"));
    NotificoMotore();
}

void RiprendoCollegamento()
{
    auto &s = stato();
    if (!std::exchange(s.CollegamentoSospeso, false))
        return;
    s.TentativiFalliti = 0;
    s.InizializzazioniFallite = 0;
    s.InizioSilenzioMs = -1;
    s.OutAgganciRichiesto = false;
    if (!s.Collegato && s.Fase == FaseCollegamento::Inattivo)
        s.InvioMessaggio.avvio(50);
    TraccioEvento(QStringLiteral("link-lost dialog closed: connection attempts start again"));
    NotificoMotore();
}

void ChiudoCollegamento()
{
    auto &s = stato();
    s.CollegamentoSospeso = false;
    AbbandonoListe(MotivoAbbandono::CollegamentoChiuso);
    s.InvioMessaggio.fermo();
    s.TimeOutReq.fermo();
    s.DurataNeg.fermo();
    s.Collegato = false;
    s.PossoInviare = false;
    s.Fase = FaseCollegamento::Inattivo;
    s.AvvioSessione = false;
    s.BufferRicezione.clear();
    s.TentativiFalliti = 0;
    s.InizializzazioniFallite = 0;
    s.InizioSilenzioMs = -1;
    s.Ritentativo = false;
    s.OutAgganciRichiesto = false;
    s.RichiestaCiclica = false;
    s.SequenzaMessaggi.PosizioneLista = -1;
    s.CodaMessaggi.PosizioneLista = -1;
    if (s.Porta)
        s.Porta->close();
    s.PortaAperta.clear();
    emit avvisi().segnalazione(QString(), ColoreCollegato());
    emit avvisi().segnalazione1(QString(), Avvisi::Linea1::Libera);
    NotificoMotore();
}

void RicollegoDopoReset()
{
    auto &s = stato();
    s.PossoInviare = true;
    s.Collegato = false;
    s.Fase = FaseCollegamento::Inattivo;
    s.AvvioSessione = false;
    s.RichiestaCiclica = false;
    s.BufferRicezione.clear();
    s.InvioMessaggio.fermo();
    s.InvioMessaggio.avvio(50);
    NotificoMotore();
}

void ImpostoMessaggioDifferito(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs)
{
    CreoTrama(payload);   // a payload that cannot be framed is refused here, nothing stored
    SeguoAvvioLista(payload, codice);
    auto &s = stato();
    const bool attivo = s.InvioMessaggio.enabled();
    s.InvioMessaggio.fermo();
    s.MessaggioDifferito = {payload, codice, timeOutMs};
    s.InvioMessaggio.setInterval(intervalloMs);
    s.InvioMessaggio.setEnabled(attivo);
    NotificoMotore();
}

void AnticipoMessaggioDifferito()
{
    auto &s = stato();
    if (!s.Collegato || s.MessaggioDifferito.Messaggio.isEmpty() || !s.InvioMessaggio.enabled())
        return;
    // What the send timer's expiry does, now: the request goes, or waits for the answer in
    // flight or the end of the pause; the timer's schedule stays as it is.
    TickInvioMessaggio();
    NotificoMotore();
}

void InvioTrama(const QByteArray &trama)
{
    auto &s = stato();
    s.UltimaTrama = trama;
    s.UltimoInvioUs = AdessoUs();
    s.ScartiDopoInvio = 0;
    s.FallimentoGestore = false;
    s.ResetRifiutato = false;
    s.MotivoFallimento.clear();
    if (s.Porta)
        s.Porta->write(trama);
}

void InvioPayload(const QByteArray &payload)
{
    const QByteArray trama = CreoTrama(payload);
    TraccioTrama(trama);
    InvioTrama(trama);
}

void TickInvioMessaggio()
{
    auto &s = stato();
    if (!s.Collegato) {
        if (s.Fase != FaseCollegamento::Inattivo)
            return;
        if (s.CollegamentoSospeso)
            s.InvioMessaggio.fermo();
        else
            Connetto();
        return;
    }
    if (!s.PossoInviare) {
        // A periodic answer not in yet (the event loop late, the answer still in the port):
        // the poll goes once it is, not a whole period later.
        if (s.RichiestaCiclica)
            s.InvioMessaggio.mancato();
        return;
    }
    if (RinvioPerPausa())
        return;
    const auto invio = [](const RichiestaDifferita &r) {
        emit avvisi().puntatoreOccupato(true);
        emit avvisi().videataAbilitata(false);
        try {
            InvioRichiesta(r.Messaggio, r.Codice, r.TimeOut);
        } catch (const ErroreTrama &e) {
            qCWarning(logLink) << "request not sent:" << e.what();
            FallimentoGestore(stato().CodiceRichiesta);
        }
    };
    ListaRichieste &lista = s.SequenzaMessaggi;
    const bool listaInCorso = lista.PosizioneLista >= 0 && lista.PosizioneLista < NumeroVociLista
                              && lista.CodiceLista[std::size_t(lista.PosizioneLista)] != -1;
    if (!listaInCorso)
        s.ListaRiavvolta = false;
    // A start list rewound by a rebuild is read again whole before any read a screen asked
    // for meanwhile (what the screen asks for may depend on it); a write sent again (a write
    // queue's, a screen's exit write) goes before it, as the edit it carries is what the
    // list would read back.
    const bool attendo = s.ListaRiavvolta && s.CodaMessaggi.PosizioneLista < 0 && !Scrittura(s.MessaggioDifferito.Messaggio);
    if (!s.MessaggioDifferito.Messaggio.isEmpty() && !attendo) {
        const RichiestaDifferita r = s.MessaggioDifferito;
        s.MessaggioDifferito = RichiestaDifferita();
        invio(r);
        return;
    }
    // The start list goes on from its position; the answer handlers advance it.
    if (lista.PosizioneLista >= 0 && lista.PosizioneLista < NumeroVociLista) {
        const int i = lista.PosizioneLista;
        if (lista.CodiceLista[i] != -1) {
            invio({lista.MessaggioLista[i], lista.CodiceLista[i], lista.TimeOutLista[i]});
            return;
        }
        lista.PosizioneLista = -1;
    }
    InvioPeriodico();
}

void ScadenzaTimeOutReq()
{
    auto &s = stato();
    s.TimeOutReq.fermo();
    emit avvisi().puntatoreOccupato(false);
    if (!s.Collegato) {
        if (s.Fase != FaseCollegamento::Inattivo)
            TentativoFallito();
        return;
    }
    if (s.FallimentoGestore && !s.RichiestaCiclica && RifiutoRipetuto()) {
        RinuncioDopoRifiuti();
        return;
    }
    // Silence, unless the time-out stands for an answer a handler or the link refused.
    if (!s.FallimentoGestore && !s.ResetRifiutato && s.ScartiDopoInvio == 0)
        SegnoSilenzio(s.UltimoInvioUs >= 0 ? s.UltimoInvioUs / 1000 : AdessoMs());
    if (s.RichiestaCiclica)
        ++s.TentativiFalliti;
    if ((s.RichiestaCiclica && s.TentativiFalliti >= LimiteTentativiFalliti()) || SilenzioOltreIlLimite())
        RichiedoOutAgganci();
    RegistroMotivoCaduta();
    // A write queue in flight, or started while this request was out, goes again once the
    // link is up.
    SeguoTimeOut();
    SegnaloMancaRisposta();
    emit avvisi().videataAbilitata(true);
    const auto passi = agganci().Videate.find(shell::stato().VideataAttiva);
    if (passi != agganci().Videate.end() && passi->second.TimeOut)
        passi->second.TimeOut(s.CodiceRichiesta);
    if (!CodiceDaRiprendere(s.CodiceRichiesta))
        s.CodiceRichiesta = -1;
    // The rest of a write queue is not sent; the start reads go again from entry 0.
    s.CodaMessaggi.PosizioneLista = -1;
    s.SequenzaMessaggi.PosizioneLista = s.SequenzaMessaggi.CodiceLista[0] != -1 ? 0 : -1;
    s.ListaRiavvolta = s.SequenzaMessaggi.PosizioneLista == 0;
    AzzeroIdentificazione();
    s.Collegato = false;
    s.Fase = FaseCollegamento::Inattivo;
    s.PossoInviare = true;
    s.RichiestaCiclica = false;
    s.BufferRicezione.clear();
    emit avvisi().collegamentoPerso();
    s.InvioMessaggio.avvio(50);
}

void RicevoByte(const QByteArray &bytes)
{
    auto &s = stato();
    const qint64 adesso = AdessoMs();
    const bool cinqueBaud = s.Fase == FaseCollegamento::Attesa55 || s.Fase == FaseCollegamento::AttesaIndirizzo;
    // The beginning of a frame that waited longer than the inter-byte time yields to new
    // bytes that begin a frame of their own.
    if (!cinqueBaud && !s.BufferRicezione.isEmpty() && adesso - s.UltimaRicezioneMs > s.Parametri.W3
        && InizioTramaPlausibile(bytes, s.Parametri.Code_adresse))
        ScartoByte(std::exchange(s.BufferRicezione, {}), DescrivoEsito(EsitoTaglio::TramaIncompleta));
    s.UltimaRicezioneMs = adesso;
    s.UltimaRicezioneUs = AdessoUs();
    s.BufferRicezione += bytes;
    if (cinqueBaud) {
        GestiscoCinqueBaud();
    } else {
        while (auto taglio = TaglioTrama(s.BufferRicezione, s.Parametri.Code_adresse, s.UltimaTrama)) {
            switch (taglio->esito) {
            case EsitoTaglio::Risposta:
                TraccioTrama(taglio->trama);
                AnalizzoRisposta(taglio->payload);
                break;
            case EsitoTaglio::Eco:
                break;
            default:
                ScartoByte(taglio->trama, DescrivoEsito(taglio->esito));
                break;
            }
        }
    }
    if (s.Collegato && s.PossoInviare)
        s.InvioMessaggio.recupero(AdessoMs());
    NotificoMotore();
}

void AnalizzoRisposta(const QByteArray &payload)
{
    auto &s = stato();
    if (payload.isEmpty())
        return;
    FineSilenzio();
    if (!s.Collegato) {
        if (s.Fase != FaseCollegamento::Inattivo)
            GestiscoRispostaCollegamento(payload);
        return;
    }
    // An answer does not clear the second status line: what it tells (a refusal, for its
    // five seconds; a screen's failure, until that screen clears it) stays until it is over.
    // The link's own time-out text is on the first line, which the link-up rewrites.
    const auto servizio = std::uint8_t(payload[0]);
    // The ECU answers again, whatever the request: the first line no longer says it leaves a
    // write unanswered (what the write left was told with it).
    if (s.ScritturaSenzaRisposta) {
        RispostaBuona();
        if (!CodaDaRipetere())
            emit avvisi().segnalazione(CompongoTestoCollegato(), ColoreCollegato());
    }

    GestoreRisposta gestore;
    if (servizio == 0x61 && s.CodiceRichiesta == CodiceRilettura && !s.RichiestaCiclica) {
        // The read-back of a write given up goes to the link, not to the screen's read arms.
        gestore = RispostaRilettura;
    } else if (servizio == 0x61) {
        if (payload.size() >= 2) {
            const auto it = agganci().GestoriLettura.find(std::uint8_t(payload[1]));
            if (it != agganci().GestoriLettura.end())
                gestore = it->second;
        }
    } else if (servizio == 0x7E) {
        gestore = ConfermoCollegamento;
    } else if (servizio == 0x7F) {
        gestore = InterpretoRispostaNegativa;
    } else if (servizio == 0x67) {
        gestore = GestiscoAccessoSicuro;
    } else {
        const auto it = agganci().GestoriServizio.find(servizio);
        if (it != agganci().GestoriServizio.end())
            gestore = it->second;
    }
    if (!gestore)
        return;   // nobody takes it: the time-out keeps running

    const int codice = s.CodiceRichiesta;
    s.ArrivoRispostaUs = AdessoUs();
    const bool annidata = std::exchange(s.RispostaInGestione, true);
    const auto fine = qScopeGuard([&s, annidata] { s.RispostaInGestione = annidata; });
    try {
        gestore(payload);
    } catch (const std::exception &e) {
        qCWarning(logLink) << "answer handler failed:" << e.what();
        FallimentoGestore(codice);
    }
}

void RegistroGestoreServizio(std::uint8_t servizio, GestoreRisposta gestore)
{
    agganci().GestoriServizio[servizio] = std::move(gestore);
}

void RegistroGestoreLettura(std::uint8_t lid, GestoreRisposta gestore)
{
    agganci().GestoriLettura[lid] = std::move(gestore);
}

void CancelloGestori()
{
    agganci().GestoriServizio.clear();
    agganci().GestoriLettura.clear();
}

void FallimentoGestore(int codicePrecedente, const QString &motivo)
{
    auto &s = stato();
    s.FallimentoGestore = true;
    s.MotivoFallimento = motivo;
    s.CodiceRichiesta = codicePrecedente;
    s.TimeOutReq.fermo();
    s.TimeOutReq.avvio(200);
}

void ConfermoCollegamento(const QByteArray &payload)
{
    auto &s = stato();
    if (s.AvvioSessione)
        return;
    if (payload.size() < 2)
        throw std::out_of_range("keep-alive answer without its status byte");
    s.TimeOutReq.fermo();
    s.TentativiFalliti = 0;
    s.InizializzazioniFallite = 0;
    RispostaBuona();
    s.StatoEcu = std::uint8_t(payload[1]);
    emit avvisi().statoEcu(s.StatoEcu);
    emit avvisi().segnalazione(CompongoTestoCollegato(), ColoreCollegato());
    s.InvioMessaggio.proseguo(s.IntervalloCiclico);
    s.PossoInviare = true;
    s.RichiestaCiclica = false;
}

QString CompongoTestoCollegato()
{
    const auto &s = stato();
    return TestoSegnalazione("SEGNALAZIONE_6") + QStringLiteral(" (%1, %2 )")
                                                    .arg(s.BaudLavoro)
                                                    .arg(s.Parametri.MsgSuccessivi);
}

void EseguoTimer()
{
    auto &s = stato();
    // Bounded: a timer whose handler re-arms it with 0 ms must not hold the thread.
    for (int giro = 0; giro < 16; ++giro) {
        const qint64 adesso = AdessoMs();
        const qint64 invio = s.InvioMessaggio.scadenza();
        const qint64 timeOut = s.TimeOutReq.scadenza();
        const qint64 negativa = s.DurataNeg.scadenza();
        const bool invioDovuto = invio >= 0 && invio <= adesso;
        const bool timeOutDovuto = timeOut >= 0 && timeOut <= adesso;
        if (negativa >= 0 && negativa <= adesso) {
            s.DurataNeg.fermo();
            emit avvisi().segnalazione1(QString(), Avvisi::Linea1::Libera);
            continue;
        }
        if (!invioDovuto && !timeOutDovuto)
            break;
        if (timeOutDovuto && (!invioDovuto || timeOut <= invio)) {
            s.TimeOutReq.scatto(adesso);
            ScadenzaTimeOutReq();
        } else {
            s.InvioMessaggio.scatto(adesso);
            TickInvioMessaggio();
        }
    }
    NotificoMotore();
}

qint64 ProssimaScadenzaMs()
{
    qint64 prossima = -1;
    for (const TimerLink *t : {&stato().InvioMessaggio, &stato().TimeOutReq, &stato().DurataNeg}) {
        const qint64 scadenza = t->scadenza();
        if (scadenza >= 0 && (prossima < 0 || scadenza < prossima))
            prossima = scadenza;
    }
    return prossima;
}

void AvvioMotoreTimer()
{
    static MotoreTimer *motore = nullptr;
    if (!motore)
        motore = new MotoreTimer;
    agganci().TimerCambiati = [] { motore->riprogrammo(); };
    motore->riprogrammo();
}

} // namespace kline
