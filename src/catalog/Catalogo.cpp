/*
 * Builds the open request of either catalogue handle for AproDatabase; the two differ in
 * connection name and schema. The opens without arguments take folder and file name from the shell
 * and the password from the session's state, and pass through AproContato, which keeps a record of
 * a failure. The opens with arguments skip that record. Outcome, error text, cached password and
 * failure record are shared through statoCatalogo(), so the last outcome belongs to the latest
 * open of either handle.
 */
#include "catalog/Catalogo.h"

#include "catalog/Database.h"
#include "catalog/StatoCatalogo.h"
#include "platform/Paths.h"
#include "shell/Avvio.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace catalog {

namespace {

QString passwordImpostazioni()
{
    // The optional is filled by the first open that needs it and then reused, so a password
    // changed in the settings file takes effect only after the state is reset.
    std::optional<QString> &password = statoCatalogo().passwordCatalogo;
    if (!password)
        password = PasswordImpostazioni(QString::fromLatin1(ChiavePassword));
    return *password;
}

bool apro(const char *connessione, const Schema &schema, const QString &cartella,
          const QString &nomeFile, const QString &password)
{
    // The name must be a plain file name because PercorsoCatalogo joins it to the folder as it is.
    // AproDatabase is not reached here, so this branch does its part: it closes a connection left
    // from an earlier open and records outcome and text.
    if (!platform::isPlainFileName(nomeFile)) {
        ChiudoDatabase(QString::fromLatin1(connessione));
        statoCatalogo().esitoUltimaApertura = EsitoApertura::Errore;
        statoCatalogo().erroreUltimaApertura = QStringLiteral("%1 is not a file name of the SENSORI folder").arg(nomeFile);
        return false;
    }
    RichiestaApertura r;
    r.connessione = QString::fromLatin1(connessione);
    r.percorsoFile = PercorsoCatalogo(cartella, nomeFile);
    r.password = password;
    // Only the address is kept; the schema has to live until AproDatabase returns, which it does
    // as the caller's argument.
    r.schema = &schema;
    r.attesaMs = AttesaCatalogo;
    r.ripara = [](const QString &file, const QString &chiave) { return RiparoFileDatabase(file, chiave); };
    return AproDatabase(r);
}

// An open of the program's catalogue, counted when it fails.
bool AproContato(bool (*apertura)(const QString &, const QString &, const QString &))
{
    const QString cartella = shell::stato().PercorsoApp;
    const QString nome = shell::edizione().DatabaseSensori;
    if (apertura(cartella, nome, passwordImpostazioni()))
        return true;
    // Outcome and text are copied at once, since the next open of either handle overwrites them.
    // The count grows with each failure, while file, outcome and text describe the last one.
    GuastoCatalogo &g = statoCatalogo().guastoCatalogo;
    ++g.numero;
    g.file = PercorsoCatalogo(cartella, nome);
    g.esito = UltimoEsito();
    g.dettaglio = UltimoErrore();
    return false;
}

QString TestoSegnalazioni(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), chiave);
}

QString TestoSegnalazioni(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), chiave, valori);
}

constexpr auto SezionePassword = "IMPOSTAZIONI";

} // namespace

QString PasswordPredefinita(const QString &chiave)
{
    return shell::ImpostazionePredefinita(QString::fromLatin1(SezionePassword), chiave);
}

QString PasswordImpostazioni(const QString &chiave)
{
    const QString valore = shell::FileImpostazioni().readString(QString::fromLatin1(SezionePassword), chiave);
    return valore.isEmpty() ? PasswordPredefinita(chiave) : valore;
}

QString PercorsoCatalogo(const QString &cartella, const QString &nomeFile)
{
    return platform::nativePath(cartella + QStringLiteral("\\SENSORI\\") + nomeFile);
}

bool AproDBSensori(const QString &cartella, const QString &nomeFile, const QString &password)
{
    return apro(NomeDbSensori, SchemaCatalogo(), cartella, nomeFile, password);
}

bool AproDBCilindri(const QString &cartella, const QString &nomeFile, const QString &password)
{
    return apro(NomeDbCilindri, SchemaCilindri(), cartella, nomeFile, password);
}

bool AproDBSensori()
{
    // The parameter type of AproContato selects the overload with three arguments, so this does
    // not call itself.
    return AproContato(&AproDBSensori);
}

bool AproDBCilindri()
{
    return AproContato(&AproDBCilindri);
}

void ChiudoDBSensori() { ChiudoDatabase(QString::fromLatin1(NomeDbSensori)); }
void ChiudoDBCilindri() { ChiudoDatabase(QString::fromLatin1(NomeDbCilindri)); }

QSqlDatabase DbSensori() { return Connessione(QString::fromLatin1(NomeDbSensori)); }
QSqlDatabase DbCilindri() { return Connessione(QString::fromLatin1(NomeDbCilindri)); }

void AzzeroStatoCatalogo() { statoCatalogo().reset(); }

const GuastoCatalogo &UltimoGuastoCatalogo() { return statoCatalogo().guastoCatalogo; }

QString MotivoDatabase(EsitoApertura esito, const QString &dettaglio, const QString &chiavePassword)
{
    switch (esito) {
    case EsitoApertura::PasswordRifiutata:
        return TestoSegnalazioni(QStringLiteral("MOTIVO_DATABASE.PASSWORD"), {chiavePassword});
    case EsitoApertura::Occupato:
        return TestoSegnalazioni(QStringLiteral("MOTIVO_DATABASE.OCCUPATO"));
    case EsitoApertura::Danneggiato:
        return TestoSegnalazioni(QStringLiteral("MOTIVO_DATABASE.DANNEGGIATO"));
    case EsitoApertura::NonDatabase:
        return TestoSegnalazioni(QStringLiteral("MOTIVO_DATABASE.NONDATABASE"));
    // Both cases share the general text with the engine's detail. Without a default label, a
    // compiler can warn when a new outcome has no case here.
    case EsitoApertura::Aperto:
    case EsitoApertura::Errore:
        break;
    }
    return TestoSegnalazioni(QStringLiteral("MOTIVO_DATABASE.ERRORE"), {dettaglio});
}

QString MotivoDatabaseMancante()
{
    return TestoSegnalazioni(QStringLiteral("MOTIVO_DATABASE.MANCANTE"));
}

} // namespace catalog
