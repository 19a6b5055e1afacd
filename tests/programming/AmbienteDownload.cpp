/*
 * Runs ECU programming against a simulated serial port, with recording screens in place of the
 * real ones. The constructor fills the global state of the link, the reading and the programming
 * as if a connection were already up, and the destructor clears it, so only one such environment
 * can be in use at a time. A test marks a request as in flight, hands an answer to the link's
 * analysis and then collects the payloads written to the port. The remaining functions prepare
 * files and expected event texts.
 */
#include "AmbienteDownload.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "programming/Aggiornamento.h"
#include "programming/Trasferimento.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>

namespace provadownload {

bool VideataRegistrata::BackupIntegri()
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    // ControlloBackup gives something that tests true when a backup is not sound, hence the
    // negation. It also receives the two backup fields of the programming state to fill.
    const bool integri =
        !programming::ControlloBackup(ecu::BaseBackup(ecu::statoLettura().MatricolaAggiornata.trimmed()), &p.BackupParametri, &p.BackupMappe);
    // The hook runs after the verdict is taken, so whatever a test changes in it cannot alter the
    // value returned.
    if (dopoBackupIntegri)
        dopoBackupIntegri();
    return integri;
}

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

QString TestoF93(const char *chiave)
{
    return Testo("SEGNALAZIONI", chiave).replace(QStringLiteral("Fxx"), QStringLiteral("F93"));
}

void CopioTestiInglesi(provalink::Ambiente &ambiente)
{
    QFile lingua(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
    // A failed open is reported but does not stop the test, which then goes on with an empty
    // language file.
    EXPECT_TRUE(lingua.open(QIODevice::ReadOnly));
    ambiente.cartella.write(QStringLiteral("INGLESE.L93"), lingua.readAll());
}

AmbienteDownload::AmbienteDownload()
{
    CopioTestiInglesi(ambiente);
    ecu::statoProgrammazione().reset();
    ecu::statoLettura().reset();
    ecu::CollegoAlLink();
    programming::RegistroTrasferimento();
    // The position in videate is cast to the screen's enum value, so the array has to follow the
    // order of SchermoProgrammazione.
    for (int i = 0; i < int(videate.size()); ++i)
        ecu::ImpostoVideataProgrammazione(ecu::SchermoProgrammazione(i), &videate[i]);
    // The handlers capture this while avvisi() is global, so the connections are kept for the
    // destructor to cut.
    connessioni_ << QObject::connect(&kline::avvisi(), &kline::Avvisi::puntatoreOccupato, [this](bool occupato) {
        puntatoriRipristinati += occupato ? 0 : 1;
    });
    connessioni_ << QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, [this](bool abilitata) {
        abilitazioniLink += abilitata ? 1 : 0;
    });

    porta.open(QStringLiteral("simulata"), 38400);
    kline::CollegoPorta(&porta);
    kline::StatoLink &s = kline::stato();
    // The link is declared connected directly, with no opening exchange on the port.
    s.Collegato = true;
    s.Fase = kline::FaseCollegamento::Collegato;
    s.Parametri.MsgSuccessivi = 20;

    ecu::StatoLettura &l = ecu::statoLettura();
    l.InizioArea = 0xE0000;
    l.FineArea = 0xFBFF0;
}

AmbienteDownload::~AmbienteDownload()
{
    // The notifications, screens and port held by global code all point into this object, so they
    // are detached before its members go.
    for (const auto &c : connessioni_)
        QObject::disconnect(c);
    for (int i = 0; i < int(videate.size()); ++i)
        ecu::ImpostoVideataProgrammazione(ecu::SchermoProgrammazione(i), nullptr);
    ecu::statoProgrammazione().reset();
    ecu::statoLettura().reset();
    kline::CollegoPorta(nullptr);
}

void AmbienteDownload::InVolo(int codice)
{
    // Leaves the link as it is while waiting for an answer: request code set, sending barred and
    // timeout running.
    kline::StatoLink &s = kline::stato();
    s.CodiceRichiesta = codice;
    s.PossoInviare = false;
    s.TimeOutReq.avvio(TimeOutIniziale);
}

void AmbienteDownload::Rispondo(const QByteArray &risposta)
{
    // The payload goes straight to the analysis, without header or checksum and without passing
    // through the port.
    kline::AnalizzoRisposta(risposta);
}

QList<QByteArray> AmbienteDownload::Inviate()
{
    QList<QByteArray> payload;
    // scritte_ keeps its place between calls, so each call returns only the frames written since
    // the one before.
    for (; scritte_ < porta.writes.size(); ++scritte_) {
        const QByteArray &trama = porta.writes[scritte_];
        // The first byte is 0x80 plus the payload length and the payload starts at index 3. With
        // 0x82 two bytes are taken, and whatever follows them is left out.
        payload << trama.mid(3, std::uint8_t(trama[0]) - 0x80);
    }
    return payload;
}

QList<QByteArray> AmbienteDownload::Catena(int codice, int massimo)
{
    InVolo(codice);
    Rispondo(QByteArray("\x74\xFF", 2));
    QList<QByteArray> tutte = Inviate();
    // Answers with 0x76 as long as the latest payload starts with 0x36. The limit is tested
    // between answers, so frames that arrive together can take the list past massimo.
    while (!tutte.isEmpty() && tutte.back().startsWith('\x36') && tutte.size() < massimo) {
        Rispondo(QByteArray(1, char(0x76)));
        const QList<QByteArray> nuove = Inviate();
        // Without this exit an answer that brings no new frame would repeat forever, since the
        // last payload would stay the same.
        if (nuove.isEmpty())
            break;
        tutte += nuove;
    }
    return tutte;
}

QString AmbienteDownload::Scrivo(const QString &nome, const QStringList &righe)
{
    ambiente.cartella.write(nome, supporto::Testo(righe));
    return ambiente.cartella.file(nome);
}

} // namespace provadownload

namespace provadownload {

QStringList Risolvo(const std::vector<EventoAtteso> &eventi)
{
    QStringList r;
    for (const EventoAtteso &e : eventi) {
        QString riga = QString::fromLatin1(e.evento);
        // An event without a section stays as its bare name. Otherwise its text follows after a
        // space, with Axx and Fxx replaced by the edition's extensions less their first character.
        if (e.sezione) {
            QString testo = Testo(e.sezione, e.chiave);
            testo.replace(QStringLiteral("Axx"), shell::edizione().EstMappe.mid(1));
            testo.replace(QStringLiteral("Fxx"), shell::edizione().EstImmagine.mid(1));
            riga += u' ' + testo;
        }
        r << riga;
    }
    return r;
}

QStringList SenzaBarra(const QStringList &eventi)
{
    QStringList r;
    for (const QString &e : eventi)
        if (!e.startsWith(QLatin1String("Barra ")))
            r << e;
    return r;
}

void FileDellaCorsa(ecu::FileDellaCorsa file, const QString &percorso)
{
    using F = ecu::FileDellaCorsa;
    using T = ecu::images::TipoFileDownload;
    // Parameters and FileULP are read as the same type and the level-12 loader has its own. The
    // remaining files, Caricatore14 among them, are read as software.
    const T tipo = file == F::Parametri || file == F::FileULP ? T::Parametri : file == F::Caricatore12 ? T::Caricatore12 : T::Software;
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    // Only the file part of the reading is kept; its path goes into a separate field below, except
    // for FileULP, which sets none.
    p.Dati(file) = ecu::images::LeggoFileDownload(percorso, tipo).file;
    switch (file) {
    case F::Parametri: p.PercorsoParametri = percorso; break;
    case F::Software: p.PercorsoSoftware = percorso; break;
    case F::Caricatore12: p.PercorsoCaricatore12 = percorso; break;
    case F::Caricatore14: p.PercorsoCaricatore14 = percorso; break;
    case F::SoftwareStandard: p.PercorsoSoftwareStandard = percorso; break;
    case F::FileULP: break;
    }
}


} // namespace provadownload
