#include "screens/programming/ProgUPG.h"

#include "ecu/Stato.h"
#include "ecu/StatoCentralina.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/Paths.h"
#include "platform/forms/Pointer.h"
#include "programming/Aggiornamento.h"
#include "screens/programming/MisureProgrammazione.h"
#include "screens/programming/SoftwareCorto.h"
#include "screens/Disposizione.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace screens {

namespace {

constexpr int TimeOutRichiesta = 2000;
constexpr int IntervalloRichiesta = 100;
constexpr int AltezzaBarra = 300;

QString TestoProgUPG(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("ProgUPG"), QString::fromLatin1(chiave));
}

QString TestoProgUPG(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("ProgUPG"), QString::fromLatin1(chiave), valori);
}

bool CodiceDellAggiornamento(int codice)
{
    return codice >= PrimoCodiceAggiornamento && codice <= UltimoCodiceAggiornamento;
}

bool CodiceVerifica(int codice)
{
    return codice == ecu::CodiceLettura::VerificaParametri || codice == ecu::CodiceLettura::VerificaMappe;
}

bool CodiceRicollegamento(int codice)
{
    return codice == 1035 || codice == 1050 || codice == 1070 || codice == 1100;
}

// The base (path without extension) of the working folder's files of this run.
QString BaseLavoro()
{
    return ecu::BaseBackup(ecu::statoLettura().MatricolaAggiornata.trimmed());
}

// The working folder as the installer finds it on the disk.
QString CartellaLavoro()
{
    return shell::PercorsoMostrato(
        shell::PercorsoProgramma(QStringLiteral("TEMP\\") + ecu::statoLettura().MatricolaAggiornata.trimmed()));
}

// The read-back's temporaries, read whole or not: they are never a calibration to keep.
void CancelloRilettura()
{
    QFile::remove(ecu::FileParametriDi(ecu::CodiceLettura::VerificaParametri));
    QFile::remove(ecu::FileMappeDi(ecu::CodiceLettura::VerificaMappe));
}

bool BackupPresente(const QString &estensione)
{
    const QString base = BaseLavoro();
    return !base.isEmpty() && QFile::exists(base + estensione);
}

} // namespace

// What the run's answer handlers show on this screen.
class ProgUPG::Vista final : public ecu::VideataProgrammazione
{
public:
    explicit Vista(ProgUPG &p) : p_(p) {}
    void Segnalazione1(const QString &testo) override { p_.Segnalazione1.setCaption(testo); }
    // The run's failure, with where the calibration is kept.
    void Fallimento(const QString &, const QString &motivo) override
    {
        p_.Segnalazione1.setCaption(motivo.isEmpty() ? p_.TestoFallimento() : p_.TestoFallimento() + u' ' + motivo);
    }
    void MostroBarra(int percentuale) override { p_.Avanzamento.Valore(percentuale); }
    void NascondoBarra() override { p_.Avanzamento.Nascondo(); }
    void Abilito() override { p_.setEnabled(true); }
    void Disabilito() override { p_.setEnabled(false); }
    void FuocoEsci() override { p_.Esci.setFocus(Qt::OtherFocusReason); }
    bool BackupIntegri() override { return p_.BackupIntegri(); }

private:
    ProgUPG &p_;
};

// What the backups' block reads show on this screen.
class ProgUPG::VistaLettura final : public ecu::VideataLettura
{
public:
    explicit VistaLettura(ProgUPG &p) : p_(p) {}
    void Avanzamento(int valore, int massimo) override { p_.Avanzamento.Valore(valore, massimo); }
    void Messaggio(const QString &testo) override { p_.Segnalazione1.setCaption(testo); }
    void AggiornamentoFallito(const QString &) override { p_.Segnalazione1.setCaption(p_.TestoFallimento()); }
    void NascondoBarra() override { p_.Avanzamento.Nascondo(); }
    void Abilito() override { p_.setEnabled(true); }
    void BackupVuoto() override { p_.BackupVuoto(); }
    void FineMappe(int codice) override
    {
        if (codice == ecu::CodiceLettura::VerificaParametri || codice == ecu::CodiceLettura::VerificaMappe)
            p_.FineVerifica();
    }

private:
    ProgUPG &p_;
};

ProgUPG::ProgUPG(QWidget *parent)
    : platform::Form(parent), Aggiorna(this), Esci(this), BarraPercentuale(this), Segnalazione(this), Segnalazione1(this),
      Avanzamento(*this, BarraPercentuale,
                  [] { return screens::CorsaDellaBanda(PrimoCodiceAggiornamento, UltimoCodiceAggiornamento); },
                  {&Segnalazione, &Segnalazione1}),
      vista_(std::make_unique<Vista>(*this)), vistaLettura_(std::make_unique<VistaLettura>(*this)), tastiera_(*this),
      apertura_(*this, {screens::PostoVista(&ecu::ImpostoVideataProgrammazione, &ecu::videataProgrammazione,
                                            ecu::SchermoProgrammazione::ProgUPG, vista_.get()),
                        screens::PostoVista(&ecu::ImpostoVideataLettura, &ecu::videataLettura,
                                            ecu::Operazione::ProgUPG, vistaLettura_.get())})
{
    setObjectName(QStringLiteral("ProgUPG"));
    CreoControlli();
    Resize = [this] { Disposizione(); };
    // The window's close is Esci's, and only while Esci may be pressed.
    Unload = [this](bool &annulla) {
        annulla = true;
        if (isEnabled() && Esci.isEnabled())
            ClickEsci();
    };

    shell::stato().VideataAttiva = CodiceProgUPG;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    screens::ColoroSfondo(*this, shell::ColoreQt(shell::edizione().ColoreSfondo));
    ImpostoTesti();
    ImpostoCicloStato();

    // The condition check refuses until a status answer has arrived.
    ecu::CampioneLive &campione = ecu::stato().DatiTempoReale[0];
    campione.Stato[0] = -1;
    campione.Stato[1] = 1;
    ecu::StatoLettura &l = ecu::statoLettura();
    l.BackupParametriFallito = false;
    l.BackupMappeFallito = false;
    Disposizione();
}

ProgUPG::~ProgUPG() = default;

void ProgUPG::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    Aggiorna.setObjectName(QStringLiteral("Aggiorna"));
    Esci.setObjectName(QStringLiteral("Esci"));
    BarraPercentuale.setObjectName(QStringLiteral("BarraPercentuale"));
    Segnalazione.setObjectName(QStringLiteral("Segnalazione"));
    Segnalazione1.setObjectName(QStringLiteral("Segnalazione1"));
    for (platform::Label *l : {&Segnalazione, &Segnalazione1}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
    }
    BarraPercentuale.setMin(0);
    BarraPercentuale.setMax(100);
    BarraPercentuale.setVisible(false);

    ControlloCondizioni.setEnabled(false);
    ControlloCondizioni.setInterval(IntervalloCondizioni);
    ControlloCondizioni.Tick = [this] { TickCondizioni(); };
    Aggiorna.Click = [this] { ClickAggiorna(); };
    addExitControls({&Esci});
    Esci.Click = [this] { ClickEsci(); };
    // Esci first: the screen opens with the focus on it, not on the button that starts the
    // update.
    setTabOrder(&Esci, &Aggiorna);
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole == 0 && tasto == platform::key::Escape && Esci.isEnabled() && isEnabled()) {
            tasto = 0;
            Esci.Click();
        }
    };
}

void ProgUPG::ImpostoTesti()
{
    setCaption(shell::SostituiscoPasso(TestoProgUPG("CAPTION")));
    if (window() != this)
        window()->setWindowTitle(Caption());
    else if (QWidget *finestra = shell::FinestraPrincipale())
        finestra->setWindowTitle(Caption());
    for (int i = 0; i < 4; ++i)
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    Segnalazione.setCaption(TestoProgUPG("SEGNALAZIONE.0"));
    Segnalazione1.setCaption(QString());
    Aggiorna.setCaption(shell::TestoTasto("AGGIORNA"));
    Esci.setCaption(shell::TestoTasto("ESCI"));
    shell::VisualizzoIndicazioneMotore(0, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));
}

// The status read alone in the periodic list; no start sequence.
void ProgUPG::ImpostoCicloStato()
{
    kline::StatoLink &s = kline::stato();
    s.PosCiclico = 0;
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidStatoCentralina));
    s.IntervalloCiclico = s.Parametri.Distanza_TP;
    s.TimeOutCiclico = s.Parametri.Tempo_TP;
    s.SequenzaMessaggi.Fermo();
    kline::ImpostoIntervalloInvio(IntervalloInvio);
}

void ProgUPG::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    screens::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    const int yEsci = h - int(1.2 * AltezzaTasto);
    const int xEsci = (w - LarghezzaTasto) / 2;
    Esci.Move(xEsci, yEsci, LarghezzaTasto, AltezzaTasto);
    Aggiorna.Move(xEsci + int(1.2 * LarghezzaTasto), yEsci, LarghezzaTasto, AltezzaTasto);
    for (platform::CommandButton *b : {&Esci, &Aggiorna}) {
        b->setVisible(true);
        b->setEnabled(true);
    }
    const int larghezza = std::max(1000, w - 200);
    const int larghezzaBarra = std::min(larghezza, std::max(3000, w / 2));
    const int yBarra = yEsci - 2 * AltezzaBarra;
    BarraPercentuale.Move((w - larghezzaBarra) / 2, yBarra, larghezzaBarra, AltezzaBarra);
    const int altezza1 = 3 * AltezzaRiga;
    Segnalazione1.Move(100, yBarra - int(1.2 * altezza1), larghezza, altezza1);
    Segnalazione.Move(100, 1800, larghezza, 3 * AltezzaRiga);
}

void ProgUPG::ClickAggiorna()
{
    const kline::StatoLink &link = kline::stato();
    const kline::IdentitaCentralina &identita = link.IdentificazioneECU;
    if (!link.Collegato || identita.CodiceHardware.trimmed().isEmpty())
        return;
    fallito_ = false;
    ricollegamentiFalliti_ = 0;
    Segnalazione1.setCaption(QString());
    // The update goes through the security access: without its key no backup is read, no
    // working file deleted, nothing erased.
    if (!kline::ChiaveDisponibile()) {
        platform::beep();
        Segnalazione1.setCaption(kline::TestoChiaveMancante());
        return;
    }
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    p.PercorsoCaricatore12.clear();
    p.PercorsoCaricatore14.clear();
    p.PercorsoSoftwareStandard.clear();
    p.SoftwareULP.clear();
    p.DatiCaricatore12 = {};
    p.DatiCaricatore14 = {};
    p.DatiSoftwareStandard = {};

    const programming::PreparazioneAggiornamento preparazione = programming::PreparoFileAggiornamento(link.LivelloCaricatore, identita.CodiceHardware);
    const std::optional<programming::FileAggiornamento> &file = preparazione.File;
    if (!file) {
        // A damaged file is named with its reason; a missing one with where it was looked for.
        Segnalazione1.setCaption(preparazione.Scartato.isEmpty() ? TestoProgUPG("SEGNALAZIONE1.1", {preparazione.Mancante})
                                                                 : ecu::images::TestoScarto(preparazione.Scartato, preparazione.Esito));
        return;
    }
    // A standard software that ends before the flash does may be cut short: the installer
    // decides before anything is read, deleted or erased.
    if (file->MisuraStandard.corto && !ConfermoSoftwareCorto(file->SoftwareStandard, file->MisuraStandard)) {
        Segnalazione1.setCaption(TestoSoftwareNonInviato(file->SoftwareStandard));
        return;
    }
    p.PercorsoCaricatore12 = file->Caricatore12;
    p.PercorsoCaricatore14 = file->Caricatore14;
    p.PercorsoSoftwareStandard = file->SoftwareStandard;
    p.SoftwareULP = file->SoftwareULP;
    p.DatiCaricatore12 = file->DatiCaricatore12;
    p.DatiCaricatore14 = file->DatiCaricatore14;
    p.DatiSoftwareStandard = file->DatiSoftwareStandard;

    ecu::StatoLettura &l = ecu::statoLettura();
    l.NumeroIdent38 = identita.NumeroIdent38;
    l.NumeroIdent48 = identita.NumeroIdent48;
    l.SoftwareAggiornamento = identita.SoftwareCentralina;
    l.MatricolaIdentificata = identita.Matricola;
    l.MatricolaAggiornata = programming::ModificoMatricola(identita.Matricola);
    const QString serie = l.MatricolaAggiornata;
    const QString cartella = shell::PercorsoProgramma(QStringLiteral("TEMP\\") + serie + u'\\');
    shell::AzzeroErroreFile();
    if (!shell::CreoPercorso(cartella)) {
        qCWarning(logProgrammazione).noquote() << "software update refused: cannot create the working folder of" << serie;
        // The folder named, with the disk's reason.
        Segnalazione1.setCaption(
            TestoProgUPG("SEGNALAZIONE1.29", {shell::PercorsoMostrato(QDir::cleanPath(cartella)), shell::UltimoErroreFile()}));
        return;
    }
    QFile::remove(ecu::FileParametriDi(ecu::CodiceLettura::VerificaParametri));
    QFile::remove(ecu::FileMappeDi(ecu::CodiceLettura::VerificaMappe));
    // A backup already in the folder is what the run writes back: a damaged one stops it here,
    // and stays as it is.
    if (!BackupIntegri())
        return;
    // A backup given up in an earlier run is skipped only when it is in the folder.
    const shell::Edizione &e = shell::edizione();
    if (!BackupPresente(e.EstImmagine))
        l.BackupParametriFallito = false;
    if (!BackupPresente(e.EstMappe))
        l.BackupMappeFallito = false;
    // A backup kept from an earlier update is the ECU's calibration only when that update
    // erased the ECU; one that stopped before its erase may be older than what the ECU holds
    // now. Unless this session's erase left the ECU connected without a whole calibration, the
    // installer is told its date and chooses; No, the default, reads the ECU again.
    // When it did, the kept backup is used without asking, and the installer is told so.
    rileggoParametri_ = rileggoMappe_ = false;
    if (BackupPresente(e.EstImmagine) || BackupPresente(e.EstMappe)) {
        if (ecu::AreeNonIntegreDi(ecu::EcuCollegata()) != 0)
            AvvisoBackupConservato();
        else
            rileggoParametri_ = rileggoMappe_ = !UsoBackupConservato("DOMANDA.0");
    }

    // From level 14 the run's first stage erases the ECU and the calibration it sends is the
    // backup: a backup that is not sound stops it here, before anything is erased.
    if (link.LivelloCaricatore < programming::LivelloCaricatoreAttuale || programming::BackupParametriValido(BaseLavoro()))
        ControlloCondizioni.setEnabled(true);
    else
        Segnalazione1.setCaption(TestoProgUPG("SEGNALAZIONE1.20"));
}

void ProgUPG::TickCondizioni()
{
    // Nothing starts while a request is in flight (the status read of the periodic list).
    if (!kline::stato().PossoInviare)
        return;
    ecu::ChiudoFileProgrammazione();
    if (programming::CondizioniNonSoddisfatte(ecu::stato().DatiTempoReale[0].Stato)) {
        platform::beep();
        Segnalazione1.setCaption(TestoProgUPG("SEGNALAZIONE1.17"));
        return;
    }
    ControlloCondizioni.setEnabled(false);
    // A backup damaged on the disk since AGGIORNA is neither read over nor sent.
    if (!BackupIntegri())
        return;
    ecu::StatoLettura &l = ecu::statoLettura();
    kline::StatoLink &s = kline::stato();
    const bool ident38 = !l.NumeroIdent38.trimmed().isEmpty();
    const bool ident48 = !l.NumeroIdent48.trimmed().isEmpty();
    const shell::Edizione &e = shell::edizione();
    // A sound backup of this ECU already in its folder is the calibration of an update
    // interrupted earlier: it is used again, never read over (the ECU may be erased by now).
    // A kept backup the installer did not take is read over, each file once.
    // The backups as the check above read them.
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    const bool backupParametri = !rileggoParametri_ && !p.BackupParametri.record.empty();
    const bool backupMappe = !rileggoMappe_ && p.BackupMappe.letta();
    try {
        if (ident38 && !l.BackupParametriFallito && !backupParametri) {
            rileggoParametri_ = false;
            // The maps follow the parameters' read: a kept map backup not taken is read over.
            l.RileggoBackupMappe = std::exchange(rileggoMappe_, false);
            Segnalazione1.setCaption(shell::SostituiscoMarcatore(TestoProgUPG("SEGNALAZIONE1.4"), QStringLiteral("Fxx"), e.EstImmagine));
            platform::showHourglass();
            setEnabled(false);
            s.TimeOutReq.setInterval(TimeOutRichiesta);
            ecu::AvvioBackupAggiornamento();
        } else if ((ident38 || ident48) && !l.BackupMappeFallito && !backupMappe) {
            l.ContatoreAvanzamento = 0;
            l.TotaleTrasferimento = ecu::PassiMappe;
            rileggoMappe_ = false;
            vistaLettura_->Avanzamento(0, 100);
            Segnalazione1.setCaption(shell::SostituiscoMarcatore(TestoProgUPG("SEGNALAZIONE1.6"), QStringLiteral("Axx"), e.EstMappe));
            platform::showHourglass();
            setEnabled(false);
            s.TimeOutReq.setInterval(TimeOutRichiesta);
            ecu::AvvioLetturaMappe(ecu::CodiceLettura::BackupMappe);
        } else {
            l.BackupParametriFallito = false;
            l.BackupMappeFallito = false;
            s.ContaRitentativi = 0;
            l.ContatoreAvanzamento = 0;
            ecu::statoProgrammazione().MappeDaScrivere = false;
            Segnalazione1.setCaption(TestoProgUPG("SEGNALAZIONE1.8"));
            kline::ImpostoMessaggioDifferito(kline::RichiestaSeme(), ecu::CodiceLettura::AccessoAggiornamento,
                                             TimeOutRichiesta, IntervalloRichiesta);
            return;
        }
        s.PossoInviare = false;
        s.RichiestaCiclica = false;
    } catch (const std::exception &errore) {
        qCWarning(logProgrammazione).noquote() << "software-update backup not started:" << errore.what();
        Fallimento();
    }
}

QString ProgUPG::DataBackupConservato() const
{
    const shell::Edizione &e = shell::edizione();
    const QFileInfo file(BaseLavoro() + (BackupPresente(e.EstImmagine) ? e.EstImmagine : e.EstMappe));
    return file.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

bool ProgUPG::UsoBackupConservato(const char *domanda) const
{
    return shell::VisualizzoMessaggio(TestoProgUPG(domanda, {DataBackupConservato(), CartellaLavoro()}),
                                      shell::Tasti::SiNo | shell::Tasti::IconaDomanda, shell::TestoSegnalazioni("TITOLO_1"), 1)
           == shell::Risposta::Si;
}

void ProgUPG::AvvisoBackupConservato() const
{
    shell::VisualizzoMessaggio(TestoProgUPG("AVVISO.0", {DataBackupConservato(), CartellaLavoro()}),
                               shell::Tasti::OK | shell::Tasti::IconaInformazione, shell::TestoSegnalazioni("TITOLO_1"));
}

void ProgUPG::ClickEsci()
{
    ControlloCondizioni.setEnabled(false);
    kline::stato().CodiceRichiesta = -1;
    // An update that erased and did not complete: the car is not to be driven so.
    ecu::AvvisoEcuNonIntegra();
    shell::ChiudoVideata(*this, false);
    shell::AggiornoTitoloPrincipale();
}

void ProgUPG::AvvioAccesso(int codice)
{
    // Every stage erases after its security access: the backups it will write back are
    // checked whole first, on every retry too.
    if (!BackupIntegri())
        return;
    // The security access of the calibration stage (and of the loader stage that goes
    // straight to it) needs the parameter backup it will send: without it nothing is erased.
    const bool stadioTaratura = codice == 1080 || (codice == 1040 && kline::stato().LivelloCaricatore >= programming::LivelloCaricatoreAttuale);
    // The parameter backup as the check above read it: whole and there.
    if (stadioTaratura && ecu::statoProgrammazione().BackupParametri.record.empty()) {
        qCWarning(logProgrammazione).noquote() << "software update stopped before the erase at" << codice
                                               << ": no sound parameter backup in the working folder";
        Fallimento();
        return;
    }
    setEnabled(false);
    Segnalazione1.setCaption(TestoProgUPG("SEGNALAZIONE1.8"));
    ecu::statoLettura().ContatoreAvanzamento = 0;
    kline::InvioRichiesta(kline::RichiestaSeme(), codice, TimeOutRichiesta);
}

bool ProgUPG::BackupIntegri()
{
    // The parameter backup as this check read it is what the calibration stage makes FILEULP.ULP
    // from, the map backup what the map restore queues.
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    const std::optional<programming::BackupDanneggiato> danno = programming::ControlloBackup(BaseLavoro(), &p.BackupParametri, &p.BackupMappe);
    if (!danno)
        return true;
    qCWarning(logProgrammazione).noquote() << "software update stopped before its erase: the backup" << danno->Percorso
                                           << ecu::images::DescrivoEsito(danno->Esito);
    fallito_ = true;
    platform::beep();
    Avanzamento.Fine();
    Segnalazione1.setCaption(
        TestoProgUPG("SEGNALAZIONE1.28", {shell::PercorsoMostrato(platform::nativePath(danno->Percorso)), ecu::images::TestoMotivo(danno->Esito)}));
    platform::resetPointer();
    setEnabled(true);
    kline::stato().CodiceRichiesta = -1;
    return false;
}

QString ProgUPG::TestoFallimento() const
{
    // A sound calibration backup in the working folder is what AGGIORNA goes on from.
    if (programming::BackupParametriValido(BaseLavoro()))
        return TestoProgUPG("SEGNALAZIONE1.27", {CartellaLavoro()});
    return TestoProgUPG("SEGNALAZIONE1.2");
}

void ProgUPG::Fallimento()
{
    fallito_ = true;
    Avanzamento.Fine();
    Segnalazione1.setCaption(TestoFallimento());
    platform::resetPointer();
    setEnabled(true);
    kline::stato().CodiceRichiesta = -1;
}

void ProgUPG::Fine(const QString &testo, bool puliscoCartella)
{
    platform::resetPointer();
    setEnabled(true);
    Avanzamento.Fine();
    Segnalazione.setCaption(QString());
    Segnalazione1.setCaption(testo);
    Aggiorna.setEnabled(false);
    if (puliscoCartella)
        ecu::images::PuliscoTemp();
    ecu::StatoLettura &l = ecu::statoLettura();
    l.BackupParametriFallito = false;
    l.BackupMappeFallito = false;
    kline::stato().CodiceRichiesta = -1;
    Esci.setFocus(Qt::OtherFocusReason);
}

void ProgUPG::BackupVuoto()
{
    platform::resetPointer();
    setEnabled(true);
    Avanzamento.Fine();
    // The ECU was read again over a kept backup (a restart forgot the erase that left it so):
    // the kept backup is the calibration there is, offered again with its date.
    if (programming::BackupParametriValido(BaseLavoro())) {
        if (UsoBackupConservato("DOMANDA.1")) {
            rileggoParametri_ = rileggoMappe_ = false;
            Segnalazione1.setCaption(QString());
            ControlloCondizioni.setEnabled(true);
            return;
        }
        fallito_ = true;
        Segnalazione1.setCaption(TestoProgUPG("SEGNALAZIONE1.30", {DataBackupConservato(), CartellaLavoro()}));
        return;
    }
    fallito_ = true;
    Segnalazione1.setCaption(TestoProgUPG("SEGNALAZIONE1.26", {CartellaLavoro()}));
}

void ProgUPG::AvvioVerifica()
{
    const shell::Edizione &e = shell::edizione();
    Segnalazione1.setCaption(shell::SostituiscoMarcatore(TestoProgUPG("SEGNALAZIONE1.23"), QStringLiteral("Fxx"), e.EstImmagine));
    platform::showHourglass();
    setEnabled(false);
    kline::StatoLink &s = kline::stato();
    s.TimeOutReq.setInterval(TimeOutRichiesta);
    try {
        ecu::AvvioVerificaAggiornamento();
    } catch (const std::exception &errore) {
        qCWarning(logProgrammazione).noquote() << "software-update read-back not started:" << errore.what();
        VerificaMancata();
        return;
    }
    s.PossoInviare = false;
    s.RichiestaCiclica = false;
}

void ProgUPG::FineVerifica()
{
    const shell::Edizione &e = shell::edizione();
    const QString base = BaseLavoro();
    // Against the backups as the run's last check of them read them: what it sent.
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    const QString mappe = p.BackupMappe.letta() ? ecu::FileMappeDi(ecu::CodiceLettura::VerificaMappe) : QString();
    const bool uguale = !base.isEmpty()
                        && programming::RiletturaUgualeAlBackup(p.BackupParametri, p.BackupMappe,
                                                                ecu::FileParametriDi(ecu::CodiceLettura::VerificaParametri), mappe,
                                                                p.SoftwareULP);
    CancelloRilettura();
    if (uguale) {
        Fine(TestoProgUPG("SEGNALAZIONE1.3"), true);
        return;
    }
    qCWarning(logProgrammazione).noquote() << "software update: the ECU read back does not hold the backup; the working folder"
                                           << CartellaLavoro() << "stays";
    fallito_ = true;
    Fine(shell::SostituiscoMarcatore(TestoProgUPG("SEGNALAZIONE1.24", {CartellaLavoro()}), QStringLiteral("Fxx"), e.EstImmagine), false);
    Aggiorna.setEnabled(true);
}

void ProgUPG::VerificaMancata()
{
    CancelloRilettura();
    fallito_ = true;
    Avanzamento.Fine();
    platform::resetPointer();
    setEnabled(true);
    Segnalazione1.setCaption(shell::SostituiscoMarcatore(TestoProgUPG("SEGNALAZIONE1.25", {CartellaLavoro()}), QStringLiteral("Fxx"),
                                                         shell::edizione().EstImmagine));
    kline::stato().CodiceRichiesta = -1;
}

void ProgUPG::TimeOutCollegamento(int codice)
{
    if (!CodiceDellAggiornamento(codice))
        return;
    if (CodiceVerifica(codice)) {
        ecu::ChiudoFileProgrammazione();
        VerificaMancata();
        return;
    }
    ecu::StatoLettura &l = ecu::statoLettura();
    if (codice < 1010)
        l.BackupParametriFallito = true;
    else if (codice < 1020)
        l.BackupMappeFallito = true;
    ecu::ChiudoFileProgrammazione();
    vista_->NascondoBarra();
    if (CodiceRicollegamento(codice)) {
        if (++ricollegamentiFalliti_ >= kline::LimiteTentativiFalliti()) {
            ricollegamentiFalliti_ = 0;
            Fallimento();
        }
        return;
    }
    // The kept codes go on after the reconnection; the others leave the text showing.
    fallito_ = !kline::CodiceDaRiprendere(codice);
    if (fallito_)
        Avanzamento.Fine();
    Segnalazione1.setCaption(TestoFallimento());
    setEnabled(true);
}

void ProgUPG::RipresaCollegamento(int codice)
{
    switch (codice) {
    case 1020: case 1040: case 1060: case 1080:
        AvvioAccesso(codice);
        return;
    case 1035:
        AvvioAccesso(1040);
        return;
    case 1050:
        AvvioAccesso(1060);
        return;
    case 1070: {
        const ecu::StatoLettura &l = ecu::statoLettura();
        if (programming::SeguoStadio4(l.SoftwareAggiornamento, l.NumeroIdent38, BackupPresente(shell::edizione().EstImmagine)))
            AvvioAccesso(1080);
        else
            Fine(TestoProgUPG("SEGNALAZIONE1.21"), false);
        return;
    }
    case 1100:
        AvvioVerifica();
        return;
    default:
        if (!fallito_)
            Segnalazione1.setCaption(QString());
        kline::stato().CodiceRichiesta = -1;
        Avanzamento.Fine();
        platform::resetPointer();
        setEnabled(true);
        return;
    }
}

void ProgUPG::RinunciaAggiornamento(int codice)
{
    fallito_ = true;
    Avanzamento.Fine();
    if (CodiceVerifica(codice))
        VerificaMancata();
    else
        Segnalazione1.setCaption(TestoFallimento());
    kline::StatoLink &s = kline::stato();
    s.SequenzaMessaggi.Fermo();
    s.CodaMessaggi.Fermo();
    setEnabled(true);
    kline::InvioRichiesta(kline::RichiestaReset(), CodiceRinuncia, TimeOutRichiesta);
}

void RegistroProgUPG()
{
    shell::RegistroVideata(QStringLiteral("ProgUPG"), [](QWidget *parent) { return std::make_unique<ProgUPG>(parent); });
    kline::PassiVideata passi;
    passi.TimeOut = screens::PassoAperta<ProgUPG>(&ProgUPG::TimeOutCollegamento);
    passi.Ripresa = screens::PassoAperta<ProgUPG>(&ProgUPG::RipresaCollegamento);
    kline::RegistroPassiVideata(CodiceProgUPG, passi);
    kline::RegistroBandaNegativa(PrimoCodiceAggiornamento, UltimoCodiceAggiornamento, screens::PassoAperta<ProgUPG>(&ProgUPG::RinunciaAggiornamento));
}

ProgUPG *ProgUPGAperta()
{
    return screens::AperturaVideata<ProgUPG>::Aperta();
}

} // namespace screens
