/*
 * Names the members of a calibration set from the path of one of them, keeps the working copies,
 * copies and checks sets and puts the first fault found into words. A set rests on its image path:
 * the parameter and map paths come from it by a change of extension. Aperto adds the working
 * copies that exist, and Parametri() and Mappe() then give those to readers, while
 * MembroParametri() and MembroMappe() keep naming the set's own files, the ones to write. The
 * checks return nullopt for a whole member, or a DannoSet that TestoDanno turns into the
 * installer's message.
 */
#include "files/FileTaratura.h"

#include "ecu/FileLavoro.h"
#include "ecu/SalvataggioMappa.h"
#include "ecu/images/MappaImmagine.h"
#include "files/SetArchivio.h"
#include "platform/Paths.h"
#include "platform/Storage.h"
#include "platform/WholeFile.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace files {

// Only a dot after the last separator, of either kind, starts an extension: with ".X",
// "A.B\UNO.TXT" gives "A.B\UNO.X" and "A.B\UNO" gives "A.B\UNO.X". The new extension brings its
// own dot; an empty one just strips the old.
QString CambioEstensione(const QString &percorso, const QString &estensione)
{
    const qsizetype barra = std::max(percorso.lastIndexOf(u'/'), percorso.lastIndexOf(u'\\'));
    const qsizetype punto = percorso.lastIndexOf(u'.');
    const QString radice = punto > barra ? percorso.left(punto) : percorso;
    return radice + estensione;
}

// The path of whichever member, or one without extension, leads to the same set. The disk is not
// looked at, so the set may not exist.
FileTaratura FileTaratura::DaPercorso(const QString &percorso)
{
    return FileTaratura{CambioEstensione(percorso.trimmed(), shell::edizione().EstImmagine)};
}

FileTaratura FileTaratura::Aperto(const QString &percorso)
{
    // The copies' names come from the set's own members, not from Parametri() or Mappe(), so
    // filling one field does not alter where the other copy is looked for. A copy that is not
    // there leaves its field empty, and readers fall back to the member itself.
    FileTaratura set = DaPercorso(percorso);
    const QString copia = CopiaParametri(set);
    if (QFileInfo(copia).isFile())
        set.copiaParametri = copia;
    if (const QString mappe = CopiaMappe(set); QFileInfo(mappe).isFile())
        set.copiaMappe = mappe;
    return set;
}

QString FileTaratura::Parametri() const
{
    return copiaParametri.isEmpty() ? MembroParametri() : copiaParametri;
}

// Stays on the set's own file even when a working copy is open, so it is the path to use as a
// destination.
QString FileTaratura::MembroParametri() const
{
    return CambioEstensione(immagine, shell::edizione().EstParametri);
}

QString FileTaratura::Mappe() const
{
    return copiaMappe.isEmpty() ? MembroMappe() : copiaMappe;
}

QString FileTaratura::MembroMappe() const
{
    return CambioEstensione(immagine, shell::edizione().EstMappe);
}

namespace {
QString CartellaCopia(const FileTaratura &set)
{
    // One folder per set: two sets of one name in two folders keep two copies.
    const QString assoluto = QDir::cleanPath(QFileInfo(shell::PercorsoNativo(set.Immagine())).absoluteFilePath());
    // The first 16 hex digits of the hash of the absolute, cleaned path name the folder. The same
    // path must give the same name in each call, or a copy made at the open is neither found nor
    // removed later.
    const QByteArray impronta = QCryptographicHash::hash(assoluto.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return shell::PercorsoProgramma(QStringLiteral("TEMP\\OFFLINE\\") + QString::fromLatin1(impronta));
}
} // namespace

QString CopiaParametri(const FileTaratura &set)
{
    return CartellaCopia(set) + u'/' + QFileInfo(set.MembroParametri()).fileName();
}

QString CopiaMappe(const FileTaratura &set)
{
    return CartellaCopia(set) + u'/' + QFileInfo(set.MembroMappe()).fileName();
}

// Removes the map copy as well as the parameter one. The files go first because rmdir takes only
// an empty folder; results are ignored, so a set without copies is no error.
void TolgoCopiaParametri(const FileTaratura &set)
{
    QFile::remove(CopiaParametri(set));
    QFile::remove(CopiaMappe(set));
    QDir().rmdir(CartellaCopia(set));
}

// The source is read whole into memory before the target is touched, so an unreadable source
// leaves the target as it was. The caller may pass a null errore.
bool CopioFile(const QString &da, const QString &a, QString *errore)
{
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = sorgente.errorString();
        return false;
    }
    const QByteArray dati = sorgente.readAll();
    // readAll returns the bytes it got even when the read broke off; without this test a shortened
    // file would be written as if whole.
    if (sorgente.error() != QFileDevice::NoError) {
        if (errore)
            *errore = sorgente.errorString();
        return false;
    }
    if (const platform::WholeFileResult scritto = platform::writeWholeFile(a, dati); !scritto) {
        if (errore)
            *errore = scritto.reason;
        return false;
    }
    // The folder is flushed too, so that the new name reaches the medium and not only the data. A
    // failure here is reported with the target already written.
    if (!platform::syncFolder(QFileInfo(a).absolutePath())) {
        if (errore)
            *errore = shell::MotivoDiSistema();
        return false;
    }
    return true;
}

// Reads through the working copies where da has them, and writes to a's own members. The chosen
// set is not touched until all the copies are made: a failure before then removes the temporaries
// and returns.
bool CopioSet(const FileTaratura &da, const FileTaratura &a, QString *errore)
{
    const QString sorgenti[] = {da.Immagine(), da.Parametri(), da.Mappe()};
    const QString destinazioni[] = {a.Immagine(), a.MembroParametri(), a.MembroMappe()};
    std::vector<MembroNuovo> nuovi;
    for (int i = 0; i < 3; ++i) {
        if (!QFileInfo::exists(sorgenti[i]))
            continue;
        const QFileInfo bersaglio(destinazioni[i]);
        // The temporary sits in the target's own folder, hidden by its leading dot: "UNO.X" is
        // prepared as ".UNO.X.NUOVO".
        const MembroNuovo nuovo{bersaglio.absolutePath() + QStringLiteral("/.") + bersaglio.fileName() + QStringLiteral(".NUOVO"),
                                destinazioni[i]};
        const std::optional<QString> guastato = GuastoSimulato(sorgenti[i], nuovo.temporaneo);
        QString motivo = guastato.value_or(QString());
        // A simulated fault counts as a failed copy, with its text as the reason, and the real
        // copy is then not tried.
        if (guastato || !CopioFile(sorgenti[i], nuovo.temporaneo, &motivo)) {
            // The temporary that failed is not in nuovi yet, so it is removed by itself before the
            // earlier ones.
            QFile::remove(nuovo.temporaneo);
            for (const MembroNuovo &n : nuovi)
                QFile::remove(n.temporaneo);
            if (errore)
                *errore = motivo;
            return false;
        }
        nuovi.push_back(nuovo);
    }
    // The members now at the destination are listed as well, so that the replacement also knows of
    // those for which da brings no new file.
    const QDir cartella(QFileInfo(shell::PercorsoNativo(a.Immagine())).absolutePath());
    QStringList vecchi;
    for (const QString &vecchio : SetPresente(Base(a.Immagine())))
        vecchi << cartella.filePath(vecchio);
    return SostituiscoSet(nuovi, vecchi, errore);
}

// Returns the first obstacle with the path it concerns, nullopt when none is found. The folder is
// asked before its members.
std::optional<SetNonScrivibile> MotivoNonScrivibile(const FileTaratura &set)
{
    const QString cartella = QFileInfo(shell::PercorsoNativo(set.Immagine())).absolutePath();
    if (const std::optional<QString> motivo = shell::MotivoPercorsoNonCreabile(cartella + u'/'))
        return SetNonScrivibile{cartella, *motivo};
    // A folder still to be made holds no members, so there is nothing more to ask.
    if (!QFileInfo(cartella).isDir())
        return std::nullopt;
    if (const std::optional<platform::WriteRefusal> rifiuto = platform::writeRefusal(cartella))
        return SetNonScrivibile{cartella, rifiuto->reason};
    // A single file can refuse writing inside a folder that accepts it, so each existing member is
    // asked by itself.
    for (const QString &membro : {set.Immagine(), set.MembroParametri(), set.MembroMappe()}) {
        const QString nativo = shell::PercorsoNativo(membro);
        if (!QFileInfo::exists(nativo))
            continue;
        if (const std::optional<platform::WriteRefusal> rifiuto = platform::writeRefusal(nativo))
            return SetNonScrivibile{nativo, rifiuto->reason};
    }
    return std::nullopt;
}

std::optional<DannoSet> ControlloMembro(const QString &percorso, int attesi)
{
    return ControlloMembro(percorso, attesi, attesi);
}

namespace {

// A member read by the one reader of the record files, its fault as the set's damage.
std::optional<DannoSet> DannoDelMembro(const QString &percorso, const ecu::RegolaRecord &regola)
{
    const ecu::RecordLetti letti = ecu::LeggoFileRecord(percorso, regola);
    if (letti.letti())
        return std::nullopt;
    // Relies on the reader giving a fault whenever letti() is false.
    return DannoDeiRecord(percorso, *letti.difetto);
}

} // namespace

// Line and text are carried over for every fault; the reason, the kind of number fault and the
// counts only for the types whose message uses them. A new type of record fault needs its own case
// here, or the damage keeps its default type.
DannoSet DannoDeiRecord(const QString &percorso, const ecu::DifettoRecord &difetto)
{
    DannoSet danno;
    danno.file = percorso;
    danno.record = difetto.riga;
    danno.testo = difetto.testo;
    switch (difetto.tipo) {
    case ecu::DifettoRecord::Tipo::Mancante:
        danno.tipo = DannoSet::Tipo::Mancante;
        break;
    case ecu::DifettoRecord::Tipo::Illeggibile:
        danno.tipo = DannoSet::Tipo::Illeggibile;
        danno.motivo = difetto.motivo;
        break;
    case ecu::DifettoRecord::Tipo::NonNumero:
        danno.tipo = DannoSet::Tipo::NonParola;
        break;
    case ecu::DifettoRecord::Tipo::FuoriNumero:
        danno.tipo = DannoSet::Tipo::FuoriNumero;
        danno.fuori = difetto.fuori;
        break;
    case ecu::DifettoRecord::Tipo::Conteggio:
        danno.tipo = DannoSet::Tipo::Lunghezza;
        danno.presenti = difetto.presenti;
        danno.attesi = difetto.attesi;
        break;
    }
    return danno;
}

std::optional<DannoSet> ControlloMembro(const QString &percorso, int minimi, int massimi)
{
    return DannoDelMembro(percorso, ecu::RegoleRecord::Membro(minimi, massimi));
}

// The parameters come first, so a set with faults in both members is reported for them. The image
// is not checked here, and a set from Aperto is checked on its working copies.
std::optional<DannoSet> ControlloSet(const FileTaratura &set)
{
    if (auto danno = ControlloParametri(set.Parametri()))
        return danno;
    return ControlloMappe(set.Mappe());
}

std::optional<DannoSet> ControlloParametri(const QString &percorso, OrigineParametri origine)
{
    // A read of the ECU writes the parameter area's words, no more: a record more or fewer
    // shifts every parameter after it. A member converted from an image holds one record a
    // word of that image, whose extent may reach past the parameter area.
    if (origine == OrigineParametri::LetturaEcu)
        return ControlloMembro(percorso, ecu::FileParametri::NumeroRecord);
    return ControlloMembro(percorso, ecu::images::ParoleMinimeImmagine, ecu::images::ParoleMassimeImmagine);
}

namespace {

// The outcome of a whole-file check as the damage of the member: nothing when it is whole.
std::optional<DannoSet> DannoIntero(DannoSet::Tipo tipo, const QString &percorso, const ecu::images::EsitoControllo &intera)
{
    if (intera.valido())
        return std::nullopt;
    DannoSet danno;
    danno.tipo = tipo;
    danno.file = percorso;
    danno.record = intera.riga;
    // The whole outcome is kept because TestoDanno builds the message from it.
    danno.intera = intera;
    return danno;
}

} // namespace

std::optional<DannoSet> ControlloMappe(const QString &percorso)
{
    // The map reader every check and sender reads through: what it refuses is refused here at
    // the same line, in the words of the set's other faults.
    const ecu::images::MappaLetta mappa = ecu::images::LeggoMappa(shell::PercorsoNativo(percorso));
    // File and expected count are filled in once for the branches below; each adds its type and
    // details.
    DannoSet danno;
    danno.file = percorso;
    danno.attesi = ecu::FileMappe::NumeroRighe;
    switch (mappa.esito.motivo) {
    case ecu::images::MotivoScarto::Nessuno:
        break;
    case ecu::images::MotivoScarto::RecordMappa: {
        danno.tipo = DannoSet::Tipo::NonParola;
        danno.record = mappa.esito.riga;
        danno.testo = mappa.rifiutata;
        return danno;
    }
    case ecu::images::MotivoScarto::NumeroRecordMappa:
        danno.tipo = DannoSet::Tipo::Lunghezza;
        danno.presenti = mappa.esito.conteggio;
        return danno;
    // ControlloMembro reads the file again, and the answer is the one of that second read.
    default:
        // Missing or unreadable: named as any member is.
        return ControlloMembro(percorso, ecu::FileMappe::NumeroRighe);
    }
    // A record the reader accepted can still be outside a word; it gets the same type, and so the
    // same message, as one the reader refused.
    if (const std::optional<ecu::images::RecordFuoriParola> fuori = ecu::images::PrimoFuoriParola(mappa)) {
        danno.tipo = DannoSet::Tipo::NonParola;
        danno.record = fuori->riga;
        danno.testo = fuori->testo;
        return danno;
    }
    if (auto intera = DannoIntero(DannoSet::Tipo::MappaNonIntera, percorso, ecu::images::ControlloMappaIntera(mappa)))
        return intera;
    // The editors reach the records by number: a member with other lines among them is read
    // through a copy of its records alone (CopiaMappe), which the open makes; the member
    // itself is refused at the first line that keeps its records off their numbers.
    if (mappa.fuoriNumero) {
        danno.tipo = DannoSet::Tipo::FuoriNumero;
        danno.record = mappa.fuoriNumero->riga;
        danno.fuori = mappa.fuoriNumero->motivo;
        return danno;
    }
    return std::nullopt;
}

std::optional<DannoSet> ControlloImmagineIntera(const QString &percorso)
{
    // The extent the programming runs take: an image they send opens, and one they refuse
    // does not.
    return DannoIntero(DannoSet::Tipo::ImmagineNonIntera, percorso,
                       ecu::images::ControlloImmagineParametri(shell::PercorsoNativo(percorso)));
}

QString TestoDanno(const DannoSet &danno)
{
    const QString nome = shell::PercorsoMostrato(danno.file);
    auto testo = [](const char *chiave, const QStringList &valori) { return shell::TestoSegnalazioni(chiave, valori); };
    // Up to 12 significant digits without trailing zeros: 25.50 is shown as "25.5".
    auto numero = [](double v) { return QString::number(v, 'g', 12); };
    switch (danno.tipo) {
    case DannoSet::Tipo::Mancante:
        return testo("FILE_MANCANTE", {nome});
    case DannoSet::Tipo::Illeggibile:
        return testo("FILE_ILLEGGIBILE", {nome, danno.motivo});
    case DannoSet::Tipo::Lunghezza:
        // With 8 records expected, 10 present give "FILE_LUNGO" and 6 give "FILE_CORTO".
        return testo(danno.presenti > danno.attesi ? "FILE_LUNGO" : "FILE_CORTO",
                     {nome, QString::number(danno.presenti), QString::number(danno.attesi)});
    case DannoSet::Tipo::NonParola:
        return testo("RIGA_NON_PAROLA", {nome, QString::number(danno.record), QString::fromLatin1(danno.testo)});
    case DannoSet::Tipo::FuoriLimiti:
        return testo("RIGA_FUORI_LIMITI",
                     {nome, QString::number(danno.record), numero(danno.valore), numero(danno.minimo), numero(danno.massimo)});
    case DannoSet::Tipo::MappaNonIntera:
        return ecu::TestoMappaNonIntera(danno.file, danno.intera);
    case DannoSet::Tipo::ImmagineNonIntera:
        return testo("IMMAGINE_DANNEGGIATA", {nome, ecu::images::TestoMotivo(danno.intera)});
    case DannoSet::Tipo::ParametriNonConvertiti:
        return testo("PARAMETRI_NON_CONVERTITI", {nome});
    case DannoSet::Tipo::CopiaNonScritta:
        return testo("COPIA_NON_SCRITTA", {nome, danno.motivo});
    case DannoSet::Tipo::FuoriNumero:
        return shell::TestoCausaFile(shell::CausaFile::RigaFuoriNumero(danno.file, danno.record, int(danno.fuori)));
    }
    // Reached only when the type matches no case above; the message then still names the file.
    return nome;
}

// When both files exist their canonical paths are compared, so links and different spellings meet.
// Otherwise only the cleaned text counts: "A/../B/X" equals "B/X", but a relative path does not
// equal its absolute form.
bool StessoPercorso(const QString &a, const QString &b)
{
    const QFileInfo x(a.trimmed()), y(b.trimmed());
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(a.trimmed()) == QDir::cleanPath(b.trimmed());
}

QString Base(const QString &percorso)
{
    return CambioEstensione(percorso, QString());
}

// Two different members of one set compare equal, since both are brought to the image path. Empty
// paths are refused first: each would become the bare extension, and "no set" would count as the
// same set as "no set".
bool StessoSet(const QString &a, const QString &b)
{
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty()
           && StessoPercorso(FileTaratura::DaPercorso(a).Immagine(), FileTaratura::DaPercorso(b).Immagine());
}

} // namespace files
