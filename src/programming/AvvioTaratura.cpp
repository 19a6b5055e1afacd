#include "programming/AvvioTaratura.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/SceltaSoftware.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "platform/Paths.h"
#include "programming/RifiutoMaiuscolo.h"
#include "programming/RifiutoVersioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace programming {

namespace {

constexpr auto Sezione = "InizioTunnel";
constexpr auto SezioneComune = "SEGNALAZIONI";

EsitoTunnel Rifiuto(const char *sezione, const char *chiave, QString testo = QString())
{
    EsitoTunnel e;
    e.sezione = QString::fromLatin1(sezione);
    e.chiave = QString::fromLatin1(chiave);
    e.testo = testo.isNull() ? shell::LeggoTesto(e.sezione, e.chiave) : testo;
    return e;
}

EsitoTunnel Rifiuto(const char *chiave)
{
    return Rifiuto(Sezione, chiave);
}

// A refusal of the screen's own whose text takes the reason, naming the file or the name at
// fault.
EsitoTunnel Rifiuto(const char *chiave, const QString &motivo)
{
    return Rifiuto(Sezione, chiave, shell::CompongoTesto(QString::fromLatin1(Sezione), QString::fromLatin1(chiave), {motivo}));
}

QString TestoTunnel(const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(Sezione), QString::fromLatin1(chiave));
}

QString TestoTunnel(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QString::fromLatin1(Sezione), QString::fromLatin1(chiave), valori);
}

QString Mancante(const QString &percorso)
{
    return shell::TestoSegnalazioni("FILE_MANCANTE", {shell::PercorsoMostrato(platform::nativePath(percorso))});
}

QString Normalizzo(const QString &s)
{
    return s.trimmed().toUpper();
}

// A file of the start calibration that may not go to the ECU: named, with its reason.
EsitoTunnel Scarto(const QString &percorso, const ecu::images::EsitoControllo &esito)
{
    qCWarning(logProgrammazione).noquote() << "start calibration refused:" << percorso << ecu::images::DescrivoEsito(esito);
    return Rifiuto(SezioneComune, "FILE_NON_INVIATO", ecu::images::TestoScarto(percorso, esito));
}

// The map image's checks and writes: it must be whole (its 848 records sound and its own
// checksum right: a damaged or short map would leave the new parameters over old maps), its
// name of the chosen software's family and variant, and its copy of the records alone (in a
// private temporary, never the working map file: no comment or blank line) whole; what is
// queued is the map as its check read it.
std::optional<EsitoTunnel> PreparoMappe(const QString &mappa, const QString &nomeSoftware, CorsaTunnel &corsa)
{
    const shell::Edizione &e = shell::edizione();
    const ecu::images::MappaLetta letta = ecu::images::LeggoMappa(mappa);
    if (const ecu::images::EsitoControllo intera = ControlloMappaIntera(letta); !intera.valido())
        return Scarto(mappa, intera);
    if (const std::optional<ecu::images::RecordFuoriParola> fuori = ecu::images::PrimoFuoriParola(letta))
        return Rifiuto("SEGNALAZIONE.6", ecu::images::TestoFuoriParola(mappa, *fuori));
    QTemporaryFile copia(shell::PercorsoProgramma(QStringLiteral("AVVIO_XXXXXX.TMP")));
    QString motivo;
    bool scritta = false;
    {
        kline::SospendoTimeOut sospeso;
        if (!copia.open())
            motivo = ecu::MotivoNonScritto(copia.fileTemplate(), copia.errorString());
        else {
            copia.close();
            scritta = ecu::images::ScrivoMappaPerNumero(letta, copia.fileName(), &motivo);
        }
    }
    // Decided on the copy written, whatever words its reason has.
    if (!scritta)
        return Rifiuto("SEGNALAZIONE.6", motivo);
    const RifiutoVersioni versioni =
        ControlloVersioni(MaterialeVersioni::Mappe, ecu::images::NomeMappa(letta).left(ecu::images::LunghezzaIdentificativo), nomeSoftware);
    if (versioni.rifiutato())
        return Rifiuto(SezioneComune, versioni.chiave.toLatin1().constData(), versioni.testo);
    const QString mostrata = shell::PercorsoMostrato(platform::nativePath(mappa));
    if (const qint64 lunghezza = QFileInfo(copia.fileName()).size(); lunghezza != LunghezzaMappaAvvio)
        return Rifiuto("SEGNALAZIONE.6",
                       TestoTunnel("MOTIVO.LUNGHEZZA", {mostrata, QString::number(lunghezza), QString::number(LunghezzaMappaAvvio)}));
    // Queued as the check read it: the copy is not read again.
    corsa.mappeDaScrivere = ecu::images::PreparoInvioMappa(letta, CodiceMappeAvvio, true, e.modello93(), 0, false);
    if (!corsa.mappeDaScrivere)
        return Rifiuto("SEGNALAZIONE.6", TestoTunnel("MOTIVO.CODA", {mostrata}));
    return std::nullopt;
}

} // namespace

QString SezioneProdottoDa(const QString &codiceHardware)
{
    kline::IdentitaCentralina identita;
    identita.CodiceHardware = codiceHardware;
    if (kline::EcuVergine(identita))
        return QString::fromLatin1(ecu::images::SezioneEcuVergine);
    return codiceHardware.left(ecu::images::LunghezzaSezioneBreve).trimmed();
}

bool SezioneValida(const QString &sezione)
{
    static const QRegularExpression semplice(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return semplice.match(sezione).hasMatch();
}

int LivelloCaricatoreAvvioDa(const QString &versioneCaricatore)
{
    const QString parte = versioneCaricatore.mid(7, 4);
    int i = 0;
    while (i < parte.size() && parte[i] == u' ')
        ++i;
    int livello = 0;
    for (; i < parte.size() && parte[i].isDigit() && parte[i].unicode() < 128; ++i)
        livello = livello * 10 + (parte[i].unicode() - '0');
    return livello;
}

QString FileProdottiDi(Carburante carburante)
{
    return ecu::images::FileProdottiPer(SottocartellaSoftwareDi(carburante));
}

QString SottocartellaSoftwareDi(Carburante carburante)
{
    return carburante == Carburante::Liquid ? QString::fromLatin1(ecu::images::SottocartellaLiquid) : QString();
}

QString CartellaAvvio(Carburante carburante, const QString &sezione, const QString &chiave)
{
    const char *carb = carburante == Carburante::Metano ? "CNG" : carburante == Carburante::Liquid ? "LIQUID" : "LPG";
    return shell::PercorsoProgramma(QString::fromLatin1(CartellaStartMaps) + u'\\' + QLatin1String(carb) + u'\\'
                                    + sezione + u'\\' + chiave + u'\\');
}

std::vector<VoceSoftware> ElencoSW(const QString &fileProdotti, const QString &sezione)
{
    std::vector<VoceSoftware> voci;
    const platform::ProfileFile file(shell::PercorsoNativo(fileProdotti));
    for (int n = 1;; ++n) {
        const QString chiave = QString::fromLatin1(ecu::images::PrefissoVersione) + QString::number(n);
        const QString valore = shell::LeggoProfilo(file, sezione, chiave);
        if (valore.isEmpty())
            break;
        voci.push_back({valore, chiave});
    }
    return voci;
}

QString SoftwareStandardDi(const QString &fileProdotti, const QString &sezione)
{
    return shell::LeggoProfilo(fileProdotti, sezione, QString::fromLatin1(ecu::images::ChiaveStandard));
}

QString PercorsoSoftwareAvvio(Carburante carburante, const QString &nome)
{
    const QString n = nome.trimmed();
    if (n.isEmpty() || !platform::isPlainFileName(n))
        return QString();
    return shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaSoftware) + u'\\' + SottocartellaSoftwareDi(carburante) + n);
}

EsitoTunnel ControlloTunnel(const SceltaTunnel &scelta)
{
    const shell::Edizione &e = shell::edizione();
    // 3 to 5: the choice itself.
    if (scelta.carburante == Carburante::Nessuno)
        return Rifiuto("SEGNALAZIONE.8");
    if (scelta.livelloCaricatore < LivelloCaricatoreAvvio)
        return Rifiuto("SEGNALAZIONE.11");
    const QString percorsoSoftware = PercorsoSoftwareAvvio(scelta.carburante, scelta.software);
    if (percorsoSoftware.isEmpty())
        return Rifiuto("SEGNALAZIONE.2",
                       scelta.software.trimmed().isEmpty() ? TestoTunnel("MOTIVO.NESSUNSOFTWARE")
                                                           : TestoTunnel("MOTIVO.NOMESOFTWARE", {scelta.software.trimmed()}));

    // 6 and 7: the start parameter file and its software.
    const bool cartellaValida = SezioneValida(scelta.sezione) && platform::isPlainFileName(scelta.chiave.trimmed());
    const QString cartella = cartellaValida ? CartellaAvvio(scelta.carburante, scelta.sezione, scelta.chiave.trimmed()) : QString();
    const QString avvio = cartella + QLatin1String(NomeFileAvvio) + e.EstImmagine;
    if (!cartellaValida)
        return Rifiuto("SEGNALAZIONE.1", TestoTunnel("MOTIVO.CARTELLA", {scelta.sezione, scelta.chiave.trimmed()}));
    if (!shell::EsisteFile(avvio))
        return Rifiuto("SEGNALAZIONE.1", Mancante(avvio));
    // Read once over the extent of a parameter image: the code and the identifier are taken
    // from the records the check took.
    const ecu::images::ImmagineControllata immagine = ecu::images::LeggoImmagineControllata(avvio, ecu::images::InizioImmagineParametri, ecu::images::FineImmagineParametri);
    if (!immagine.esito.valido())
        return Scarto(avvio, immagine.esito);
    // A code or an identifier the image does not hold is a refusal naming the file.
    QString motivo;
    const std::optional<QString> codice = ecu::images::LeggoCodiceS19(immagine.record, avvio, &motivo);
    if (!codice)
        return Rifiuto(SezioneComune, "CODICE_MANCANTE", motivo);
    if (codice->mid(4, 4) == QLatin1String("0000"))
        return Rifiuto("SEGNALAZIONE.12");
    const std::optional<QString> softwareAvvio = ecu::images::LeggoSoftwareS19(immagine.record, avvio, &motivo);
    if (!softwareAvvio)
        return Rifiuto(SezioneComune, "IDENTIFICATIVO_MANCANTE", motivo);
    // A software file without a name line names nothing: the version check refuses it. Read
    // once: its name line here, its lines checked and sent at step 13.
    ecu::images::DownloadControllato software;
    {
        const kline::SospendoTimeOut sospeso;
        software = ecu::images::LeggoFileDownload(percorsoSoftware, ecu::images::TipoFileDownload::Software, InizioAreaAvvio,
                                                  FineAreaConSoftware);
    }
    const QString nomeSoftware = ecu::images::IntestazioneS19(software.primaRiga).value_or(QString());
    // Told in capitals, as the programming screen tells its refusals.
    if (const RifiutoVersioni r = ControlloVersioni(MaterialeVersioni::Parametri, *softwareAvvio, nomeSoftware); r.rifiutato())
        return Rifiuto(SezioneComune, r.chiave.toLatin1().constData(), RifiutoMaiuscolo(r.testo));

    // 8: the start map image and its writes.
    CorsaTunnel corsa;
    const QString mappa = cartella + QLatin1String(NomeFileAvvio) + e.EstMappe;
    if (!shell::EsisteFile(mappa))
        return Rifiuto("SEGNALAZIONE.6", Mancante(mappa));
    if (auto rifiuto = PreparoMappe(mappa, nomeSoftware, corsa))
        return *rifiuto;

    // 9 to 11: the software file, its fit to the ECU, the engine.
    if (!shell::EsisteFile(percorsoSoftware))
        return Rifiuto("SEGNALAZIONE.2", Mancante(percorsoSoftware));
    const std::optional<QString> adatto = ecu::images::VerificoCompatibilita(nomeSoftware, scelta.sezione);
    if (!adatto)
        return Rifiuto(SezioneComune, "SEGNALAZIONE_53");
    const QString &destinazione = *adatto;
    if (scelta.statoMotore > StatoMotoreMassimo)
        return Rifiuto("SEGNALAZIONE.3");

    // 12: the software goes too when the ECU runs another one.
    corsa.softwareDestinazione = destinazione;
    corsa.invioSoftware = Normalizzo(scelta.softwareEcu) != Normalizzo(destinazione);
    corsa.percorsoSoftware = corsa.invioSoftware ? percorsoSoftware : QString();
    corsa.fine = corsa.invioSoftware ? FineAreaConSoftware : FineAreaSoloParametri;

    // 13: the download file, then the check of every file of the run before the ECU is touched.
    corsa.percorsoParametri = shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaSoftware) + u'\\'
                                                       + SottocartellaSoftwareDi(scelta.carburante)
                                                       + QLatin1String(ecu::images::NomeFileULP));
    // From the records the check took: the start image is not read again.
    QStringList righeULP;
    if (QString motivo;
        !ecu::images::PreparoFileULP(immagine.record, corsa.percorsoSoftware, corsa.percorsoParametri, destinazione, &motivo,
                                     nullptr, &righeULP))
        return Rifiuto("SEGNALAZIONE.9", motivo);
    // The lines written, checked as they are sent: the file is not read back.
    ecu::images::DownloadControllato ulp = ecu::images::ControlloRigheDownload(righeULP, ecu::images::TipoFileDownload::Parametri);
    if (!ulp.esito.valido())
        return Rifiuto(
            "SEGNALAZIONE.9",
            shell::TestoSegnalazioni("IMMAGINE_DANNEGGIATA",
                                     {shell::PercorsoMostrato(platform::nativePath(corsa.percorsoParametri)), ecu::images::TestoMotivo(ulp.esito)}));
    corsa.datiParametri = std::move(ulp.file);
    if (corsa.invioSoftware) {
        if (!software.esito.valido())
            return Scarto(corsa.percorsoSoftware, software.esito);
        corsa.misuraSoftware = software.esito;
        corsa.datiSoftware = std::move(software.file);
    }
    corsa.totaleDownload = corsa.datiParametri.lunghezza + (corsa.invioSoftware ? corsa.datiSoftware.lunghezza : 0);

    EsitoTunnel esito;
    esito.corsa = corsa;
    return esito;
}

} // namespace programming
