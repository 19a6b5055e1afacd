#include "catalog/Catalogo.h"

#include "catalog/Database.h"
#include "catalog/StatoCatalogo.h"
#include "platform/Paths.h"
#include "shell/Avvio.h"
#include "shell/File.h"
#include "shell/Stato.h"

namespace catalog {

namespace {

QString passwordImpostazioni()
{
    std::optional<QString> &password = statoCatalogo().passwordCatalogo;
    if (!password)
        password = PasswordImpostazioni(QString::fromLatin1(ChiavePassword));
    return *password;
}

bool apro(const char *connessione, const Schema &schema, const QString &cartella,
          const QString &nomeFile, const QString &password)
{
    if (!platform::isPlainFileName(nomeFile)) {
        ChiudoDatabase(QString::fromLatin1(connessione));
        return false;
    }
    RichiestaApertura r;
    r.connessione = QString::fromLatin1(connessione);
    r.percorsoFile = PercorsoCatalogo(cartella, nomeFile);
    r.password = password;
    r.schema = &schema;
    r.ripara = [](const QString &file, const QString &chiave) { return RiparoFileDatabase(file, chiave); };
    return AproDatabase(r);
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
    return AproDBSensori(shell::stato().PercorsoApp, shell::edizione().DatabaseSensori,
                         passwordImpostazioni());
}

bool AproDBCilindri()
{
    return AproDBCilindri(shell::stato().PercorsoApp, shell::edizione().DatabaseSensori,
                          passwordImpostazioni());
}

void ChiudoDBSensori() { ChiudoDatabase(QString::fromLatin1(NomeDbSensori)); }
void ChiudoDBCilindri() { ChiudoDatabase(QString::fromLatin1(NomeDbCilindri)); }

QSqlDatabase DbSensori() { return Connessione(QString::fromLatin1(NomeDbSensori)); }
QSqlDatabase DbCilindri() { return Connessione(QString::fromLatin1(NomeDbCilindri)); }

void AzzeroStatoCatalogo() { statoCatalogo().reset(); }

} // namespace catalog
