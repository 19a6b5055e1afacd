#include "files/FileTaratura.h"

#include "platform/Paths.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace files {

QString CambioEstensione(const QString &percorso, const QString &estensione)
{
    const qsizetype barra = std::max(percorso.lastIndexOf(u'/'), percorso.lastIndexOf(u'\\'));
    const qsizetype punto = percorso.lastIndexOf(u'.');
    const QString radice = punto > barra ? percorso.left(punto) : percorso;
    return radice + estensione;
}

FileTaratura FileTaratura::DaPercorso(const QString &percorso)
{
    return FileTaratura{CambioEstensione(percorso.trimmed(), shell::edizione().EstImmagine)};
}

QString FileTaratura::Parametri() const
{
    return CambioEstensione(immagine, shell::edizione().EstParametri);
}

QString FileTaratura::Mappe() const
{
    return CambioEstensione(immagine, shell::edizione().EstMappe);
}

QString PercorsoSet(const QString &cartella, const QString &nome)
{
    const QString pulito = nome.trimmed();
    if (cartella.trimmed().isEmpty() || !platform::isPlainFileName(pulito))
        return QString();
    QString base = QDir::cleanPath(cartella.trimmed());
    return CambioEstensione(base + u'/' + pulito, shell::edizione().EstImmagine);
}

namespace {
bool CopioFile(const QString &da, const QString &a, QString *errore)
{
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = sorgente.errorString();
        return false;
    }
    const QByteArray dati = sorgente.readAll();
    QSaveFile destinazione(a);
    if (!destinazione.open(QIODevice::WriteOnly) || destinazione.write(dati) != dati.size()
        || !destinazione.commit()) {
        if (errore)
            *errore = destinazione.errorString();
        return false;
    }
    return true;
}
} // namespace

bool CopioSet(const FileTaratura &da, const FileTaratura &a, QString *errore)
{
    const QString sorgenti[] = {da.Immagine(), da.Parametri(), da.Mappe()};
    const QString destinazioni[] = {a.Immagine(), a.Parametri(), a.Mappe()};
    for (int i = 0; i < 3; ++i) {
        if (!QFileInfo::exists(sorgenti[i]))
            continue;
        if (!CopioFile(sorgenti[i], destinazioni[i], errore))
            return false;
    }
    return true;
}

bool StessoPercorso(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString &fileOffline()
{
    static QString percorso;
    return percorso;
}

} // namespace files
