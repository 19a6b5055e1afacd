#include "acquisitions/ArchivioDati.h"

#include "acquisitions/PercorsiArchivio.h"
#include "catalog/Database.h"
#include "catalog/Motore.h"
#include "platform/Paths.h"
#include "shell/File.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace acquisitions {

namespace {

QString Connessione() { return QString::fromLatin1(ConnessioneArchivio); }

catalog::Tabella TabellaDati()
{
    using T = catalog::TipoCampo;
    catalog::Tabella t;
    t.nome = QStringLiteral("DATI");
    t.nomeRicerca = QStringLiteral("dati");
    for (int c = 0; c < NumeroColonne; ++c)
        t.campi.push_back({QString::fromLatin1(NomeColonna[std::size_t(c)]), c == NOTE ? T::Memo : T::Testo,
                           c == NOTE ? 0 : LarghezzaColonna[std::size_t(c)]});
    // No column is required: PER_FILE is the key by its uniqueness, not a primary key that
    // would make its columns NOT NULL.
    t.indici.push_back({QStringLiteral("PER_MARCAMOD"), {QStringLiteral("MARCA"), QStringLiteral("MODELLO")}, false, false, true});
    t.indici.push_back({QStringLiteral("PER_FILE"), {QStringLiteral("MARCA"), QStringLiteral("MODELLO"), QStringLiteral("FILE")},
                        true, false, true});
    return t;
}

QString Colonne()
{
    QStringList c;
    for (const char *n : NomeColonna)
        c << catalog::Identificatore(QString::fromLatin1(n));
    return c.join(QStringLiteral(", "));
}

QString Chiave(int colonna)
{
    return catalog::EspressioneChiave(QString::fromLatin1(NomeColonna[std::size_t(colonna)]));
}

SchedaArchivio LeggoRiga(const QSqlQuery &q)
{
    SchedaArchivio s;
    s.riga = q.value(0).toLongLong();
    for (int c = 0; c < NumeroColonne; ++c) {
        const QVariant v = q.value(c + 1);
        s.nullo[std::size_t(c)] = v.isNull();
        s.testi[std::size_t(c)] = v.isNull() ? QString() : v.toString();
    }
    return s;
}

EsitoArchivio Fallito(const QSqlQuery &q)
{
    return {false, q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText()};
}

// A text bound as a value: an empty text is "", never Null, which would match no key.
QVariant Valore(const QString &testo)
{
    return testo.isNull() ? QVariant(QStringLiteral("")) : QVariant(testo);
}

EsitoArchivio NonAperto()
{
    return {false, QStringLiteral("the archive is not open")};
}

EsitoArchivio SolaLettura()
{
    return {false, QStringLiteral("the archive is read-only")};
}

// Whether this program may write the file: it opens for writing (whatever its attributes
// say, the system decides). The probe changes nothing in it.
bool FileScrivibile(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

EsitoAperturaArchivio &Esito()
{
    static EsitoAperturaArchivio esito;
    return esito;
}

// A short look at a file with a connection of its own, read-only and without waiting for a
// lock; the look's result, or nullopt with the SQLite error code in errore.
std::optional<QVariant> Guardo(const QString &percorso, const QString &sql, int *errore = nullptr)
{
    const QString nome = QStringLiteral("ArchivioDati_guardo");
    std::optional<QVariant> valore;
    {
        QSqlDatabase db = catalog::AproConnessione(nome, percorso, true, {}, 0);
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                valore = q.value(0);
            else if (errore)
                *errore = q.lastError().nativeErrorCode().toInt() & 0xff;
        } else if (errore) {
            *errore = db.lastError().nativeErrorCode().toInt() & 0xff;
        }
    }
    catalog::ChiudoDatabase(nome);
    return valore;
}

// The sheets a file holds, counted in the table itself (a damaged index would count others),
// -1 when they cannot be counted.
int ContoSchede(const QString &percorso)
{
    const std::optional<QVariant> n = Guardo(percorso, QStringLiteral("SELECT count(*) FROM DATI NOT INDEXED"));
    return n ? n->toInt() : -1;
}

// Another connection holds the file: a reader is refused with "busy" or "locked".
bool TenutoAltrove(const QString &percorso)
{
    using catalog::SqliteBusy;
    using catalog::SqliteLocked;
    int errore = 0;
    const std::optional<QVariant> n = Guardo(percorso, QStringLiteral("SELECT count(*) FROM sqlite_master"), &errore);
    return !n && (errore == SqliteBusy || errore == SqliteLocked);
}

// An SQLite file shorter than its own header says: the header cut, or fewer pages than it
// counts (a copy or a download broken off). SQLite would read it as a smaller or empty
// database and write over it.
bool FileTroncato(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return false;
    const QByteArray testa = f.read(100);
    const QByteArray firma("SQLite format 3\0", 16);
    if (testa.size() < 100)
        return firma.startsWith(testa.left(16)) || testa.startsWith(firma);
    if (!testa.startsWith(firma))
        return false;
    const auto parola = [&](int i, int n) {
        quint64 v = 0;
        for (int k = 0; k < n; ++k)
            v = (v << 8) | quint8(testa[i + k]);
        return v;
    };
    const quint64 pagina = parola(16, 2) == 1 ? 65536 : parola(16, 2);
    if (pagina < 512 || f.size() % qint64(pagina) != 0)
        return true;
    // The page count of the header holds while its change counter is the valid-for one.
    const quint64 pagine = parola(28, 4);
    return parola(24, 4) == parola(92, 4) && pagine > 0 && pagine * pagina > quint64(f.size());
}

// The repair's copy of the damaged file, beside it.
QString CopiaDanneggiata(const QString &percorso)
{
    const QFileInfo fi(percorso);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".BAK"));
}

} // namespace

const catalog::Schema &SchemaArchivio()
{
    static const catalog::Schema schema{TabellaDati()};
    return schema;
}

bool AproArchivioAcquisizioni(const QString &cartella, const QString &nomeFile)
{
    ChiudoArchivioAcquisizioni();
    const QString archivi = QDir(cartella).filePath(QString::fromLatin1(CartellaArchivi));
    QDir().mkpath(archivi);
    const QString percorso = QDir(archivi).filePath(platform::resolveEntry(archivi, nomeFile));
    // A read-only archive is made writable before it is opened, so the screens can store.
    if (QFileInfo(percorso).isFile())
        shell::TolgoSolaLettura(percorso);
    EsitoAperturaArchivio &esito = Esito();
    esito = {};
    esito.file = percorso;
    // A file the system keeps read-only (another owner, a read-only medium) is opened for
    // reading alone: its sheets are listed and exported, nothing is stored into it.
    esito.solaLettura = QFileInfo(percorso).isFile() && !FileScrivibile(percorso);
    if (FileTroncato(percorso)) {
        esito.stato = EsitoAperturaArchivio::Stato::Illeggibile;
        esito.motivo = catalog::EsitoApertura::Danneggiato;
        esito.troncato = true;
        esito.dettaglio = QString::number(QFileInfo(percorso).size());
        return false;
    }
    catalog::RichiestaApertura r;
    r.connessione = Connessione();
    r.percorsoFile = percorso;
    r.schema = &SchemaArchivio();
    // The repair notes what the damaged file counted and where it is kept.
    // The archive is a plain file: it has no password.
    r.ripara = [&esito](const QString &danneggiato, const QString &) {
        esito.schedePrima = ContoSchede(danneggiato);
        if (!catalog::RiparoFileDatabase(danneggiato))
            return false;
        esito.stato = EsitoAperturaArchivio::Stato::Riparato;
        esito.copiaDanneggiata = CopiaDanneggiata(danneggiato);
        return true;
    };
    // Holding the file takes a write lock: a read-only file is read as it is shared.
    r.esclusivo = !esito.solaLettura;
    // The walks and seeks read the sheets through the indexes: an index that no longer
    // matches the table is damage, found and repaired like any other.
    r.verificoIndici = true;
    if (catalog::AproDatabase(r)) {
        if (esito.stato == EsitoAperturaArchivio::Stato::Riparato) {
            QSqlQuery q(catalog::Connessione(Connessione()));
            esito.schedeRecuperate = q.exec(QStringLiteral("SELECT count(*) FROM DATI")) && q.next() ? q.value(0).toInt() : 0;
        }
        return true;
    }
    const bool tenuto = catalog::UltimoEsito() == catalog::EsitoApertura::Occupato
                        || (catalog::UltimoEsito() == catalog::EsitoApertura::Errore && TenutoAltrove(percorso));
    esito.stato = tenuto ? EsitoAperturaArchivio::Stato::Occupato : EsitoAperturaArchivio::Stato::Illeggibile;
    esito.motivo = catalog::UltimoEsito();
    esito.dettaglio = catalog::UltimoErrore();
    return false;
}

const EsitoAperturaArchivio &UltimaAperturaArchivio()
{
    return Esito();
}

int RegistrazioniSenzaScheda()
{
    if (!ArchivioAperto())
        return 0;
    const QDir radice(RadiceDati());
    int senza = 0;
    QDirIterator it(radice.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String(EstensioneDati), Qt::CaseInsensitive))
            continue;
        const QStringList parti = radice.relativeFilePath(file).split(u'/');
        const QString id = parti.size() == 3 ? parti[2].left(parti[2].size() - int(qstrlen(EstensioneDati))) : QString();
        if (parti.size() != 3 || !CercoScheda(parti[0], parti[1], id))
            ++senza;
    }
    return senza;
}

QString NomeArchivioDaParte(const QString &percorso)
{
    for (int n = 0;; ++n) {
        const QString altro = percorso + QStringLiteral(".OLD") + (n == 0 ? QString() : QString::number(n));
        if (!QFileInfo::exists(altro) && !QFileInfo(altro).isSymLink())
            return altro;
    }
}

bool NuovoArchivio(const QString &cartella, const QString &nomeFile, QString *daParte)
{
    ChiudoArchivioAcquisizioni();
    const QString archivi = QDir(cartella).filePath(QString::fromLatin1(CartellaArchivi));
    const QString percorso = QDir(archivi).filePath(platform::resolveEntry(archivi, nomeFile));
    const QString altro = NomeArchivioDaParte(percorso);
    if (QFileInfo::exists(percorso) && !QFile::rename(percorso, altro))
        return false;
    // A journal left beside the old file goes with it: it belongs to that file, and beside
    // the new one SQLite would play it into it.
    for (const char *coda : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(percorso + QLatin1String(coda)))
            QFile::rename(percorso + QLatin1String(coda), altro + QLatin1String(coda));
    if (daParte)
        *daParte = altro;
    return AproArchivioAcquisizioni(cartella, nomeFile);
}

void ChiudoArchivioAcquisizioni()
{
    catalog::ChiudoDatabase(Connessione());
}

bool ArchivioAperto()
{
    return catalog::Connessione(Connessione()).isOpen();
}

bool ArchivioSolaLettura()
{
    return ArchivioAperto() && Esito().solaLettura;
}

std::optional<SchedaArchivio> CercoScheda(const QString &marca, const QString &modello, const QString &file,
                                          EsitoArchivio *esito)
{
    if (esito)
        *esito = {};
    if (!ArchivioAperto()) {
        if (esito)
            *esito = NonAperto();
        return std::nullopt;
    }
    QSqlQuery q(catalog::Connessione(Connessione()));
    q.prepare(QStringLiteral("SELECT rowid, %1 FROM DATI WHERE %2 = upper(rtrim(?)) AND %3 = upper(rtrim(?)) "
                             "AND %4 = upper(rtrim(?)) ORDER BY rowid LIMIT 1")
                  .arg(Colonne(), Chiave(MARCA), Chiave(MODELLO), Chiave(FILE)));
    q.addBindValue(Valore(marca));
    q.addBindValue(Valore(modello));
    q.addBindValue(Valore(file));
    if (!q.exec()) {
        if (esito)
            *esito = Fallito(q);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return LeggoRiga(q);
}

EsitoArchivio PercorroSchede(const QString &marca, const QString &modello,
                             const std::function<bool(const SchedaArchivio &)> &visita)
{
    if (!ArchivioAperto())
        return NonAperto();
    QSqlQuery q(catalog::Connessione(Connessione()));
    q.setForwardOnly(true);
    // The row-value comparison and the order follow PER_MARCAMOD, so the walk reads the
    // index from the seek on and stops as soon as the caller does.
    q.prepare(QStringLiteral("SELECT rowid, %1 FROM DATI WHERE MARCA IS NOT NULL AND MODELLO IS NOT NULL "
                             "AND (%2, %3) >= (upper(rtrim(?)), upper(rtrim(?))) ORDER BY %2, %3, rowid")
                  .arg(Colonne(), Chiave(MARCA), Chiave(MODELLO)));
    q.addBindValue(Valore(marca));
    q.addBindValue(Valore(modello));
    if (!q.exec())
        return Fallito(q);
    while (q.next())
        if (!visita(LeggoRiga(q)))
            return {};
    // A walk the database broke off is no end of the sheets.
    if (q.lastError().isValid())
        return Fallito(q);
    return {};
}

EsitoArchivio ScrivoScheda(SchedaArchivio &scheda)
{
    if (!ArchivioAperto())
        return NonAperto();
    if (ArchivioSolaLettura())
        return SolaLettura();
    QSqlQuery q(catalog::Connessione(Connessione()));
    if (scheda.riga < 0) {
        q.prepare(QStringLiteral("INSERT INTO DATI (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(Colonne()));
    } else {
        QStringList assegno;
        for (const char *n : NomeColonna)
            assegno << catalog::Identificatore(QString::fromLatin1(n)) + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE DATI SET %1 WHERE rowid = ?").arg(assegno.join(QStringLiteral(", "))));
    }
    for (const QString &t : scheda.testi)
        q.addBindValue(Valore(t));
    if (scheda.riga >= 0)
        q.addBindValue(scheda.riga);
    if (!q.exec())
        return Fallito(q);
    if (scheda.riga >= 0 && q.numRowsAffected() != 1)
        return {false, QStringLiteral("the row is no longer there")};
    if (scheda.riga < 0)
        scheda.riga = q.lastInsertId().toLongLong();
    scheda.nullo = {};
    return {};
}

EsitoArchivio CancelloScheda(qint64 riga)
{
    if (!ArchivioAperto())
        return NonAperto();
    if (ArchivioSolaLettura())
        return SolaLettura();
    QSqlQuery q(catalog::Connessione(Connessione()));
    q.prepare(QStringLiteral("DELETE FROM DATI WHERE rowid = ?"));
    q.addBindValue(riga);
    if (!q.exec())
        return Fallito(q);
    return {};
}

EsitoArchivio RipristinoScheda(const QString &cartella, SchedaArchivio scheda)
{
    if (ArchivioAperto())
        return ScrivoScheda(scheda);
    if (!AproArchivioAcquisizioni(cartella, QString::fromLatin1(NomeArchivio)))
        return NonAperto();
    const EsitoArchivio esito = ScrivoScheda(scheda);
    ChiudoArchivioAcquisizioni();
    return esito;
}

namespace {

// A deleted row written back as it was: its id, its texts and its Nulls.
EsitoArchivio RimettoScheda(const SchedaArchivio &scheda)
{
    QSqlQuery q(catalog::Connessione(Connessione()));
    q.prepare(QStringLiteral("INSERT INTO DATI (rowid, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(Colonne()));
    q.addBindValue(scheda.riga);
    for (std::size_t c = 0; c < scheda.testi.size(); ++c)
        q.addBindValue(scheda.nullo[c] ? QVariant() : Valore(scheda.testi[c]));
    if (!q.exec())
        return Fallito(q);
    return {};
}

} // namespace

EsitoCancellazione CancelloSchedaERegistrazione(const QString &marca, const QString &modello, const QString &identificativo)
{
    using Stato = EsitoCancellazione::Stato;
    // A read-only archive keeps its sheet, and so its recording.
    if (ArchivioSolaLettura())
        return {Stato::SchedaResta, SolaLettura().motivo, 0, {}};
    EsitoArchivio esito;
    const std::optional<SchedaArchivio> scheda = CercoScheda(marca, modello, identificativo, &esito);
    if (!esito.ok)
        return {Stato::SchedaResta, esito.motivo, 0, {}};
    const std::optional<PercorsoDati> percorso = RisolvoPercorso(marca, modello, identificativo);
    const QString file = percorso ? percorso->file : QString();
    QString daParte;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (info.exists() && info.isFile()) {
            QFile::setPermissions(file, info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
            if (const int e = SpostoDaParte(file, &daParte))
                return {Stato::RegistrazioneResta, {}, e, file};
        }
    }
    const auto rimetto = [&] {
        if (!daParte.isEmpty() && !QFile::rename(daParte, file))
            qWarning("acquisitions: the recording stays aside as %s", qPrintable(daParte));
    };
    if (scheda) {
        esito = CancelloScheda(scheda->riga);
        if (!esito.ok) {
            rimetto();
            return {Stato::SchedaResta, esito.motivo, 0, {}};
        }
    }
    if (daParte.isEmpty())
        return {};
    if (const int e = CancelloFileDati(daParte)) {
        rimetto();
        if (scheda)
            if (const EsitoArchivio rimessa = RimettoScheda(*scheda); !rimessa.ok)
                qWarning("acquisitions: the sheet of %s cannot be written back: %s", qPrintable(file), qPrintable(rimessa.motivo));
        return {Stato::RegistrazioneResta, {}, e, file};
    }
    return {};
}

QString MaiuscoloAscii(const QString &testo)
{
    QString r = testo;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString Riempio(const QString &testo, int larghezza)
{
    return testo.leftJustified(larghezza, u' ', true);
}

} // namespace acquisitions
