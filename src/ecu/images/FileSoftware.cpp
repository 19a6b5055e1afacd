/*
 * Lists, checks and picks the "*.S19" files kept in folders beside the program, and clears the
 * working folder of a finished update. FileS19 supplies the paths to both the folder check and the
 * information list, so the two agree on what counts as such a file. The lookup of a standard
 * software instead starts from the products file and tests one name step by step, stopping at the
 * first failure with a text for the installer. Clean-up deletes only after the serial and then the
 * folder have passed their checks.
 */
#include "ecu/images/FileSoftware.h"

#include "ecu/images/FileS19.h"
#include "ecu/images/RecordS19.h"
#include "ecu/images/SceltaSoftware.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "kline/Identificazione.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Defined outside the namespace because the header declares the category at global scope.
Q_LOGGING_CATEGORY(logProgrammazione, "gastool.programming")

namespace ecu::images {

namespace {

constexpr auto CartellaTemp = "TEMP";

// Deletes one file and logs it with the reason.
void Elimino(const QString &percorso, const char *motivo)
{
    // A failed removal is only logged, so the caller carries on with its next file.
    if (QFile::remove(percorso))
        qCInfo(logProgrammazione).noquote() << "deleted" << percorso << "-" << motivo;
    else
        qCWarning(logProgrammazione).noquote() << "cannot delete" << percorso << "-" << motivo;
}

// A file that opens with a record may be an S-record file the installer keeps for another
// purpose: it is left where it is and only reported.
void ControlloCartella(const QString &cartella, QStringList &senzaNome)
{
    // The list is complete before the first deletion, so removing a file does not disturb the
    // walk.
    for (const QString &percorso : FileS19(cartella)) {
        // Tested before the first line is read, so an empty file is deleted and not reported as
        // one without a name.
        if (QFileInfo(percorso).size() == 0) {
            Elimino(percorso, "empty file");
            continue;
        }
        const std::optional<QString> prima = LeggoPrimaRiga(percorso);
        // An unreadable file is logged but not added to senzaNome, since nothing is known about
        // its first line.
        if (!prima) {
            qCWarning(logProgrammazione).noquote() << "cannot read" << percorso;
        } else if (!RigaNome(*prima)) {
            qCInfo(logProgrammazione).noquote() << "kept out of the lists" << percorso << "- no name line before its records";
            senzaNome << percorso;
        }
    }
}

QString LeggoStandard(const QString &prodotti, const QString &sezione)
{
    return shell::LeggoProfilo(prodotti, sezione, QString::fromLatin1(ChiaveStandard));
}

// The working folder when it is a real folder directly under TEMP.
bool CartellaDiLavoro(const QString &cartella)
{
    const QFileInfo info(cartella);
    // isDir() follows links, so a link to a folder would pass without the second test.
    if (!info.isDir() || info.isSymLink())
        return false;
    const QFileInfo temp(shell::PercorsoProgramma(QString::fromLatin1(CartellaTemp)));
    // The parent is compared with links resolved: TEMP\123 passes, while TEMP\123\4 has the parent
    // TEMP\123 and fails. canonicalFilePath() is empty when TEMP does not exist, and that must not
    // count as a match.
    return !temp.canonicalFilePath().isEmpty() && info.canonicalPath() == temp.canonicalFilePath();
}

} // namespace

QStringList FileS19(const QString &cartella)
{
    const QDir dir(shell::PercorsoProgramma(cartella + u'\\'));
    if (!dir.exists())
        return {};
    QStringList percorsi;
    // QDir::Files leaves subfolders out, so listing SOFTWARE does not bring in the files of
    // SOFTWARE\LIQUID. Name filters ignore case unless told otherwise, so "a.s19" is found too.
    for (const QString &nome : dir.entryList({QStringLiteral("*.S19")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        percorsi << dir.filePath(nome);
    return percorsi;
}

QStringList ControlloFileSoftware()
{
    QStringList senzaNome;
    ControlloCartella(QString::fromLatin1(CartellaSoftware), senzaNome);
    ControlloCartella(QString::fromLatin1(CartellaCaricatore), senzaNome);
    return senzaNome;
}

SoftwareStandard CercoSoftwareStandard(const QString &codiceHardware)
{
    const QString sezione = CodiceCentralinaDa(codiceHardware);
    const QString prodotti = shell::PercorsoProgramma(shell::edizione().FileProdotti);
    // Percorso stays empty on each early return below, so trovato() is false whenever Mancante is
    // filled.
    SoftwareStandard s;
    QString nome = LeggoStandard(prodotti, sezione);
    // The full section wins; the short one is tried only when the full one gives no name. A
    // section of 8 characters or fewer is simply looked up again unchanged.
    if (nome.isEmpty())
        nome = LeggoStandard(prodotti, sezione.left(LunghezzaSezioneBreve));
    if (nome.isEmpty()) {
        s.Mancante = shell::TestoSegnalazioni("STANDARD_NON_INDICATO", {shell::PercorsoMostrato(prodotti), sezione.trimmed()});
        return s;
    }
    // The products file arrives with data updates: a name that leaves SOFTWARE\ is no name.
    if (!platform::isPlainFileName(nome)) {
        qCWarning(logProgrammazione).noquote() << "standard software of" << sezione << "is not a plain file name:" << nome;
        s.Mancante = shell::TestoSegnalazioni("STANDARD_NOME_NON_VALIDO", {shell::PercorsoMostrato(prodotti), sezione.trimmed(), nome});
        return s;
    }
    const QString percorso = shell::PercorsoProgramma(QString::fromLatin1(CartellaSoftware) + u'\\' + nome);
    // A folder of that name is not a file and is reported as missing too.
    if (!QFileInfo(percorso).isFile()) {
        s.Mancante = shell::TestoSegnalazioni("FILE_MANCANTE", {shell::PercorsoMostrato(percorso)});
        return s;
    }
    // A file without a name line names no version: it is refused as one below the least.
    const QString identificativo = LeggoIntestazioneS19(percorso).value_or(QString());
    // The limit itself is accepted: version 10 is refused, 11 passes.
    if (const int versione = kline::VersioneSoftwareDa(identificativo); versione < VersioneMinimaStandard) {
        s.Mancante = shell::TestoSegnalazioni(
            "STANDARD_VECCHIO", {shell::PercorsoMostrato(percorso), QString::number(versione), QString::number(VersioneMinimaStandard)});
        return s;
    }
    return {percorso, identificativo, {}};
}

void PuliscoTemp()
{
    // Takes the serial from the shared reading state, so that state must still hold the updated
    // serial when this is called.
    PuliscoTemp(ecu::statoLettura().MatricolaAggiornata);
}

void PuliscoTemp(const QString &matricola)
{
    const QString serie = matricola.trimmed();
    // An empty or odd serial must never stand for TEMP itself or a folder elsewhere.
    if (!ecu::MatricolaValida(serie)) {
        qCWarning(logProgrammazione).noquote() << "working folder not removed: serial" << serie << "is not a plain name";
        return;
    }
    const QString cartella = shell::PercorsoProgramma(QString::fromLatin1(CartellaTemp) + u'\\' + serie);
    // Returns before any deletion, so the backup files also stay when the folder is absent or is
    // not directly under TEMP.
    if (!CartellaDiLavoro(cartella))
        return;
    const shell::Edizione &e = shell::edizione();
    const QString base = ecu::BaseBackup(serie);
    // Extensions with no file are skipped, so a backup that was never made does not log a failed
    // deletion.
    for (const QString &estensione : {e.EstImmagine, e.EstParametri, e.EstMappe})
        if (QFileInfo(base + estensione).isFile())
            Elimino(base + estensione, "software update finished");
    if (shell::CancelloCartella(cartella))
        qCInfo(logProgrammazione).noquote() << "removed the working folder" << cartella;
    else
        qCWarning(logProgrammazione).noquote() << "cannot remove the working folder" << cartella;
}

std::vector<FileConIntestazione> ElencoSoftware()
{
    std::vector<FileConIntestazione> elenco;
    // SOFTWARE\LIQUID needs its own entry because FileS19 does not descend into subfolders.
    for (const char *cartella : {CartellaSoftware, CartellaSoftwareLiquid, CartellaCaricatore}) {
        for (const QString &percorso : FileS19(QString::fromLatin1(cartella))) {
            // Files that yield no identifier are left out silently here.
            if (const std::optional<QString> identificativo = LeggoIntestazioneS19(percorso))
                elenco.push_back({QString::fromLatin1(cartella) + u'\\' + QFileInfo(percorso).fileName(), *identificativo});
        }
    }
    return elenco;
}

} // namespace ecu::images
