/*
 * Turns paths written with backslashes into real ones and does the shell's file work on them:
 * existence tests, profile reads and writes, making and removing folders. Failures meet in one
 * shared record that holds either a text or a CausaFile. ScrivoProfilo and CreoPercorso write it
 * when they fail, and the Motivo functions and ConMotivoFile build sentences from it or from a
 * cause handed to them. Reasons taken from errno are right only if errno was cleared before the
 * operation, as CreoPercorso does.
 */
#include "File.h"

#include "Stato.h"
#include "Testi.h"
#include "platform/Paths.h"
#include "platform/Storage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace shell {

namespace {

// The last file error: a text, or a cause whose words are made when asked for.
struct UltimoErrore
{
    QString testo;
    // When set it wins over testo, which RegistroErroreFile then leaves empty.
    std::optional<CausaFile> causa;
};

// Built on first use, so it does not depend on the order in which statics of other files are
// initialised. It hands out a reference, so an assignment through it replaces the record for every
// caller.
UltimoErrore &ultimoErrore()
{
    static UltimoErrore errore;
    return errore;
}

QString TestoUltimoErrore()
{
    const UltimoErrore &e = ultimoErrore();
    return e.causa ? TestoCausaFile(*e.causa) : e.testo;
}

// A number as a reason gives it: whole when it is, else with two decimals.
QString Numero(double v)
{
    // 12.0 gives "12", 12.5 gives "12.50" and 3.14159 gives "3.14".
    return QString::number(v, 'f', std::round(v) == v ? 0 : 2);
}

// Square brackets do not count as wildcards here: a name such as "A[1].TXT" takes the exact match
// in EsisteFile, not the listing.
bool HaJolly(const QString &nome)
{
    return nome.contains(u'*') || nome.contains(u'?');
}

// Lets the owner write every folder under (and including) cartella, so that a removal of
// content marked read-only goes through. A link to a folder is left alone: its target is no
// content of the folder (changing its permissions would reach outside).
void RendoScrivibile(const QString &cartella)
{
    // The top folder comes first: without read and execute permission on it the iterator below
    // could not list or enter it. The bits are added to those present, so no permission is lost.
    QFile::setPermissions(cartella, QFile::permissions(cartella) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    QDirIterator it(cartella, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sotto = it.next();
        QFile::setPermissions(sotto, QFile::permissions(sotto) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    }
}

} // namespace

QString PercorsoProgramma(const QString &relativo)
{
    // The separator is added here, so relativo is given without one in front.
    return platform::nativePath(stato().PercorsoApp + u'\\' + relativo);
}

QString PercorsoNativo(const QString &percorso)
{
    return platform::nativePath(percorso);
}

QString PercorsoMostrato(const QString &percorso)
{
    // Backslashes become slashes first because on Linux toNativeSeparators leaves a backslash as
    // it is. "A\B/C" reads "A/B/C" there and "A\B\C" on Windows.
    return QDir::toNativeSeparators(QString(percorso).replace(u'\\', u'/'));
}

platform::ProfileFile FileImpostazioni()
{
    // Built anew at each call from the current PercorsoApp, so a change of the program folder is
    // followed.
    return platform::ProfileFile(PercorsoProgramma(QString::fromLatin1(NomeFileImpostazioni)));
}

QString LeggoProfilo(const QString &file, const QString &sezione, const QString &chiave, const QString &predefinito)
{
    return LeggoProfilo(platform::ProfileFile(platform::nativePath(file)), sezione, chiave, predefinito);
}

QString LeggoProfilo(const platform::ProfileFile &file, const QString &sezione, const QString &chiave,
                     const QString &predefinito)
{
    return file.readString(sezione, chiave, predefinito);
}

bool ScrivoProfilo(const QString &file, const QString &sezione, const QString &chiave, const QString &valore,
                   QString *motivo)
{
    QString perche;
    const bool scritto = platform::ProfileFile(platform::nativePath(file)).writeString(sezione, chiave, valore, &perche);
    // The reason goes through a local text so that it is recorded even when the caller passes no
    // motivo. On success neither motivo nor the last error is touched.
    if (!scritto) {
        RegistroErroreFile(perche);
        if (motivo)
            *motivo = perche;
    }
    return scritto;
}

// Splits the resolved path at its last slash into a folder and a name. A name with wildcards is
// listed with filters made from maschera; one without is looked up through resolveEntry and judged
// by its attributes.
bool EsisteFile(const QString &percorso, int maschera)
{
    QString nativo = platform::nativePath(percorso.trimmed());
    // A trailing slash would leave an empty name, so "A/B/" is tested as "A/B". The size test
    // keeps "/" whole; its name part is then empty and the answer is false.
    while (nativo.size() > 1 && nativo.endsWith(u'/'))
        nativo.chop(1);
    if (nativo.isEmpty())
        return false;

    const qsizetype barra = nativo.lastIndexOf(u'/');
    // "X.TXT" is sought in ".", "/X.TXT" in "/" and "A/X.TXT" in "A".
    const QString cartella = barra < 0 ? QStringLiteral(".") : (barra == 0 ? QStringLiteral("/") : nativo.left(barra));
    const QString nome = barra < 0 ? nativo : nativo.mid(barra + 1);
    if (nome.trimmed().isEmpty())
        return false;

    QDir::Filters filtri = QDir::Files | QDir::NoDotAndDotDot;
    if (maschera & AttributoCartella)
        filtri |= QDir::Dirs;
    // Bits 2 and 4 let hidden and system entries into the wildcard listing. The exact match does
    // not use these filters and tests bit 2 by itself.
    if (maschera & 2)
        filtri |= QDir::Hidden;
    if (maschera & 4)
        filtri |= QDir::System;

    const QDir dir(cartella);
    if (!dir.exists())
        return false;
    if (!HaJolly(nome)) {
        // Without wildcards the name is matched exactly, whatever its letter case.
        const QFileInfo voce(dir.filePath(platform::resolveEntry(cartella, nome)));
        // exists() follows links, so a link whose target is gone counts as absent.
        if (!voce.exists() || (voce.isHidden() && !(maschera & 2)))
            return false;
        return voce.isFile() || (voce.isDir() && (maschera & AttributoCartella));
    }
    const QStringList trovati = dir.entryList({nome}, filtri);
    for (const QString &voce : trovati)
        if (!voce.trimmed().isEmpty())
            return true;
    return false;
}

void RegistroErroreFile(const QString &motivo)
{
    // A blank reason leaves the earlier record standing; only AzzeroErroreFile empties it. A text
    // that is recorded drops any cause held before.
    if (!motivo.trimmed().isEmpty())
        ultimoErrore() = {motivo.trimmed(), std::nullopt};
}

void AzzeroErroreFile()
{
    ultimoErrore() = {};
}

QString UltimoErroreFile()
{
    // Reading leaves the record in place, while ConMotivoFile uses it up.
    return TestoUltimoErrore();
}

namespace {

// Fields not set here or in the factory keep the struct's defaults, so two causes made from the
// same values compare equal.
CausaFile Causa(CausaFile::Tipo tipo, const QString &percorso)
{
    CausaFile c;
    c.tipo = tipo;
    c.percorso = percorso;
    return c;
}

} // namespace

CausaFile CausaFile::FileMancante(const QString &percorso)
{
    return Causa(Tipo::Mancante, percorso);
}

CausaFile CausaFile::FileIlleggibile(const QString &percorso, const QString &sistema)
{
    CausaFile c = Causa(Tipo::Illeggibile, percorso);
    c.sistema = sistema;
    return c;
}

CausaFile CausaFile::FileFinitoPrima(const QString &percorso, int riga, int presenti)
{
    CausaFile c = Causa(Tipo::FinePrima, percorso);
    c.riga = riga;
    c.presenti = presenti;
    return c;
}

CausaFile CausaFile::RigaNonParola(const QString &percorso, int riga, const QString &testo)
{
    CausaFile c = Causa(Tipo::NonParola, percorso);
    c.riga = riga;
    c.testo = testo;
    return c;
}

CausaFile CausaFile::FileNonScritto(const QString &percorso, const QString &sistema)
{
    CausaFile c = Causa(Tipo::NonScritto, percorso);
    c.sistema = sistema;
    return c;
}

CausaFile CausaFile::ValoreFuoriCampo(const QString &percorso, int riga, double valore, double minimo, double massimo)
{
    CausaFile c = Causa(Tipo::FuoriCampo, percorso);
    c.riga = riga;
    c.valore = valore;
    c.minimo = minimo;
    c.massimo = massimo;
    return c;
}

CausaFile CausaFile::FileLunghezza(const QString &percorso, int presenti, int attesi)
{
    CausaFile c = Causa(Tipo::Lunghezza, percorso);
    c.presenti = presenti;
    c.attesi = attesi;
    return c;
}

// What the check found travels in testo, the field in which RigaNonParola puts the content of a
// line; tipo tells which of the two it is.
CausaFile CausaFile::MappaNonIntera(const QString &percorso, const QString &controllo)
{
    CausaFile c = Causa(Tipo::MappaNonIntera, percorso);
    c.testo = controllo;
    return c;
}

CausaFile CausaFile::ScritturaCorta(const QString &percorso, int presenti, int attesi)
{
    CausaFile c = Causa(Tipo::ScritturaCorta, percorso);
    c.presenti = presenti;
    c.attesi = attesi;
    return c;
}

CausaFile CausaFile::RigaFuoriNumero(const QString &percorso, int riga, int fuori)
{
    CausaFile c = Causa(Tipo::FuoriNumero, percorso);
    c.riga = riga;
    c.fuori = fuori;
    return c;
}

QString TestoCausaFile(const CausaFile &causa)
{
    // The path is resolved here and not in the factories, so a caller can still put another file
    // in percorso after the cause was made.
    const QString mostrato = PercorsoMostrato(PercorsoNativo(causa.percorso));
    const QString sistema = causa.sistema.trimmed();
    const QString riga = QString::number(causa.riga);
    switch (causa.tipo) {
    case CausaFile::Tipo::Mancante:
        return TestoSegnalazioni("FILE_MANCANTE", {mostrato});
    case CausaFile::Tipo::Illeggibile:
        // sistema was trimmed above, so a reason made only of spaces also takes the wording
        // without one.
        return sistema.isEmpty() ? TestoSegnalazioni("FILE_ILLEGGIBILE_SOLO", {mostrato})
                                 : TestoSegnalazioni("FILE_ILLEGGIBILE", {mostrato, sistema});
    case CausaFile::Tipo::FinePrima:
        return TestoSegnalazioni("FILE_FINISCE_PRIMA", {mostrato, riga, QString::number(causa.presenti)});
    case CausaFile::Tipo::NonParola:
        return TestoSegnalazioni("RIGA_NON_PAROLA", {mostrato, riga, causa.testo});
    case CausaFile::Tipo::NonScritto:
        return sistema.isEmpty() ? TestoSegnalazioni("FILE_NON_SCRITTO_SOLO", {mostrato})
                                 : TestoSegnalazioni("FILE_NON_SCRITTO", {mostrato, sistema});
    case CausaFile::Tipo::FuoriCampo:
        // Without a line the value and its limits are left out of the words too.
        if (causa.riga <= 0)
            return TestoSegnalazioni("VALORE_FUORI_CAMPO_SOLO", {mostrato});
        return TestoSegnalazioni("VALORE_FUORI_RECORD",
                                 {mostrato, riga, Numero(causa.valore), Numero(causa.minimo), Numero(causa.massimo)});
    case CausaFile::Tipo::Lunghezza:
        // 12 records where 10 are expected give "FILE_LUNGO", 8 give "FILE_CORTO".
        return TestoSegnalazioni(causa.presenti > causa.attesi ? "FILE_LUNGO" : "FILE_CORTO",
                                 {mostrato, QString::number(causa.presenti), QString::number(causa.attesi)});
    case CausaFile::Tipo::MappaNonIntera:
        return TestoSegnalazioni("MAPPA_NON_INTERA", {mostrato, causa.testo});
    case CausaFile::Tipo::ScritturaCorta:
        return TestoSegnalazioni("SCRITTURA_CORTA", {mostrato, QString::number(causa.presenti), QString::number(causa.attesi)});
    case CausaFile::Tipo::FuoriNumero:
        // The last argument is itself a text, found under a key ending in the number: fuori 2 asks
        // for "RIGA_FUORI_NUMERO.2". The temporary byte array lives until the whole expression
        // ends, so constData() stays valid during the call.
        return TestoSegnalazioni("RIGA_FUORI_NUMERO",
                                 {mostrato, riga, TestoSegnalazioni(QByteArray("RIGA_FUORI_NUMERO.").append(QByteArray::number(causa.fuori)).constData())});
    }
    // Reached only when tipo holds none of the enumerators. The switch has no default, so a
    // compiler that warns of unhandled enumerators points here when a type is added.
    return TestoSegnalazioni("FILE_ILLEGGIBILE_SOLO", {mostrato});
}

void RegistroErroreFile(const CausaFile &causa)
{
    ultimoErrore() = {QString(), causa};
}

std::optional<CausaFile> UltimaCausaFile()
{
    return ultimoErrore().causa;
}

QString MotivoDiSistema()
{
    // errno is read at the moment of the call, so call this before anything else that may change
    // it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString MotivoFile(const QFileDevice &file)
{
    // Qt reports a write the disk cut short with no reason of its own ("Unknown error"); the
    // system call that refused the rest left it in errno.
    if (errno != 0)
        return MotivoDiSistema();
    // An empty result means that neither errno nor the file holds an error.
    return file.error() != QFileDevice::NoError ? file.errorString() : QString();
}

QString ConMotivoFile(const QString &testo)
{
    // Taken before the record is cleared, or there would be nothing to append. A second call in a
    // row gives testo alone.
    const QString motivo = TestoUltimoErrore();
    AzzeroErroreFile();
    return motivo.isEmpty() ? testo : testo + QStringLiteral(" (") + motivo + u')';
}

// Looks at the disk now, not at the moment the read failed. isFile() is false for a folder too, so
// a folder under that name gives FileMancante, and sistema is then dropped.
CausaFile CausaNonLetta(const QString &percorso, const QString &sistema)
{
    if (!QFileInfo(PercorsoNativo(percorso)).isFile())
        return CausaFile::FileMancante(percorso);
    return CausaFile::FileIlleggibile(percorso, sistema);
}

QString MotivoNonScritto(const QString &percorso, const QString &sistema)
{
    return TestoCausaFile(CausaFile::FileNonScritto(percorso, sistema));
}

QString MotivoNonScritto(const QString &percorso, const CausaFile &causa)
{
    const auto mostrato = [](const QString &p) { return PercorsoMostrato(PercorsoNativo(p)); };
    // The paths are compared in their shown form, so one written with backslashes and the same one
    // already resolved count as one file. When they differ, the whole sentence of the cause
    // becomes the reason, and the message names both files.
    if (mostrato(causa.percorso) == mostrato(percorso))
        return TestoCausaFile(causa);
    return MotivoNonScritto(percorso, TestoCausaFile(causa));
}

QString MotivoUltimoNonScritto(const QString &percorso)
{
    const UltimoErrore &e = ultimoErrore();
    // The record is read and kept. With nothing recorded e.testo is empty, which leads to
    // "FILE_NON_SCRITTO_SOLO".
    return e.causa ? MotivoNonScritto(percorso, *e.causa) : MotivoNonScritto(percorso, e.testo);
}

QString MotivoNonLetto(const QString &percorso, const QString &sistema)
{
    return TestoCausaFile(CausaNonLetta(percorso, sistema));
}

namespace {

// The folder a path ending in a separator names (its part before the last one: a trailing
// name is not a folder), as a real path; "" for a path too short to name one.
QString CartellaDelPercorso(const QString &percorso)
{
    QString p = percorso.trimmed();
    // "A\B" is too short and gives "", while "A\B\" is cut at its last separator to "A/B".
    if (p.size() < 4)
        return QString();
    p.replace(u'\\', u'/');
    const qsizetype ultima = p.lastIndexOf(u'/');
    // No separator, or just one at the very start, names no folder: "/abc" gives "".
    if (ultima <= 0)
        return QString();
    return platform::nativePath(p.left(ultima));
}

// The folders of cartella that are not there, the shallowest first.
QStringList CartelleMancanti(const QString &cartella)
{
    QStringList mancanti;
    // Climbs from the deepest folder until something exists, putting each missing one in front.
    // With only "/opt" there, "/opt/a/b" gives "/opt/a", "/opt/a/b". A file in a folder's place
    // also ends the climb, since exists() is true for it.
    for (QString c = QDir::cleanPath(cartella); !c.isEmpty() && !QFileInfo::exists(c);) {
        mancanti.prepend(c);
        // At the top of a path, path() gives back the same text; without the stop below, a top
        // that is not there, such as an absent drive, would loop forever.
        const QString sopra = QFileInfo(c).path();
        if (sopra == c)
            break;
        c = sopra;
    }
    return mancanti;
}

} // namespace

bool CreoPercorso(const QString &percorso, QString *motivo)
{
    const QString cartella = CartellaDelPercorso(percorso);
    // A path that names no folder, such as a bare file name, has nothing to make and counts as
    // done.
    if (cartella.isEmpty() || QFileInfo(cartella).isDir())
        return true;
    // Cleared so that a value found after mkpath comes from this attempt and not from an earlier
    // call.
    errno = 0;
    if (QDir().mkpath(cartella) && QFileInfo(cartella).isDir())
        return true;
    // errno can still be 0 here, and its text would tell of no error, so the words of ENOTDIR take
    // its place.
    const QString perche = errno ? MotivoDiSistema() : QString::fromLocal8Bit(std::strerror(ENOTDIR));
    RegistroErroreFile(perche);
    if (motivo)
        *motivo = perche;
    return false;
}

std::optional<QString> MotivoPercorsoNonCreabile(const QString &percorso)
{
    const QString cartella = CartellaDelPercorso(percorso);
    if (cartella.isEmpty() || QFileInfo(cartella).isDir())
        return std::nullopt;
    const QStringList mancanti = CartelleMancanti(cartella);
    // The nearest part of the path that is there: a file in a folder's place takes nothing,
    // told as the system tells the folder made there (the folder's own name taken, or a file
    // above it).
    const QString presente = mancanti.isEmpty() ? QDir::cleanPath(cartella) : QFileInfo(mancanti.front()).path();
    // An empty list means that cartella exists but is no folder; otherwise the entry above the
    // first missing folder is a file. With a file "/opt/a", asking for "/opt/a/" gives EEXIST and
    // "/opt/a/b/" gives ENOTDIR.
    if (!QFileInfo(presente).isDir())
        return QString::fromLocal8Bit(std::strerror(mancanti.isEmpty() ? EEXIST : ENOTDIR));
    // Only the nearest folder present is asked, because those below it do not exist yet and have
    // no permissions to test.
    if (const std::optional<platform::WriteRefusal> rifiuto = platform::writeRefusal(presente))
        return rifiuto->reason;
    return std::nullopt;
}

CartelleNuove::~CartelleNuove()
{
    // Backwards, because fatte_ holds a parent before its child and rmdir refuses a folder that
    // still has content. The refusal is ignored, so a folder with files in it stays.
    for (auto c = fatte_.crbegin(); c != fatte_.crend(); ++c)
        QDir().rmdir(*c);
}

bool CartelleNuove::Creo(const QString &percorso, QString *motivo)
{
    const QString cartella = CartellaDelPercorso(percorso);
    // Listed before CreoPercorso runs: afterwards the new folders could not be told from those
    // already there.
    const QStringList mancanti = cartella.isEmpty() ? QStringList() : CartelleMancanti(cartella);
    const bool creato = CreoPercorso(percorso, motivo);
    // Those made, also by a creation that failed further down.
    for (const QString &c : mancanti)
        if (QFileInfo(c).isDir() && !fatte_.contains(c))
            fatte_ << c;
    return creato;
}

void CartelleNuove::Tengo()
{
    // The destructor then finds nothing to remove. Folders made by a later Creo are remembered
    // again, so this belongs after the last one.
    fatte_.clear();
}

bool CancelloCartella(const QString &percorso)
{
    const QString nativo = platform::nativePath(percorso.trimmed());
    const QFileInfo info(nativo);
    // isDir() follows links, so a link to a folder needs its own test; without it the removal
    // could reach the content of its target.
    if (!info.isDir() || info.isSymLink())
        return false;
    QDir dir(nativo);
    // An empty folder goes at once, with no change of permissions.
    if (dir.rmdir(nativo))
        return true;
    // Must come before the recursive removal: on Linux, deleting an entry takes write permission
    // on the folder that holds it.
    RendoScrivibile(nativo);
    dir.removeRecursively();
    // The answer comes from the disk, not from the result of the removal.
    return !QFileInfo::exists(nativo);
}

bool TolgoSolaLettura(const QString &percorso)
{
    const QString nativo = platform::nativePath(percorso.trimmed());
    if (!QFileInfo::exists(nativo))
        return false;
    const QFile::Permissions permessi = QFile::permissions(nativo);
    // Already writable: done without a change of permissions that the system could refuse.
    if (permessi & QFile::WriteOwner)
        return true;
    return QFile::setPermissions(nativo, permessi | QFile::WriteOwner | QFile::WriteUser);
}

QString EstraggoCartella(const QString &percorso)
{
    // Both separators can occur in one path and the later one counts: "A\B/C" gives "A\B", and
    // "A\B\" gives "A\B" too.
    const qsizetype posizione = std::max(percorso.lastIndexOf(u'\\'), percorso.lastIndexOf(u'/'));
    return posizione < 0 ? QString() : percorso.left(posizione);
}

void CancelloMappeTemporanee()
{
    for (const char *nome : {NomeFileOrbMappa, NomeFileMappa}) {
        const QString file = PercorsoProgramma(QString::fromLatin1(nome));
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
    StatoShell &s = stato();
    // Reset even when neither file was there, so a second call changes nothing more.
    s.ParametriModificati = false;
    s.MappeModificate = false;
    s.DiagnosiModificata = false;
    s.DatiLetti = false;
    s.MappeLette = false;
    s.InsiemiIncerti.clear();
}

} // namespace shell
