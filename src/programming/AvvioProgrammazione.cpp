#include "programming/AvvioProgrammazione.h"
#include "programming/RifiutoMaiuscolo.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "ecu/images/SceltaSoftware.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/StatoFile.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/Paths.h"
#include "programming/NomiFile.h"
#include "programming/RifiutoVersioni.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace programming {

namespace {

constexpr int LunghezzaNomeMappa = 11;

QString Base(const QString &nome)
{
    const QString n = nome.trimmed().toUpper();
    return n.chopped(std::min<qsizetype>(LunghezzaEstensione, n.size()));
}

QString CartellaSoftwareDi(const QString &sottocartella)
{
    return shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaSoftware) + u'\\' + sottocartella);
}

// Why a map file that passed its whole-file check cannot go: a value no ECU word holds, or
// its type record made for another archive than the root it was chosen under; each named
// with the file, the line the record stands on and its text. Told from the map as its check
// read it: the file is not read again.
QString MotivoMappa(const ecu::images::MappaLetta &mappa, const QString &radice)
{
    const QString &percorso = mappa.file;
    const auto rifiuto = [&percorso](const char *chiave, int riga, const QByteArray &testo) {
        return shell::TestoSegnalazioni(chiave, {shell::PercorsoMostrato(platform::nativePath(percorso)),
                                                 QString::number(riga), QString::fromLatin1(testo)});
    };
    if (!mappa.letta())
        return shell::MotivoNonLetto(percorso, QString());
    if (const std::optional<ecu::images::RecordFuoriParola> fuori = ecu::images::PrimoFuoriParola(mappa))
        return ecu::images::TestoFuoriParola(percorso, *fuori);
    const bool edizione = radice.trimmed().compare(shell::edizione().CartellaMappe.trimmed(), Qt::CaseInsensitive) == 0;
    const std::size_t tipo = std::size_t(ecu::FileMappe::RigaTipo - 1);
    if ((mappa.valori[tipo] != 0) != edizione)
        return rifiuto(edizione ? "MAPPA_UTENTE" : "MAPPA_EDIZIONE", mappa.righe[tipo], mappa.testi[int(tipo)]);
    return shell::MotivoNonLetto(percorso, QString());
}

// The run of the checks: each refusal ends it with its key, focus and the values it empties.
class Controlli
{
public:
    Controlli(const SceltaAvvio &scelta, const std::function<void(bool)> &abilito)
        : c_(scelta), abilito_(abilito), e_(shell::edizione()), p_(ecu::statoProgrammazione())
    {
    }

    EsitoAvvio Eseguo()
    {
        p_.PercorsoSoftware.clear();
        p_.PercorsoParametri.clear();
        p_.DatiSoftware = {};
        p_.DatiParametri = {};
        p_.MappeDaScrivere = false;
        esito_.CodiceCentralina = ecu::images::CodiceCentralinaDa(kline::stato().IdentificazioneECU.CodiceHardware);
        // The first check that fails ends the run of them.
        (void)(Accoppiamento() && Parametri() && Software() && Mappe() && Versioni() && FileDownload() && CodaMappe()
               && ControlloPrimaDellInvio());
        return esito_;
    }

private:
    // With perche, the file and the reason in the installer's words after the key's text.
    bool Rifiuto(const char *chiave, FuocoAvvio fuoco, const QString &perche = {})
    {
        esito_.chiave = QString::fromLatin1(chiave);
        esito_.messaggio = MessaggioAvvio(esito_.chiave);
        if (!perche.isEmpty())
            esito_.messaggio += u' ' + perche;
        esito_.fuoco = fuoco;
        return false;
    }

    // A file of the run that may not go to the ECU: named, with its reason.
    bool Scarto(const QString &file, const ecu::images::EsitoControllo &e, FuocoAvvio fuoco)
    {
        qCWarning(logProgrammazione).noquote() << "programming refused:" << file << ecu::images::DescrivoEsito(e);
        esito_.chiave = QStringLiteral("FILE_NON_INVIATO");
        esito_.messaggio = ecu::images::TestoScarto(file, e);
        esito_.fuoco = fuoco;
        return false;
    }

    // The download file that could not be written: named, with the system's reason.
    bool NonScritto(const QString &file, const QString &motivo)
    {
        qCWarning(logProgrammazione).noquote() << "programming refused:" << file << "cannot be written:" << motivo;
        shell::RegistroErroreFile(motivo);
        esito_.chiave = QStringLiteral("SEGNALAZIONE_18");
        esito_.messaggio = shell::ConMotivoFile(MessaggioAvvio(esito_.chiave, {shell::PercorsoMostrato(platform::nativePath(file))}));
        esito_.fuoco = FuocoAvvio::ListaOVQ;
        return false;
    }

    // The parameter file lacking what the run needs from it: its reason names it alone.
    bool Mancante(const char *chiave, const QString &motivo)
    {
        p_.PercorsoParametri.clear();
        esito_.chiave = QString::fromLatin1(chiave);
        esito_.messaggio = motivo;
        esito_.fuoco = FuocoAvvio::ListaOVQ;
        return false;
    }

    bool Edizione() const { return c_.RadiceScelta.compare(e_.CartellaMappe, Qt::CaseInsensitive) == 0; }

    // a, b, c: outside the KPW edition parameters and maps go together, of one set, and the
    // edition's maps folder only to an ECU whose data may not be changed otherwise.
    bool Accoppiamento()
    {
        if (e_.EdizioneKPW)
            return true;
        if (!(c_.parametri && c_.mappe))
            return Rifiuto("SEGNALAZIONE_62", c_.parametri ? FuocoAvvio::ListaMappature : FuocoAvvio::ListaOVQ);
        if (!kline::stato().CentralinaModificabile && !Edizione())
            return Rifiuto("SEGNALAZIONE_64", FuocoAvvio::ListaMappature);
        if (Base(c_.NomeMappature) != Base(c_.NomeOVQ))
            return Rifiuto("SEGNALAZIONE_63", FuocoAvvio::ListaMappature);
        return true;
    }

    // d, e, f: the parameter file, its code at 0xE0000 agreeing with the archive it lies in.
    bool Parametri()
    {
        if (!c_.parametri)
            return true;
        if (c_.NomeOVQ.trimmed().isEmpty())
            return Rifiuto("SEGNALAZIONE_16", FuocoAvvio::ListaOVQ);
        if (c_.CartellaScelta.isEmpty())
            return Rifiuto("SEGNALAZIONE_16", FuocoAvvio::Albero);
        files::StatoFile &f = files::stato();
        f.PercorsoProgArchivio = c_.CartellaScelta;
        shell::ScrivoProfilo(shell::FileImpostazioni().path(), QStringLiteral("ULTIMI_PERCORSI"),
                             QStringLiteral("PROGARCHIVIO"), f.PercorsoProgArchivio.trimmed());
        p_.PercorsoParametri = shell::PercorsoProgramma(c_.CartellaScelta + u'\\' + c_.NomeOVQ);
        const bool esiste = shell::EsisteFile(p_.PercorsoParametri);
        // The file gone since it was picked: named, with the reason the other files get.
        if (!esiste) {
            const QString file = std::exchange(p_.PercorsoParametri, QString());
            return Rifiuto("SEGNALAZIONE_52", FuocoAvvio::ListaOVQ, shell::MotivoNonLetto(file, QString()));
        }
        // Read once: the code, the identifier, the map word and the download file are taken
        // from the records the check took.
        ecu::images::ImmagineControllata immagine =
            ecu::images::LeggoImmagineControllata(p_.PercorsoParametri, ecu::images::InizioImmagineParametri, ecu::images::FineImmagineParametri);
        if (!immagine.esito.valido()) {
            const QString file = std::exchange(p_.PercorsoParametri, QString());
            return Scarto(file, immagine.esito, FuocoAvvio::ListaOVQ);
        }
        record_ = std::move(immagine.record);
        // A code or an identifier the file does not hold refuses it naming the file, as the
        // start calibration does: the version check is never skipped.
        QString motivo;
        const std::optional<QString> codice = ecu::images::LeggoCodiceS19(record_, p_.PercorsoParametri, &motivo);
        if (!codice)
            return Mancante("CODICE_MANCANTE", motivo);
        if ((codice->mid(4, 4) == QLatin1String("0000")) == Edizione()) {
            p_.PercorsoParametri.clear();
            return Rifiuto("SEGNALAZIONE_52", FuocoAvvio::ListaOVQ);
        }
        const std::optional<QString> sw = ecu::images::LeggoSoftwareS19(record_, p_.PercorsoParametri, &motivo);
        if (!sw)
            return Mancante("IDENTIFICATIVO_MANCANTE", motivo);
        sw_ = *sw;
        return true;
    }

    // g, h, i: the software file, its name line suiting the ECU's hardware.
    bool Software()
    {
        if (!c_.software) {
            p_.InvioSoftware = false;
            target_ = kline::stato().IdentificazioneECU.SoftwareCentralina;
            // An erased ECU runs nothing the calibration could be made for: the software goes
            // with it.
            if (kline::SoftwareCancellato(target_)) {
                esito_.abilitoAvanzate = true;
                return Rifiuto("SOFTWARE_NECESSARIO", FuocoAvvio::Avanzate);
            }
            return true;
        }
        esito_.abilitoAvanzate = true;
        if (c_.NomeOVQSw.trimmed().isEmpty())
            return Rifiuto("SEGNALAZIONE_49", FuocoAvvio::Avanzate);
        p_.PercorsoSoftware = CartellaSoftwareDi(c_.SottocartellaSoftware) + c_.NomeOVQSw;
        if (!shell::EsisteFile(p_.PercorsoSoftware)) {
            const QString file = std::exchange(p_.PercorsoSoftware, QString());
            return Rifiuto("SEGNALAZIONE_17", FuocoAvvio::Avanzate, shell::MotivoNonLetto(file, QString()));
        }
        // Read once: the name line checked here and the lines sent are those of one read, whose
        // check is told with the other files' before the run (ControlloPrimaDellInvio).
        {
            const kline::SospendoTimeOut sospeso;
            software_ = ecu::images::LeggoFileDownload(p_.PercorsoSoftware, ecu::images::TipoFileDownload::Software,
                                                       ecu::InizioFlashTotale, ecu::FineFlashTotale);
        }
        const std::optional<QString> nome = ecu::images::IntestazioneS19(software_.primaRiga);
        const std::optional<QString> adatto = nome ? ecu::images::VerificoCompatibilita(*nome, esito_.CodiceCentralina) : std::nullopt;
        if (!adatto) {
            p_.PercorsoSoftware.clear();
            return Rifiuto("SEGNALAZIONE_53", FuocoAvvio::Avanzate);
        }
        target_ = *adatto;
        esito_.abilitoAvanzate = false;
        p_.InvioSoftware = true;
        return true;
    }

    // j to m: the map file and its comment-free copy.
    bool Mappe()
    {
        if (!c_.mappe)
            return true;
        if (c_.NomeMappature.trimmed().isEmpty())
            return Rifiuto("SEGNALAZIONE_25", FuocoAvvio::ListaMappature);
        const QString sorgente = shell::PercorsoProgramma(c_.CartellaScelta + u'\\' + c_.NomeMappature);
        if (c_.CartellaScelta.isEmpty() || !shell::EsisteFile(sorgente))
            return Rifiuto("SEGNALAZIONE_26", FuocoAvvio::ListaMappature, shell::MotivoNonLetto(sorgente, QString()));
        const ecu::images::MappaLetta letta = ecu::images::LeggoMappa(sorgente);
        if (const ecu::images::EsitoControllo intera = ControlloMappaIntera(letta); !intera.valido())
            return Scarto(sorgente, intera, FuocoAvvio::ListaMappature);
        temporanea_ = std::make_unique<QTemporaryDir>();
        const QString copia = temporanea_->isValid() ? temporanea_->filePath(QStringLiteral("MAPPA.TMP")) : QString();
        bool copiata = false;
        QString motivoCopia;
        {
            // The records alone, at their numbers: the comment and blank lines left out.
            const kline::SospendoTimeOut sospeso;
            copiata = !copia.isEmpty() && ecu::images::ScrivoMappaPerNumero(letta, copia, &motivoCopia);
        }
        if (copia.isEmpty())
            motivoCopia = shell::MotivoNonScritto(QStringLiteral("MAPPA.TMP"), temporanea_->errorString());
        // The name, the type and the queue from the records the check read: the copy holds the
        // same records and is not read again.
        const QString nome = copiata ? ecu::images::NomeMappa(letta) : QString();
        if (!copiata || QFileInfo(copia).size() != LunghezzaCopiaMappa || nome.isEmpty()
            || !ecu::images::ControlloFileMappa(letta, c_.RadiceScelta))
            return Rifiuto("SEGNALAZIONE_27", FuocoAvvio::ListaMappature,
                           copiata ? MotivoMappa(letta, c_.RadiceScelta) : motivoCopia);
        if (!e_.EdizioneKPW && Edizione()) {
            // Line 1 of the map as the one map reader took it: the copy holds the same records.
            // The word from the parameters' checked records; one they lack refuses them, named.
            QString motivo;
            const std::optional<std::uint16_t> parola = ecu::images::LeggoParolaS19(record_, p_.PercorsoParametri, &motivo);
            if (!parola)
                return Mancante("PAROLA_MANCANTE", motivo);
            if (letta.valori.front() != *parola)
                return Rifiuto("SEGNALAZIONE_64", FuocoAvvio::ListaMappature);
        }
        mappa_ = letta;
        nomeMappa_ = nome.left(LunghezzaNomeMappa);
        return true;
    }

    // n, o: the parameters' and the maps' software against the one the ECU will run; a
    // refusal names both and says why they do not go together.
    bool Versioni()
    {
        const auto rifiuto = [this](const RifiutoVersioni &r) {
            esito_.chiave = r.chiave;
            esito_.messaggio = r.testo;
            esito_.fuoco = FuocoAvvio::ListaOVQ;
            return false;
        };
        if (!p_.PercorsoParametri.isEmpty())
            if (const RifiutoVersioni r = ControlloVersioni(MaterialeVersioni::Parametri, sw_, target_); r.rifiutato())
                return rifiuto(r);
        if (!nomeMappa_.isEmpty())
            if (const RifiutoVersioni r = ControlloVersioni(MaterialeVersioni::Mappe, nomeMappa_, target_); r.rifiutato())
                return rifiuto(r);
        return true;
    }

    // p, q: FILEULP.ULP from the parameters, with the target's identifier; software alone is
    // refused.
    bool FileDownload()
    {
        if (p_.PercorsoParametri.isEmpty()) {
            if (p_.PercorsoSoftware.isEmpty())
                return true;
            p_.PercorsoSoftware.clear();
            p_.MappeDaScrivere = false;
            esito_.abilitoAvanzate = false;
            return Rifiuto("SEGNALAZIONE_45", FuocoAvvio::Avanzate);
        }
        const QString ulp = CartellaSoftwareDi(c_.SottocartellaSoftware) + QLatin1String(ecu::images::NomeFileULP);
        if (abilito_)
            abilito_(false);
        QString errore;
        // From the records the check took: the parameter file is not read again.
        const bool scritto = ecu::images::PreparoFileULP(record_, p_.PercorsoSoftware, ulp, target_, nullptr, &errore, &righeULP_);
        if (abilito_)
            abilito_(true);
        if (!scritto) {
            // The download file cannot be written: named, with the system's reason.
            p_.PercorsoParametri.clear();
            return NonScritto(ulp, errore);
        }
        p_.PercorsoParametri = ulp;
        ecu::StatoLettura &l = ecu::statoLettura();
        l.InizioArea = std::int32_t(ecu::InizioFlashTotale);
        l.FineArea = std::int32_t(p_.PercorsoSoftware.isEmpty() ? FineParametri : ecu::FineFlashTotale);
        return true;
    }

    // r: the map writes queued under 158, part B on the 93 model only.
    bool CodaMappe()
    {
        if (!mappa_)
            return true;
        const bool parteB = e_.modello() == shell::Modello::M93;
        p_.MappeDaScrivere = ecu::images::PreparoInvioMappa(*mappa_, CodiceMappeProgrammazione, true, parteB, 0, false);
        temporanea_.reset();
        if (!p_.MappeDaScrivere) {
            p_.PercorsoParametri.clear();
            p_.PercorsoSoftware.clear();
            return Rifiuto("SEGNALAZIONE_27", FuocoAvvio::ListaMappature, MotivoMappa(*mappa_, c_.RadiceScelta));
        }
        return true;
    }

    // Every file the run sends, whole and sound, before the ECU is touched: the download file
    // made from the parameters (its lines as written), and the software within the area it goes
    // into (one ending before it is the screen's question). What each check read is what the
    // run sends.
    bool ControlloPrimaDellInvio()
    {
        if (!p_.PercorsoParametri.isEmpty()) {
            ecu::images::DownloadControllato ulp = ecu::images::ControlloRigheDownload(righeULP_, ecu::images::TipoFileDownload::Parametri);
            const ecu::images::EsitoControllo &e = ulp.esito;
            p_.DatiParametri = std::move(ulp.file);
            if (!e.valido()) {
                const QString file = p_.PercorsoParametri;
                AnnulloCorsa();
                return Scarto(file, e, FuocoAvvio::ListaOVQ);
            }
        }
        if (!p_.PercorsoSoftware.isEmpty()) {
            const ecu::images::EsitoControllo e = software_.esito;
            p_.DatiSoftware = std::move(software_.file);
            if (!e.valido()) {
                esito_.abilitoAvanzate = true;
                const QString file = p_.PercorsoSoftware;
                AnnulloCorsa();
                return Scarto(file, e, FuocoAvvio::Avanzate);
            }
            esito_.MisuraSoftware = e;
        }
        return true;
    }

    const SceltaAvvio &c_;
    const std::function<void(bool)> &abilito_;
    const shell::Edizione &e_;
    ecu::StatoProgrammazione &p_;
    EsitoAvvio esito_;
    QString sw_, target_, nomeMappa_;
    // The map file as its check read it: what the run queues.
    std::optional<ecu::images::MappaLetta> mappa_;
    std::vector<ecu::images::RecordDelFile> record_;   // the parameter image as its check read it
    QStringList righeULP_;                              // FILEULP.ULP as written from them
    ecu::images::DownloadControllato software_;         // the software file as its check read it
    std::unique_ptr<QTemporaryDir> temporanea_;
};

} // namespace

QString MessaggioAvvio(const QString &chiave, const QStringList &valori)
{
    const shell::Edizione &e = shell::edizione();
    QString testo = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), chiave, valori);
    testo = shell::SostituiscoMarcatore(testo, QStringLiteral("Fxx"), e.EstImmagine);
    return shell::SostituiscoMarcatore(testo, QStringLiteral("Axx"), e.EstMappe);
}

EsitoAvvio ControlloAvvio(const SceltaAvvio &scelta, const std::function<void(bool)> &abilito)
{
    return Controlli(scelta, abilito).Eseguo();
}

void AvvioCorsa(int codice)
{
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    ecu::StatoLettura &l = ecu::statoLettura();
    // Over what the run sends: the files as their checks read them.
    qint64 totale = 0;
    if (!p.PercorsoParametri.isEmpty())
        totale += p.DatiParametri.lunghezza;
    if (!p.PercorsoSoftware.isEmpty())
        totale += p.DatiSoftware.lunghezza;
    l.TotaleDownload = std::int32_t(totale);
    l.ContatoreAvanzamento = 0;
    kline::stato().ContaRitentativi = 0;
    kline::ImpostoMessaggioDifferito(kline::RichiestaSeme(), codice, TimeOutAvvio, IntervalloAvvio);
}

void AnnulloCorsa()
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    p.PercorsoParametri.clear();
    p.PercorsoSoftware.clear();
    p.DatiParametri = {};
    p.DatiSoftware = {};
    p.MappeDaScrivere = false;
    kline::stato().CodaMessaggi.Fermo();
}

PreparazioneCaricatore PreparoCaricatore(const QString &base)
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    p.MappeDaScrivere = false;
    p.InvioSoftware = false;
    p.PercorsoParametri.clear();
    p.PercorsoSoftware.clear();
    p.DatiParametri = {};
    p.DatiSoftware = {};
    PreparazioneCaricatore esito;
    if (base.isEmpty()) {
        esito.rifiuto = RifiutoCaricatore::NessunoScelto;
        return esito;
    }
    esito.file = shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaCaricatore) + u'\\' + base + QStringLiteral(".S19"));
    // The file gone since the box listed it.
    if (!shell::EsisteFile(esito.file)) {
        esito.rifiuto = RifiutoCaricatore::FileMancante;
        return esito;
    }
    // Read once: the run sends what this check read.
    ecu::images::DownloadControllato letto =
        ecu::images::LeggoFileDownload(esito.file, ecu::images::TipoFileDownload::Software, ecu::InizioCaricatore, ecu::FineCaricatore);
    esito.controllo = letto.esito;
    if (!esito.controllo.valido()) {
        qCWarning(logProgrammazione).noquote() << "loader programming refused:" << esito.file << ecu::images::DescrivoEsito(esito.controllo);
        esito.rifiuto = RifiutoCaricatore::FileScartato;
        return esito;
    }
    p.PercorsoSoftware = esito.file;
    p.DatiSoftware = std::move(letto.file);
    shell::StatoShell &s = shell::stato();
    s.MappeLette = false;
    s.DatiLetti = false;
    ecu::StatoLettura &l = ecu::statoLettura();
    l.InizioArea = std::int32_t(ecu::InizioCaricatore);
    l.FineArea = std::int32_t(ecu::FineCaricatore);
    return esito;
}

QString TestoRifiutoCaricatore(const PreparazioneCaricatore &preparazione)
{
    switch (preparazione.rifiuto) {
    case RifiutoCaricatore::Nessuno:
        break;
    case RifiutoCaricatore::NessunoScelto:
        return RifiutoMaiuscolo(MessaggioAvvio(QStringLiteral("SEGNALAZIONE_40")));
    case RifiutoCaricatore::FileMancante:
        // In capitals as the other programming refusals, the file named as the installer looks
        // for it.
        return RifiutoMaiuscolo(MessaggioAvvio(QStringLiteral("SEGNALAZIONE_41"), {shell::PercorsoMostrato(preparazione.file)}),
                                {preparazione.file});
    case RifiutoCaricatore::FileScartato:
        // The file and what is wrong with it: the installer knows which file to replace.
        return ecu::images::TestoScarto(preparazione.file, preparazione.controllo);
    }
    return QString();
}

} // namespace programming
