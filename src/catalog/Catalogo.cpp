#include "catalog/Catalogo.h"

#include "catalog/Database.h"
#include "catalog/StatoCatalogo.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Stato.h"

namespace catalog {

namespace {

QString passwordImpostazioni()
{
    std::optional<QString> &password = statoCatalogo().passwordCatalogo;
    if (!password)
        password = shell::FileImpostazioni().readString(QStringLiteral("IMPOSTAZIONI"),
                                                        QString::fromLatin1(ChiavePassword));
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
    r.ripara = RiparoFileDatabase;
    return AproDatabase(r);
}

} // namespace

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
