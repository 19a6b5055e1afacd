#include "acquisitions/ArchivioDati.h"

#include "catalog/Database.h"
#include "platform/Paths.h"
#include "shell/File.h"

#include <QDir>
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
    catalog::RichiestaApertura r;
    r.connessione = Connessione();
    r.percorsoFile = percorso;
    r.schema = &SchemaArchivio();
    r.ripara = catalog::RiparoFileDatabase;
    r.esclusivo = true;
    return catalog::AproDatabase(r);
}

void ChiudoArchivioAcquisizioni()
{
    catalog::ChiudoDatabase(Connessione());
}

bool ArchivioAperto()
{
    return catalog::Connessione(Connessione()).isOpen();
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
            break;
    return {};
}

EsitoArchivio ScrivoScheda(SchedaArchivio &scheda)
{
    if (!ArchivioAperto())
        return NonAperto();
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
    QSqlQuery q(catalog::Connessione(Connessione()));
    q.prepare(QStringLiteral("DELETE FROM DATI WHERE rowid = ?"));
    q.addBindValue(riga);
    if (!q.exec())
        return Fallito(q);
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
