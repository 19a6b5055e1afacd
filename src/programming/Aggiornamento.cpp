/*
 * Takes the decisions of the software update: which files to send, whether the backups are whole,
 * and whether what is read back matches them. PreparoFileAggiornamento gets the loaders from
 * VersioneCaricatore and returns the contents its checks read, so the files need no second
 * reading. ControlloBackup can hand its caller the backups as it read them, and
 * RiletturaUgualeAlBackup later takes them as its reference. Results travel in return values and
 * out-parameters; no run state is kept here.
 */
#include "programming/Aggiornamento.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "kline/Identificazione.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace programming {

namespace {

// Characters 8-11 of a loader's name: its level (0 when they are no number).
int LivelloDa(const QString &identificativo)
{
    bool ok = false;
    // Index 7 is character 8: "ABCDEFG0014" gives "0014" and so 14. Text too short to reach it
    // gives an empty string, which fails the conversion and returns 0, a level VersioneCaricatore
    // does not choose.
    const int livello = identificativo.mid(7, 4).trimmed().toInt(&ok);
    return ok ? livello : 0;
}

// Logs a refusal and passes the verdict on; telling the user is left to the caller.
bool Accettato(const ecu::images::EsitoControllo &esito, const QString &percorso)
{
    if (!esito.valido())
        qCWarning(logProgrammazione).noquote() << "software update refused:" << percorso << ecu::images::DescrivoEsito(esito);
    return esito.valido();
}

// The parameter words the run sends from the backup: the identifier's characters written
// over the bytes from 0xE0004 (high byte first), never past the words of the backup.
void PatchoParole(std::vector<std::uint16_t> &parole, const QString &identificativo)
{
    const QByteArray caratteri = identificativo.left(ecu::images::LunghezzaIdentificativo).toLatin1();
    // Offset in bytes of the identifier's first character, counted from the start of the words;
    // half of it is the word's index. An identifier shorter than the full length leaves the
    // remaining bytes as the backup has them.
    const std::size_t primo = ecu::images::FileULP::PrimoByteIdentificativo - ecu::images::FileULP::IndirizzoIdentificativo;
    for (qsizetype i = 0; i < caratteri.size(); ++i) {
        const std::size_t byte = primo + std::size_t(i);
        if (byte / 2 >= parole.size())
            break;
        std::uint16_t &parola = parole[byte / 2];
        const auto c = std::uint16_t(std::uint8_t(caratteri[i]));
        // An even offset is the high byte, an odd one the low byte, and the other half is kept:
        // "A" (0x41) put into 0x1234 gives 0x4134 at an even offset and 0x1241 at an odd one.
        parola = byte % 2 == 0 ? std::uint16_t((c << 8) | (parola & 0xFF)) : std::uint16_t((parola & 0xFF00) | c);
    }
}

bool ParametriUguali(const ecu::images::ImmagineControllata &backup, const QString &riletti, const QString &identificativo)
{
    // The backup's words by address, its S1 records like its S2 ones.
    ecu::images::ParoleLette attese = ecu::images::ParoleDeiRecord(backup.record);
    // Having no records is tested apart from the conversion, because the reason then lies in the
    // backup's own result and not in that of the words; the log picks between the two in the same
    // way.
    if (backup.record.empty() || !attese.esito.valido()) {
        qCWarning(logProgrammazione).noquote() << "read-back not compared: the parameter backup"
                                               << ecu::images::DescrivoEsito(backup.record.empty() ? backup.esito : attese.esito);
        return false;
    }
    const std::optional<std::vector<std::uint16_t>> lette = ecu::images::ParoleFileParametri(riletti);
    if (!lette) {
        qCWarning(logProgrammazione).noquote() << "read-back not compared:" << riletti << "cannot be read";
        return false;
    }
    std::vector<std::uint16_t> &parole = attese.parole;
    // Changes the local words, not the caller's backup. Without it, a run that sent a different
    // identifier would be reported as a difference although the ECU holds what was sent.
    PatchoParole(parole, identificativo);
    // The sizes must agree before std::mismatch, which is given no end for the second range and
    // would read past it if that were shorter.
    if (parole.size() != lette->size()) {
        qCWarning(logProgrammazione).noquote() << "read-back differs:" << lette->size() << "parameter words read,"
                                               << parole.size() << "in the backup";
        return false;
    }
    const auto diversa = std::mismatch(parole.begin(), parole.end(), lette->begin());
    if (diversa.first == parole.end())
        return true;
    // The position is counted from 1 and the values are shown as four hex digits: a difference at
    // index 2 is told as word 3.
    qCWarning(logProgrammazione).noquote()
        << QStringLiteral("read-back differs: parameter word %1 reads %2, the backup holds %3")
               .arg(diversa.first - parole.begin() + 1)
               .arg(*diversa.second, 4, 16, QLatin1Char('0'))
               .arg(*diversa.first, 4, 16, QLatin1Char('0'));
    return false;
}

bool MappeUguali(const ecu::images::MappaLetta &backup, const QString &rilette)
{
    if (!backup.letta()) {
        qCWarning(logProgrammazione).noquote() << "read-back of the maps not compared: the map backup"
                                               << ecu::images::DescrivoEsito(backup.esito);
        return false;
    }
    // An exception while the file is opened or read ends as "not equal" with its text in the log,
    // and does not reach the caller.
    try {
        ecu::FileRecord lette(rilette, ecu::FileRecord::Apertura::Lettura);
        // Records are numbered from 1 and valori from 0, so record 1 is compared with valori[0].
        for (int n = 1; n <= ecu::images::RecordFileMappa; ++n) {
            const std::int32_t a = backup.valori[std::size_t(n - 1)];
            // A record without a value counts as a difference. The cut to 16 bits makes 65535 and
            // -1 equal, both being 0xFFFF.
            const std::optional<double> l = lette.Valore(n);
            // Words compared: record 1 is stored unsigned, the others signed.
            if (!l || std::uint16_t(a) != std::uint16_t(std::int32_t(*l))) {
                qCWarning(logProgrammazione).noquote() << "read-back differs: map record" << n;
                return false;
            }
        }
        return true;
    } catch (const std::exception &errore) {
        qCWarning(logProgrammazione).noquote() << "read-back of the maps not compared:" << errore.what();
        return false;
    }
}

} // namespace

CaricatoriAggiornamento VersioneCaricatore()
{
    static const QRegularExpression nome(QStringLiteral("^JRM93_.*\\.S19$"), QRegularExpression::CaseInsensitiveOption);
    CaricatoriAggiornamento c;
    int migliore = 0;
    for (const QString &percorso : ecu::images::FileS19(QString::fromLatin1(ecu::images::CartellaCaricatore))) {
        // Matched on the file name alone, so that the folders in the path play no part; the level
        // comes from the name line inside the file.
        if (!nome.match(QFileInfo(percorso).fileName()).hasMatch())
            continue;
        const std::optional<QString> identificativo = ecu::images::LeggoIntestazioneS19(percorso);
        if (!identificativo)
            continue;
        const int livello = LivelloDa(*identificativo);
        // Each further level-12 file replaces the one before, while the strict comparison below
        // keeps the first of equals. Levels 14, 15, 15 in that order leave the first 15 as the
        // best; a level 13 is taken for neither.
        if (livello == LivelloCaricatore12) {
            c.Caricatore12 = percorso;
        } else if (livello >= LivelloCaricatoreAttuale && livello > migliore) {
            migliore = livello;
            c.Caricatore14 = percorso;
        }
    }
    return c;
}

QString ModificoMatricola(const QString &matricola)
{
    QString nome;
    for (const QChar c : matricola) {
        const char16_t u = c.unicode();
        // Explicit ASCII ranges: accented letters and digits of other scripts are dropped too,
        // which keeps the folder name plain ASCII.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            nome += c;
    }
    if (nome.isEmpty())
        return QString(LunghezzaMatricola, u'0');
    // Cut after the filtering, so that dropped characters do not use up the length:
    // "AB-12/345678901" gives "AB123456789". A shorter serial is not padded.
    return nome.left(LunghezzaMatricola);
}

bool CondizioniNonSoddisfatte(const ecu::ParoleStato &parole)
{
    // Both parts are needed: words 1 and 3 give true, words 1 and 2 give false because bit 0 of
    // the second is clear.
    return parole[0] != 0 && (parole[1] & 1) != 0;
}

PreparazioneAggiornamento PreparoFileAggiornamento(int livelloCaricatore, const QString &codiceHardware)
{
    PreparazioneAggiornamento r;
    const CaricatoriAggiornamento caricatori = VersioneCaricatore();
    const ecu::images::SoftwareStandard standard = ecu::images::CercoSoftwareStandard(codiceHardware);
    // An ECU at level 12 or 13 goes straight to the best loader; one at 11 must have both files.
    const bool serve12 = livelloCaricatore < LivelloCaricatore12;
    // The first file missing, in the order the run sends them.
    const QString cartella = shell::PercorsoMostrato(shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaCaricatore)));
    const bool manca12 = serve12 && caricatori.Caricatore12.isEmpty();
    const bool manca14 = caricatori.Caricatore14.isEmpty();
    // One reason is reported at a time: with both loaders absent the user is told of the level-12
    // one first.
    if (manca12)
        r.Mancante = shell::TestoSegnalazioni("CARICATORE_MANCANTE.12", {cartella});
    else if (manca14)
        r.Mancante = shell::TestoSegnalazioni("CARICATORE_MANCANTE.14", {cartella});
    else if (!standard.trovato())
        r.Mancante = standard.Mancante;
    // Decided on what is missing, whatever words the language file has for it.
    if (manca12 || manca14 || !standard.trovato()) {
        qCWarning(logProgrammazione).noquote() << "software update refused:" << r.Mancante;
        return r;
    }
    // Each file as the run sends it: both loaders into the loader area, the standard software
    // into the whole flash.
    // Each read once: the run sends what its check read.
    const auto scarto = [&r](const QString &percorso, const ecu::images::EsitoControllo &esito) {
        if (Accettato(esito, percorso))
            return false;
        r.Scartato = percorso;
        r.Esito = esito;
        return true;
    };
    FileAggiornamento f;
    if (serve12) {
        // This loader is checked under a type of its own, while the best loader below is checked
        // as Software; both are held to the same loader area.
        ecu::images::DownloadControllato c12 = ecu::images::LeggoFileDownload(
            caricatori.Caricatore12, ecu::images::TipoFileDownload::Caricatore12, ecu::InizioCaricatore, ecu::FineCaricatore);
        if (scarto(caricatori.Caricatore12, c12.esito))
            return r;
        f.DatiCaricatore12 = std::move(c12.file);
    }
    ecu::images::DownloadControllato c14 = ecu::images::LeggoFileDownload(
        caricatori.Caricatore14, ecu::images::TipoFileDownload::Software, ecu::InizioCaricatore, ecu::FineCaricatore);
    if (scarto(caricatori.Caricatore14, c14.esito))
        return r;
    f.DatiCaricatore14 = std::move(c14.file);
    ecu::images::DownloadControllato letto = ecu::images::LeggoFileDownload(
        standard.Percorso, ecu::images::TipoFileDownload::Software, ecu::InizioFlashTotale, ecu::FineFlashTotale);
    const ecu::images::EsitoControllo misura = letto.esito;
    if (scarto(standard.Percorso, misura))
        return r;
    f.DatiSoftwareStandard = std::move(letto.file);
    // Left empty when the loader is not needed, in step with DatiCaricatore12, which then stays
    // unfilled as well.
    f.Caricatore12 = serve12 ? caricatori.Caricatore12 : QString();
    f.Caricatore14 = caricatori.Caricatore14;
    f.SoftwareStandard = standard.Percorso;
    f.SoftwareULP = standard.Identificativo;
    f.MisuraStandard = misura;
    // Set after the last check and nowhere else, so any earlier return leaves File empty and a
    // caller cannot get a partial set.
    r.File = f;
    return r;
}

bool SeguoStadio4(const QString &softwareCentralina, const QString &numeroIdent38, bool backupParametriPresente)
{
    // The two conditions do not stand in for each other: an ECU with software but a blank number
    // 38 gives false even if a backup exists, and an erased one ignores the number.
    if (!kline::SoftwareCancellato(softwareCentralina))
        return !numeroIdent38.trimmed().isEmpty();
    return backupParametriPresente;
}

bool BackupParametriValido(const QString &base)
{
    const QString percorso = base + shell::edizione().EstImmagine;
    return QFileInfo::exists(percorso) && ecu::images::ControlloImmagineParametri(percorso).valido();
}

std::optional<BackupDanneggiato> ControlloBackup(const QString &base, ecu::images::ImmagineControllata *letta,
                                                 ecu::images::MappaLetta *mappaLetta)
{
    // Both outputs start as unreadable, so every early return leaves them defined and nothing from
    // an earlier run survives in them.
    if (letta)
        *letta = {{0, ecu::images::MotivoScarto::FileIllegibile}, {}, {}};
    if (mappaLetta) {
        *mappaLetta = {};
        mappaLetta->esito = {0, ecu::images::MotivoScarto::FileIllegibile};
    }
    // With no folder there is no damage to report, but the outputs stay unread, and a later
    // RiletturaUgualeAlBackup on them gives false.
    if (base.isEmpty())
        return std::nullopt;
    const shell::Edizione &e = shell::edizione();
    const QString parametri = base + e.EstImmagine, mappe = base + e.EstMappe;
    if (QFileInfo::exists(parametri)) {
        ecu::images::ImmagineControllata immagine = ecu::images::LeggoImmagineControllata(
            parametri, ecu::images::InizioImmagineParametri, ecu::images::FineImmagineParametri);
        // Copied before the image is moved out, because the verdict is still needed after the
        // move.
        const ecu::images::EsitoControllo esito = immagine.esito;
        if (letta)
            *letta = std::move(immagine);
        if (!esito.valido())
            return BackupDanneggiato{parametri, esito};
    }
    // Reached when the parameter image is whole or absent; a damaged one returns above, and
    // mappaLetta then says unread whatever the state of the map file.
    if (QFileInfo::exists(mappe)) {
        ecu::images::MappaLetta mappa = ecu::images::LeggoMappa(mappe);
        if (const ecu::images::EsitoControllo esito = ecu::images::ControlloMappaIntera(mappa); !esito.valido())
            return BackupDanneggiato{mappe, esito};
        // Unlike the parameter image, which is handed over with its failure, the map is handed
        // over when whole.
        if (mappaLetta)
            *mappaLetta = std::move(mappa);
    }
    return std::nullopt;
}

bool RiletturaUgualeAlBackup(const ecu::images::ImmagineControllata &parametri, const ecu::images::MappaLetta &mappe,
                             const QString &parametriRiletti, const QString &mappeRilette, const QString &identificativo)
{
    if (!ParametriUguali(parametri, parametriRiletti, identificativo))
        return false;
    // A blank path means that no maps were read back, and the parameters alone decide.
    return mappeRilette.trimmed().isEmpty() || MappeUguali(mappe, mappeRilette);
}

} // namespace programming
