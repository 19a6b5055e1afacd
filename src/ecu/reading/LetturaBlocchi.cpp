/*
 * Reads the ECU's parameter and map memory into record files by a chain of requests, where each
 * accepted answer is checked, appended and followed by the next request. The starters delete the
 * target file, set the addresses in statoLettura() and send the first request; the arms registered
 * by RegistroBracciBlocchi do the rest. The request code tells which operation is running, and so
 * selects the file, the screen and what follows the last block. Parameter blocks come first, then
 * map blocks, then map rows. An update also keeps, replaces or restores its backup files between
 * these phases. PreparoLettura must run before answers can reach the arms.
 */
#include "ecu/reading/LetturaBlocchi.h"

#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Prove.h"
#include "ecu/Risposta.h"
#include "ecu/Stato.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace ecu {

namespace {

using namespace CodiceLettura;

// The link's own channel.
class CanaleLink final : public CanaleBlocchi
{
public:
    void Invio(const QByteArray &payload) override
    {
        kline::InvioPayload(payload);
        // The time-out is armed after the write and stays armed until Accetto recognises the
        // answer.
        kline::stato().TimeOutReq.setEnabled(true);
    }
    void AvvioDifferito(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs) override
    {
        kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
        coda.PosizioneLista = 0;
        coda.MessaggioLista[0] = payload;
        coda.CodiceLista[0] = codice;
        coda.TimeOutLista[0] = timeOutMs;
        // The code -1 ends the list here, so requests left behind entry 0 by an earlier use of the
        // queue are not sent after this one.
        coda.CodiceLista[1] = -1;
        kline::ImpostoMessaggioDifferito(payload, codice, timeOutMs, intervalloMs);
    }
    void AvvioAppena(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs) override
    {
        AvvioDifferito(payload, codice, timeOutMs, intervalloMs);
        kline::AnticipoMessaggioDifferito();
    }
    void FermoLista(Lista lista) override
    {
        (lista == Lista::SequenzaMessaggi ? kline::stato().SequenzaMessaggi : kline::stato().CodaMessaggi).Fermo();
    }
    int CodiceCoda0() const override { return kline::stato().CodaMessaggi.CodiceLista[0]; }
    int TimeOutCoda0() const override { return kline::stato().CodaMessaggi.TimeOutLista[0]; }
    void ImpostoIntervalloTimeOut(int ms) override { kline::stato().TimeOutReq.setInterval(ms); }
};

CanaleLink canaleLink;
// Null means that canaleLink is used. The pointer does not own the channel, so whoever installs
// one keeps it alive until it is taken out again.
CanaleBlocchi *canaleInUso = nullptr;

class VideataAssente final : public VideataLettura {};
// Returned by videataLettura when an operation has no registered screen, so callers can use the
// result without a null test.
VideataAssente assente;
// Pointers to screens owned elsewhere. A screen must be taken out with
// ImpostoVideataLettura(operation, nullptr) before it is destroyed, or the next progress step
// would use a dead object.
std::map<Operazione, VideataLettura *> videate;

std::function<void(int, int)> aperturaScelta;
std::function<int(const QString &, const QString &)> conversioneImmagine;
// Also serves as the mark that a reading screen is open: InterrompoLetturaOrb does nothing while
// it is empty.
std::function<void()> chiusuraLeggoOrb;

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

QString ConEstensioneMappe(const QString &testo)
{
    return shell::SostituiscoMarcatore(testo, QStringLiteral("Axx"), shell::edizione().EstMappe);
}

// A missing file is fine, but one that cannot be removed throws. The arms append, so records left
// from an earlier read would make ControlloPosizione refuse the first block of the new one.
void Cancello(const QString &percorso)
{
    QFile file(percorso);
    if (file.exists() && !file.remove())
        throw ErroreFile("cannot delete " + percorso.toStdString(), file.errorString());
}

// The copy is whole or not made: a copy cut short never takes the place of a kept backup.
void Copio(const QString &da, const QString &a, const char *descrizione)
{
    if (const platform::WholeFileResult esito = platform::copyWholeFile(da, a); !esito)
        throw ErroreFile(descrizione, esito.reason);
}

// The kept backup files of an update moved aside while a new read takes their place: put
// back unless the new backup is whole (Tengo), so a read of a partly written or erased area
// never replaces the only good copy.
class BackupDaParte
{
public:
    explicit BackupDaParte(const QStringList &percorsi)
    {
        for (const QString &percorso : percorsi) {
            const QString parte = percorso + QStringLiteral(".OLD");
            // QFile::rename does not overwrite, so an older .OLD has to go before the current file
            // can take that name.
            Cancello(parte);
            if (!QFile::exists(percorso))
                continue;
            QFile file(percorso);
            if (!file.rename(parte))
                throw ErroreFile("cannot move aside " + percorso.toStdString(), file.errorString());
            // Only files really moved are listed. The destructor therefore leaves alone a path
            // that had no file when the object was made.
            spostati_ << percorso;
        }
    }
    // Runs on exceptions too. If Copio throws before Tengo, the partly made new files are removed
    // and the earlier ones return to their names.
    ~BackupDaParte()
    {
        for (const QString &percorso : std::as_const(spostati_)) {
            const QString parte = percorso + QStringLiteral(".OLD");
            if (tenuto_) {
                QFile::remove(parte);
                continue;
            }
            // The new file goes first because the rename below fails while its target exists.
            QFile::remove(percorso);
            if (!QFile::rename(parte, percorso))
                qWarning().noquote() << "the kept backup stays as" << parte << ": it cannot be put back";
        }
    }
    BackupDaParte(const BackupDaParte &) = delete;
    BackupDaParte &operator=(const BackupDaParte &) = delete;

    void Tengo() { tenuto_ = true; }

private:
    QStringList spostati_;
    bool tenuto_ = false;
};

void Attesa()
{
    platform::Attendo(richieste().PausaTraMessaggi());
}

// Acceptance of a block arm: the request code when it is one of the operation codes (the
// answer timer then stopped), -1 when the answer is not the arm's.
int Accetto(std::initializer_list<int> codici)
{
    ServiziRichieste &r = richieste();
    const int codice = r.CodiceRichiesta();
    for (int c : codici) {
        if (c == codice) {
            // Stopped on the code match alone, before the length check and the file work, so that
            // the time spent on these does not count as a late answer.
            r.FermoTimeOut();
            return codice;
        }
    }
    return -1;
}


// Words of the parameter-area request at an address: 50, or what is left of the area.
int ParoleA(std::int32_t indirizzo)
{
    const StatoLettura &l = statoLettura();
    // FineArea is the address of the last byte, hence the + 1. With 80 bytes left, FineArea -
    // indirizzo is 79 and the result is (79 + 1) / 2 = 40 words; with exactly 100 left the second
    // branch also gives 50.
    return indirizzo + PassoParametri <= l.FineArea ? ParoleBloccoParametri : (l.FineArea - indirizzo + 1) / 2;
}

// One step of an operation's bar: the reading screen, the installation start and the upload
// count answers; the software update shows the percentage of its total.
void PassoAvanti(int codice, int totale)
{
    StatoLettura &l = statoLettura();
    // The update keeps its count apart from the bar, because the bar holds a percentage: adding 1
    // to ValoreBarra would count percent instead of blocks. The other operations show the count
    // itself against MassimoBarra.
    if (OperazioneDi(codice) == Operazione::ProgUPG) {
        ++l.ContatoreAvanzamento;
        l.ValoreBarra = shell::CalcoloPercentuale(l.ContatoreAvanzamento, totale);
        l.MassimoBarra = 100;
    } else {
        ++l.ValoreBarra;
    }
    videataLettura(OperazioneDi(codice)).Avanzamento(l.ValoreBarra, l.MassimoBarra);
}

void ImpostoBarra(Operazione op, int valore, int massimo)
{
    StatoLettura &l = statoLettura();
    l.ValoreBarra = valore;
    l.MassimoBarra = massimo;
    videataLettura(op).Avanzamento(valore, massimo);
}

// The file must hold exactly the records before the block asked: a file that does not is
// not appended to (it would shift every record after it).
void ControlloPosizione(FileRecord &file, int primoRecord)
{
    // Records are numbered from 1. A block whose first record is 51 needs a file with exactly 50
    // records; a block received twice or one skipped gives another count and throws.
    if (file.NumeroRecord() != primoRecord - 1)
        throw ErroreFile("the file does not end where the block begins");
}

// The map-area read after a parameter-area read of another subsystem's operation.
void ProseguoConMappe(int codiceMappe, const QString &testo, int massimo, bool barraInPercentuale)
{
    StatoLettura &l = statoLettura();
    const Operazione op = OperazioneDi(codiceMappe);
    videataLettura(op).Messaggio(testo);
    // PassoAvanti works out the update's percentage from these two fields. They must restart here,
    // since the parameter area has just used the same counter with its own total.
    if (barraInPercentuale) {
        l.ContatoreAvanzamento = 0;
        l.TotaleTrasferimento = PassiMappe;
    }
    ImpostoBarra(op, 0, massimo);
    // The code changes before the request goes out, because the map arms accept an answer only
    // under a map code.
    richieste().ImpostoCodiceRichiesta(codiceMappe);
    Cancello(FileMappeDi(codiceMappe));
    stato().ChecksumImmagine = 0;
    l.InizioArea = std::int32_t(FileMappe::PrimoIndirizzo);
    // The last parameter answer has only just arrived, so the pause is due before this request.
    // AvvioLetturaMappe, which starts a read by itself, has none.
    Attesa();
    canaleBlocchi().Invio(RichiestaBloccoMappe(FileMappe::PrimoIndirizzo));
}

// The update goes on with its security access.
void AccessoAggiornamento()
{
    VideataLettura &v = videataLettura(Operazione::ProgUPG);
    v.NascondoBarra();
    v.Messaggio(Testo("ProgUPG", "SEGNALAZIONE1.8"));
    statoLettura().ContatoreAvanzamento = 0;
    // The qualified name selects the constant 1020. Unqualified, the name would mean this
    // function.
    richieste().ImpostoCodiceRichiesta(CodiceLettura::AccessoAggiornamento);
    canaleBlocchi().Invio(kline::RichiestaSeme());
}

// The update stops with its failure message.
void FallimentoAggiornamento()
{
    VideataLettura &v = videataLettura(Operazione::ProgUPG);
    v.NascondoBarra();
    v.AggiornamentoFallito(Testo("ProgUPG", "SEGNALAZIONE1.2"));
    v.Abilito();
    ServiziRichieste &r = richieste();
    // The read has held sending since it started. It is given back here together with the default
    // pointer and code -1, since no later arm of this run will do it.
    r.ImpostoPossoInviare(true);
    r.PuntatorePredefinito();
    r.ImpostoCodiceRichiesta(-1);
}

// The update's read found the parameter area erased: nothing to save, nothing erased yet.
void BackupVuotoAggiornamento(const QString &temp)
{
    qWarning().noquote() << "software-update backup refused: the parameter area reads erased";
    Cancello(temp);
    VideataLettura &v = videataLettura(Operazione::ProgUPG);
    ServiziRichieste &r = richieste();
    r.ImpostoPossoInviare(true);
    r.PuntatorePredefinito();
    r.ImpostoCodiceRichiesta(-1);
    v.NascondoBarra();
    v.BackupVuoto();
}

// The map backup of the run is in its folder already.
bool BackupMappePresente()
{
    const QString base = BaseBackup(statoLettura().MatricolaAggiornata);
    // The empty base has to be tested first: with the extension added it would become a relative
    // file name outside the backup folder.
    return !base.isEmpty() && QFile::exists(base + shell::edizione().EstMappe);
}

// The end of a read the update's screen compares: sending given back, the screen told.
void FineVerifica(int codice)
{
    ServiziRichieste &r = richieste();
    // The list is stopped and sending given back before FineMappe, so the screen finds the line
    // released when it starts its comparison.
    canaleBlocchi().FermoLista(Lista::SequenzaMessaggi);
    r.PuntatorePredefinito();
    r.ImpostoPossoInviare(true);
    videataLettura(Operazione::ProgUPG).FineMappe(codice);
}

// Turns the finished parameter read into a backup: refuse an erased area, move the kept files
// aside, convert, then either restore them and fail or keep the new ones. It goes on to the map
// read when one is needed, otherwise straight to the security access.
void FineBackupParametri()
{
    StatoLettura &l = statoLettura();
    const QString temp = FileParametriDi(CodiceLettura::BackupParametri);
    // An erased area is no calibration: taken as one it would be sent back as the ECU's.
    if (ParametriCancellati(temp)) {
        BackupVuotoAggiornamento(temp);
        return;
    }
    const QString serie = l.MatricolaAggiornata.trimmed();
    bool riuscita = false;
    std::optional<BackupDaParte> conservato;
    if (MatricolaValida(serie)) {
        const QString base = BaseBackup(serie);
        // From here until Tengo, leaving the function by any path brings the kept image and
        // parameter files back.
        conservato.emplace(QStringList{base + shell::edizione().EstImmagine, base + shell::edizione().EstParametri});
        if (shell::CreoPercorso(shell::PercorsoProgramma("TEMP\\" + serie + "\\")))
            riuscita = conversioneImmagine && conversioneImmagine(temp, base) == 0;
    } else {
        qWarning().noquote() << "software-update backup refused: serial" << serie << "is not a plain name";
    }
    if (!riuscita) {
        const QString m = l.MatricolaIdentificata.trimmed();
        if (MatricolaValida(m))
            Cancello(BaseBackup(m) + shell::edizione().EstImmagine);
        Cancello(temp);
        // The restore must come after the deletions above. When the identified and updated serials
        // are equal, Cancello removes the image the failed conversion may have left; with the
        // order turned round it would remove the kept image just put back.
        conservato.reset();
        FallimentoAggiornamento();
        return;
    }
    if (shell::edizione().EdizioneKPW) {
        const QString destinazione = BaseBackup(serie) + shell::edizione().EstParametri;
        Copio(temp, destinazione, "cannot copy the parameter backup");
        Cancello(temp);
    }
    // Tengo only sets the flag; the reset is what deletes the .OLD files. Both happen before the
    // map read starts, so a failure there no longer undoes the parameter backup.
    conservato->Tengo();
    conservato.reset();
    // A map backup already in the folder (an update interrupted after its backups) is kept,
    // unless the installer chose to read the ECU again rather than take it.
    const bool rileggoMappe = std::exchange(l.RileggoBackupMappe, false);
    // Maps are read only when NumeroIdent48 is filled and no earlier map backup has failed. After
    // that, a missing backup or the installer's choice is enough. That choice was cleared by the
    // exchange above, so it counts for one run.
    if (!l.NumeroIdent48.trimmed().isEmpty() && !l.BackupMappeFallito && (rileggoMappe || !BackupMappePresente())) {
        ProseguoConMappe(CodiceLettura::BackupMappe,
                         ConEstensioneMappe(Testo("ProgUPG", "SEGNALAZIONE1.6")), 100, true);
        return;
    }
    AccessoAggiornamento();
}

// Chooses what follows the last parameter block by request code. The reading screen releases the
// line and lets its screen start the map read; the other operations go on within the same held
// exchange.
void FineLetturaParametri(int codice)
{
    ServiziRichieste &r = richieste();
    shell::StatoShell &s = shell::stato();
    switch (codice) {
    case CodiceLettura::OrbParametri:
        if (s.GruppoAttivo != shell::Gruppo::MessaPunto && s.GruppoAttivo != shell::Gruppo::Diagnostica)
            return;
        r.PuntatorePredefinito();
        r.ImpostoCodiceRichiesta(-1);
        // Must precede FineParametri, whose default puts the map request into entry 0 of this same
        // queue. Stopping the queue afterwards would set that new entry's code to -1.
        canaleBlocchi().FermoLista(Lista::CodaMessaggi);
        s.DatiLetti = true;
        r.ImpostoPossoInviare(true);
        // Set before the screen is told, because the default FineParametri passes this value to
        // CaricoLetturaOrb, where 2 means the map area.
        s.ModoLettura = 2;
        videataLettura(Operazione::LeggoOrb).FineParametri();
        return;
    case CodiceLettura::TunnelParametri:
        ProseguoConMappe(CodiceLettura::TunnelMappe,
                         ConEstensioneMappe(Testo("InizioTunnel", "SEGNALAZIONE.15")), PassiMappe, false);
        return;
    case CodiceLettura::UploadParametri:
        ProseguoConMappe(CodiceLettura::UploadMappe,
                         ConEstensioneMappe(Testo("UpLoad", "SEGNALAZIONE1.6")), PassiMappe, false);
        return;
    case CodiceLettura::BackupParametri:
        FineBackupParametri();
        return;
    case CodiceLettura::VerificaParametri:
        // Without a map backup there is nothing to compare the maps with, so the read-back ends
        // after the parameters and reports their code.
        if (BackupMappePresente()) {
            ProseguoConMappe(CodiceLettura::VerificaMappe,
                             ConEstensioneMappe(Testo("ProgUPG", "SEGNALAZIONE1.23")), 100, true);
            return;
        }
        FineVerifica(codice);
        return;
    default:
        return;
    }
}

void FineBackupMappe()
{
    const QString temp = FileMappeDi(CodiceLettura::BackupMappe);
    const QString serie = statoLettura().MatricolaAggiornata.trimmed();
    // Checked again here because the destination is built from the serial, and BaseBackup returns
    // an empty string for one that is not valid.
    if (!MatricolaValida(serie)) {
        qWarning().noquote() << "software-update backup refused: serial" << serie << "is not a plain name";
        Cancello(temp);
        FallimentoAggiornamento();
        return;
    }
    const QString destinazione = BaseBackup(serie) + shell::edizione().EstMappe;
    Copio(temp, destinazione, "cannot copy the map backup");
    Cancello(temp);
    AccessoAggiornamento();
}

// The end of a map-area read, its map file whole (its checksum written with the last row).
void FineLetturaMappe(int codice)
{
    ServiziRichieste &r = richieste();
    CanaleBlocchi &c = canaleBlocchi();
    switch (codice) {
    case CodiceLettura::OrbMappe:
        r.PuntatorePredefinito();
        r.ImpostoCodiceRichiesta(-1);
        c.FermoLista(Lista::CodaMessaggi);
        shell::stato().MappeLette = true;
        r.ImpostoPossoInviare(true);
        videataLettura(Operazione::LeggoOrb).FineMappe(codice);
        return;
    case CodiceLettura::TunnelMappe:
        r.PuntatorePredefinito();
        r.ImpostoCodiceRichiesta(-1);
        c.FermoLista(Lista::SequenzaMessaggi);
        r.ImpostoPossoInviare(true);
        videataLettura(Operazione::InizioTunnel).FineMappe(codice);
        return;
    case CodiceLettura::UploadMappe:
        c.FermoLista(Lista::SequenzaMessaggi);
        r.PuntatorePredefinito();
        r.ImpostoPossoInviare(true);
        videataLettura(Operazione::UpLoad).FineMappe(codice);
        // The code is cleared after the screen is told, unlike in the two cases above: FineMappe
        // still runs under 901, and a code set inside it would be overwritten here.
        r.ImpostoCodiceRichiesta(-1);
        return;
    case CodiceLettura::BackupMappe:
        FineBackupMappe();
        return;
    case CodiceLettura::VerificaMappe:
        FineVerifica(codice);
        return;
    default:
        return;
    }
}

// Arm F0: one block of the parameter area.
Esito BraccioParametri(const Risposta &risposta)
{
    const int codice = Accetto({OrbParametri, TunnelParametri, UploadParametri, BackupParametri, VerificaParametri});
    if (codice == -1)
        return Esito::NonMia;
    ServiziRichieste &r = richieste();
    StatoLettura &l = statoLettura();
    const int parole = ParoleA(l.IndirizzoCorrente);
    // Two bytes come before the data, so 50 words need an answer of 102 bytes and the first word
    // starts at position 3.
    risposta.RichiedoLunghezzaEsatta(2 + 2 * parole);
    {
        // The inner scope ends the use of the file before the next step, since the end of the read
        // may write, copy or delete the same file.
        FileRecord file(FileParametriDi(codice), FileRecord::Apertura::Creo);
        int record = FileParametri::Record(std::uint32_t(l.IndirizzoCorrente));
        ControlloPosizione(file, record);
        for (int i = 0; i < parole; ++i, ++record) {
            const auto parola = std::uint16_t(risposta.SenzaSegno(3 + 2 * i, 2));
            // The update reads every word as signed, so 0xFFFF becomes -1, the value
            // ParametriCancellati looks for. In the working file the records marked SenzaSegno
            // keep 65535 instead.
            const bool conSegno = OperazioneDi(codice) == Operazione::ProgUPG || !FileParametri::SenzaSegno(record);
            file.Aggiungo(FormaStandard(ParolaInValore(parola, conSegno)));
        }
    }
    // Agrees with ParoleA on the last block: with exactly 100 bytes left, the address plus 100 is
    // one past FineArea and the read ends. The address moves only after the records are written,
    // as ParoleA must still give the size of the block being answered.
    if (l.IndirizzoCorrente + PassoParametri < l.FineArea) {
        l.IndirizzoCorrente += PassoParametri;
        if (OperazioneDi(codice) == Operazione::ProgUPG) {
            PassoAvanti(codice, l.TotaleDownload);
        } else {
            // The bar follows from the address rather than from a count: a new address 300 bytes
            // past InizioArea shows 3 blocks done.
            ImpostoBarra(OperazioneDi(codice), (l.IndirizzoCorrente - l.InizioArea) / PassoParametri, l.MassimoBarra);
            if (codice == OrbParametri) {
                // The code and time-out come from entry 0, where AvvioAppena put them. The queue
                // must therefore stay untouched until the end of the read: a stopped entry holds
                // -1, and the next answer would not be accepted.
                r.ImpostoCodiceRichiesta(canaleBlocchi().CodiceCoda0());
                canaleBlocchi().ImpostoIntervalloTimeOut(canaleBlocchi().TimeOutCoda0());
            }
        }
        Attesa();
        canaleBlocchi().Invio(RichiestaParametri(std::uint32_t(l.IndirizzoCorrente), ParoleA(l.IndirizzoCorrente)));
        return Esito::Gestita;
    }
    // The update's files skip this write and keep the words exactly as read, because the read-back
    // is compared with the backup.
    if (OperazioneDi(codice) != Operazione::ProgUPG) {
        FileRecord file(FileParametriDi(codice));
        file.Scrivo(FileParametri::RecordLetturaDaEcu, "000000");
    }
    FineLetturaParametri(codice);
    return Esito::Gestita;
}

// Arm B7: one block of the map area.
Esito BraccioAreaMappe(const Risposta &risposta)
{
    const int codice = Accetto({OrbMappe, TunnelMappe, UploadMappe, BackupMappe, VerificaMappe});
    if (codice == -1)
        return Esito::NonMia;
    StatoLettura &l = statoLettura();
    risposta.RichiedoLunghezzaEsatta(2 + PassoMappe);
    {
        FileRecord file(FileMappeDi(codice), FileRecord::Apertura::Creo);
        ControlloPosizione(file, FileMappe::Riga(std::uint32_t(l.InizioArea)));
        for (int posizione = 3; posizione < 3 + PassoMappe; posizione += 2) {
            const std::uint32_t indirizzo = std::uint32_t(l.InizioArea + posizione - 3);
            const auto parola = std::uint16_t(risposta.SenzaSegno(posizione, 2));
            // Only the first word of the area is read as unsigned: 0xFFFF gives 65535 at 0x960 and
            // -1 at any later address.
            double valore = ParolaInValore(parola, indirizzo > FileMappe::PrimoIndirizzo);
            // The type row is stored as 0 in the working map file, while the update's files keep
            // the value the ECU sent.
            if (FileMappe::Riga(indirizzo) == FileMappe::RigaTipo && OperazioneDi(codice) != Operazione::ProgUPG)
                valore = 0;
            file.Aggiungo(FormaStandard(valore));
        }
    }
    // The bar moves within the pause, which counts from the answer.
    PassoAvanti(codice, l.TotaleTrasferimento);
    if (codice == OrbMappe || codice == TunnelMappe)
        Attesa();
    // The blocks are done when the next one would start at or past the last address. From 0x960 in
    // steps of 16 the tenth block starts at 0x9F0, and 0x9F0 + 16 = 0xA00 ends this phase.
    if (l.InizioArea + PassoMappe >= std::int32_t(FileMappe::UltimoIndirizzo)) {
        // These two fields must name the same row as the request below, since BraccioRigaMappa
        // compares the answer with them.
        l.BloccoMappa = 0x10;
        l.RigaMappa = 0;
        canaleBlocchi().Invio(RichiestaRigaMappa(FileMappe::SottoIdentificatore(FileMappe::MappaBenzina, 0)));
    } else {
        // During the map read InizioArea is the moving address of the block asked, not a fixed
        // start as in the parameter read.
        l.InizioArea += PassoMappe;
        canaleBlocchi().Invio(RichiestaBloccoMappe(std::uint32_t(l.InizioArea)));
    }
    return Esito::Gestita;
}

// Arm BC under the map-area reads: one row of a map.
Esito BraccioRigaMappa(const Risposta &risposta)
{
    const int codice = Accetto({OrbMappe, TunnelMappe, UploadMappe, BackupMappe, VerificaMappe});
    if (codice == -1)
        return Esito::NonMia;
    StatoLettura &l = statoLettura();
    // The block sits in the high four bits and the row in the low four: block 0x20 with row 5
    // gives 0x25, the byte the answer must repeat at position 3.
    const int chiesto = l.BloccoMappa | l.RigaMappa;
    risposta.RichiedoLunghezzaEsatta(3 + 32);
    // A finished read leaves both fields at -1, so the range tests refuse a row answer that
    // arrives when no row has been asked.
    if (l.BloccoMappa < 0x10 || l.RigaMappa < 0 || risposta.Byte(3) != chiesto)
        throw ErroreRisposta("map row answer for another row");
    {
        FileRecord file(FileMappeDi(codice), FileRecord::Apertura::Creo);
        // The shift turns the block into the map number, 0x20 into 2. The 16 cells of a row are
        // appended in order, so only the record of cell 0 needs checking.
        ControlloPosizione(file, FileMappe::RigaCella(l.BloccoMappa >> 4, l.RigaMappa, 0));
        for (int c = 0; c < 16; ++c)
            file.Aggiungo(FormaRigaMappa(std::int32_t(risposta.ConSegno16(4 + 2 * c))));
    }
    if (l.RigaMappa >= 15) {
        l.RigaMappa = 0;
        // Blocks run 0x10, 0x20, 0x30; after row 15 of 0x30 the value -1 ends the read below.
        l.BloccoMappa = l.BloccoMappa < 0x30 ? l.BloccoMappa + 0x10 : -1;
    } else {
        ++l.RigaMappa;
    }
    if (l.BloccoMappa == -1 || l.RigaMappa == -1) {
        l.BloccoMappa = l.RigaMappa = -1;
        // The map file made whole (its checksum) within the pause after the last row.
        AggiornoChecksumMappa(FileMappeDi(codice));
        Attesa();
        FineLetturaMappe(codice);
        return Esito::Gestita;
    }
    // Not reached for the last row, which is why PassiMappe counts 10 blocks and 47 rows, 57 steps
    // in all.
    PassoAvanti(codice, l.TotaleTrasferimento);
    Attesa();
    canaleBlocchi().Invio(RichiestaRigaMappa(l.RigaMappa | l.BloccoMappa));
    return Esito::Gestita;
}

} // namespace

Operazione OperazioneDi(int codice)
{
    // The whole band 240..249 belongs to the reading screen, including numbers without a constant.
    // A code found nowhere here, such as 1020 or -1, gives Nessuna, for which the file functions
    // return the working paths.
    if (codice >= CodiceLettura::OrbParametri && codice <= CodiceLettura::BandaOrbFine)
        return Operazione::LeggoOrb;
    switch (codice) {
    case CodiceLettura::TunnelParametri: case CodiceLettura::TunnelMappe: return Operazione::InizioTunnel;
    case CodiceLettura::UploadParametri: case CodiceLettura::UploadMappe: return Operazione::UpLoad;
    case CodiceLettura::BackupParametri: case CodiceLettura::BackupMappe:
    case CodiceLettura::VerificaParametri: case CodiceLettura::VerificaMappe: return Operazione::ProgUPG;
    default: return Operazione::Nessuna;
    }
}

StatoLettura &statoLettura()
{
    static StatoLettura s;
    return s;
}

// Passing null goes back to the link's own channel.
void prove::ImpostoCanaleBlocchi(CanaleBlocchi *canale)
{
    canaleInUso = canale;
}

CanaleBlocchi &canaleBlocchi()
{
    return canaleInUso ? *canaleInUso : canaleLink;
}

// Relies on ModoLettura having been set to 2 just before the call; with 1 the parameter read would
// start again.
void VideataLettura::FineParametri()
{
    CaricoLetturaOrb(shell::stato().ModoLettura);
}

// Acts for the reading screen's code alone, so the other operations end silently when they have no
// screen.
void VideataLettura::FineMappe(int codice)
{
    if (codice == CodiceLettura::OrbMappe)
        AproVideataScelta();
}

void ImpostoVideataLettura(Operazione operazione, VideataLettura *videata)
{
    if (videata)
        videate[operazione] = videata;
    else
        videate.erase(operazione);
}

VideataLettura &videataLettura(Operazione operazione)
{
    const auto it = videate.find(operazione);
    return it == videate.end() ? assente : *it->second;
}

void ImpostoAperturaScelta(std::function<void(int, int)> apertura)
{
    aperturaScelta = std::move(apertura);
}

void AproVideataScelta()
{
    const shell::StatoShell &s = shell::stato();
    if (aperturaScelta)
        aperturaScelta(s.GruppoAttivo, s.OpzioneScelta);
    else
        qInfo().noquote() << "image read: screen of group" << s.GruppoAttivo << "option" << s.OpzioneScelta
                          << "not available yet";
}

void ImpostoConversioneImmagine(std::function<int(const QString &, const QString &)> conversione)
{
    conversioneImmagine = std::move(conversione);
}

// The address goes out low byte first in three bytes, followed by the count in words, not bytes.
// The second block, at 0x0E0064, is asked with 64 00 0E 32 after the service and LID.
QByteArray RichiestaParametri(std::uint32_t indirizzo, int parole)
{
    QByteArray p = kline::RichiestaLettura(LidMemoriaParametri);
    p.append(char(indirizzo & 0xFF)).append(char((indirizzo >> 8) & 0xFF)).append(char((indirizzo >> 16) & 0xFF));
    p.append(char(parole));
    return p;
}

// Here the address has two bytes, low byte first, and the count is in bytes: the block at 0x0970
// is asked with 70 09 10.
QByteArray RichiestaBloccoMappe(std::uint32_t indirizzo)
{
    QByteArray p = kline::RichiestaLettura(LidMemoriaMappe);
    p.append(char(indirizzo & 0xFF)).append(char((indirizzo >> 8) & 0xFF)).append(char(PassoMappe));
    return p;
}

QByteArray RichiestaRigaMappa(int sottoIdentificatore)
{
    return kline::RichiestaLettura(LidMappe, std::uint8_t(sottoIdentificatore));
}

namespace {
// InizioArea stays fixed through the parameter read and is the base of the bar, while
// IndirizzoCorrente moves. The map read later reuses InizioArea, so each parameter read has to set
// these fields again.
void ImpostoAreaParametri()
{
    StatoLettura &l = statoLettura();
    l.InizioArea = std::int32_t(FileParametri::PrimoIndirizzo);
    l.FineArea = std::int32_t(FileParametri::UltimoIndirizzo);
    l.IndirizzoCorrente = l.InizioArea;
}
} // namespace

// The code is set before the request is written, so that the arm recognises the answer. Invio goes
// straight to the line without passing through the write queue.
void AvvioLetturaParametri(int codice)
{
    Cancello(FileParametriDi(codice));
    ImpostoAreaParametri();
    richieste().ImpostoCodiceRichiesta(codice);
    canaleBlocchi().Invio(RichiestaParametri(FileParametri::PrimoIndirizzo, ParoleBloccoParametri));
}

void AvvioLetturaMappe(int codice)
{
    Cancello(FileMappeDi(codice));
    stato().ChecksumImmagine = 0;
    statoLettura().InizioArea = std::int32_t(FileMappe::PrimoIndirizzo);
    richieste().ImpostoCodiceRichiesta(codice);
    canaleBlocchi().Invio(RichiestaBloccoMappe(FileMappe::PrimoIndirizzo));
}

void MostroLetturaParametriUpLoad()
{
    ImpostoBarra(Operazione::UpLoad, 0, BlocchiParametri);
    videataLettura(Operazione::UpLoad)
        .Messaggio(shell::SostituiscoMarcatore(Testo("UpLoad", "SEGNALAZIONE1.5"), QStringLiteral("Fxx"),
                                               shell::edizione().EstImmagine));
}

// The request code is not set here: it travels with the queued request, unlike in
// AvvioLetturaParametri.
void AvvioDifferitoUpLoad()
{
    Cancello(FileParametriDi(CodiceLettura::UploadParametri));
    ImpostoAreaParametri();
    MostroLetturaParametriUpLoad();
    canaleBlocchi().AvvioDifferito(RichiestaParametri(FileParametri::PrimoIndirizzo, ParoleBloccoParametri),
                                   CodiceLettura::UploadParametri, TimeOutBlocco, IntervalloAvvio);
}

// Prepares one of the two phases and queues its first request. Mode 1 is the full start; mode 2
// normally follows from FineParametri, once the parameter file is complete, and so leaves
// DatiLetti as it is.
QString CaricoLetturaOrb(int modoLettura)
{
    shell::StatoShell &s = shell::stato();
    CanaleBlocchi &c = canaleBlocchi();
    c.FermoLista(Lista::SequenzaMessaggi);
    if (modoLettura == 1) {
        // The working files are about to be replaced: until both areas are read whole they
        // do not hold the ECU's image.
        s.DatiLetti = false;
        s.MappeLette = false;
        s.ParametriModificati = false;
        s.DiagnosiModificata = false;
        s.InsiemiIncerti.clear();
        Cancello(FileParametri::PercorsoLavoro());
        ImpostoAreaParametri();
        const StatoLettura &l = statoLettura();
        const int parole = (l.FineArea - l.InizioArea + 1) / 2;
        // Rounds up so that a short last block counts as one: 101 words give (101 + 49) / 50 = 3
        // blocks.
        ImpostoBarra(Operazione::LeggoOrb, 0, (parole + ParoleBloccoParametri - 1) / ParoleBloccoParametri);
        c.AvvioAppena(RichiestaParametri(std::uint32_t(l.InizioArea), ParoleBloccoParametri),
                      CodiceLettura::OrbParametri, TimeOutBlocco, IntervalloAvvio);
        return QStringLiteral("SEGNALAZIONE.0");
    }
    if (modoLettura == 2) {
        s.MappeLette = false;
        Cancello(FileMappe::PercorsoLavoro());
        s.MappeModificate = false;
        stato().ChecksumImmagine = 0;
        ImpostoBarra(Operazione::LeggoOrb, 0, PassiMappe);
        statoLettura().InizioArea = std::int32_t(FileMappe::PrimoIndirizzo);
        c.AvvioAppena(RichiestaBloccoMappe(FileMappe::PrimoIndirizzo), CodiceLettura::OrbMappe, TimeOutBlocco,
                      IntervalloAvvio);
        return QStringLiteral("SEGNALAZIONE.1");
    }
    return QString();
}

namespace {
// A read of the software update into TEMP's files: both deleted, the bar at 0 of its
// percentage, the parameter area first.
void AvvioLetturaAggiornamento(int codiceParametri, int codiceMappe)
{
    if (!shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("TEMP\\"))))
        throw ErroreFile("cannot create the TEMP folder");
    Cancello(FileParametriDi(codiceParametri));
    // Deleted at the start although the maps come second: when the map phase is skipped, no map
    // file of an earlier run is left in TEMP.
    Cancello(FileMappeDi(codiceMappe));
    StatoLettura &l = statoLettura();
    l.TotaleDownload = BlocchiParametri;
    l.ContatoreAvanzamento = 0;
    ImpostoBarra(Operazione::ProgUPG, 0, 100);
    AvvioLetturaParametri(codiceParametri);
}
} // namespace

void AvvioBackupAggiornamento()
{
    AvvioLetturaAggiornamento(CodiceLettura::BackupParametri, CodiceLettura::BackupMappe);
}

void AvvioVerificaAggiornamento()
{
    AvvioLetturaAggiornamento(CodiceLettura::VerificaParametri, CodiceLettura::VerificaMappe);
}

// A single word other than 0xFFFF is enough to make the area count as written. The test for an
// empty list is needed because all_of returns true when there is nothing to check.
bool ParametriCancellati(const QString &fileParametri)
{
    const RecordLetti letti = LeggoFileRecord(fileParametri, RegoleRecord::Righe(false));
    // The backup's words read as signed: 0xFFFF is -1.
    return letti.letti() && !letti.valori.empty()
           && std::all_of(letti.valori.begin(), letti.valori.end(), [](double valore) { return valore == -1.0; });
}

// Update reads go to TEMP, so a backup or read-back does not replace the working image.
QString FileParametriDi(int codice)
{
    return OperazioneDi(codice) == Operazione::ProgUPG
               ? shell::PercorsoProgramma(QStringLiteral("TEMP\\") + QLatin1String(shell::NomeFileOrbMappa))
               : FileParametri::PercorsoLavoro();
}

QString FileMappeDi(int codice)
{
    return OperazioneDi(codice) == Operazione::ProgUPG
               ? shell::PercorsoProgramma(QStringLiteral("TEMP\\") + QLatin1String(shell::NomeFileMappa))
               : FileMappe::PercorsoLavoro();
}

// The serial becomes both a folder and a file name. The pattern admits no dot, slash or backslash,
// so it cannot lead out of TEMP; spaces at the ends are trimmed, but "AB 12" is refused.
bool MatricolaValida(const QString &matricola)
{
    static const QRegularExpression semplice(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString m = matricola.trimmed();
    return semplice.match(m).hasMatch() && platform::isPlainFileName(m);
}

// Gives folder and file stem together: "AB12" becomes TEMP\AB12\AB12 under the program folder, and
// callers add the extension. They must handle the empty result before doing so.
QString BaseBackup(const QString &matricola)
{
    const QString m = matricola.trimmed();
    if (!MatricolaValida(m))
        return QString();
    return shell::PercorsoProgramma("TEMP\\" + m + "\\" + m);
}

// The two map arms accept the same request codes, so it is the LID of the answer that decides
// between a block and a row.
void RegistroBracciBlocchi()
{
    BracciLettura().Registro(LidMemoriaParametri, BraccioParametri);
    BracciLettura().Registro(LidMemoriaMappe, BraccioAreaMappe);
    BracciLettura().Registro(LidMappe, BraccioRigaMappa);
}

// The screen passes an empty function when it no longer wants to be closed from here.
void ImpostoChiusuraLeggoOrb(std::function<void()> chiusura)
{
    chiusuraLeggoOrb = std::move(chiusura);
}

void InterrompoLetturaOrb(const QString &motivo)
{
    if (!chiusuraLeggoOrb)
        return;   // no reading screen open
    videataLettura(Operazione::LeggoOrb).Abilito();
    canaleBlocchi().FermoLista(Lista::CodaMessaggi);
    // Taken out before it is called, so a second failure reported while the screen is closing
    // finds it empty and returns, and the user gets one notice.
    const auto chiusura = std::exchange(chiusuraLeggoOrb, nullptr);
    chiusura();
    // The files stay as far as they were written, flagged as not read: the next choice of
    // the option reads the image whole.
    kline::AvvisoInterruzione(kline::TestoInterruzione("IMMAGINE", {motivo}));
}

void PreparoLettura()
{
    RegistroBracciBlocchi();
    // The handler ignores its argument and takes the reason from the last negative code kept by
    // the link.
    kline::RegistroBandaNegativa(CodiceLettura::OrbParametri, CodiceLettura::BandaOrbFine, [](int) {
        InterrompoLetturaOrb(kline::TestoRispostaNegativa(kline::stato().UltimoCodiceNegativo));
    });
    // A late answer drops the link: the reading screen closes with it (connected once however
    // often the reads are prepared).
    static QMetaObject::Connection connessione;
    QObject::disconnect(connessione);
    // The reason is read when the signal arrives, not when the connection is made, so the notice
    // carries the cause of that drop.
    connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoPerso,
                                   [] { InterrompoLetturaOrb(kline::stato().MotivoCaduta); });
}

} // namespace ecu
