#include "files/FileTaratura.h"

#include "ecu/FileLavoro.h"
#include "platform/Paths.h"
#include "platform/Storage.h"
#include "shell/File.h"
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

bool CopioFile(const QString &da, const QString &a, QString *errore)
{
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = sorgente.errorString();
        return false;
    }
    const QByteArray dati = sorgente.readAll();
    if (sorgente.error() != QFileDevice::NoError) {
        if (errore)
            *errore = sorgente.errorString();
        return false;
    }
    QSaveFile destinazione(a);
    if (!destinazione.open(QIODevice::WriteOnly) || destinazione.write(dati) != dati.size()
        || !platform::syncFile(destinazione) || !destinazione.commit()) {
        if (errore)
            *errore = destinazione.errorString();
        destinazione.cancelWriting();
        return false;
    }
    if (!platform::syncFolder(QFileInfo(a).absolutePath())) {
        if (errore)
            *errore = shell::MotivoDiSistema();
        return false;
    }
    return true;
}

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

namespace {
std::optional<DannoSet> ControlloMembro(const QString &percorso, int attesi)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return DannoSet{percorso, 0, 0, attesi};
    const QByteArray dati = file.readAll();
    const qsizetype lunghezza = qsizetype(attesi) * ecu::LunghezzaRecord;
    if (dati.size() != lunghezza) {
        const int presenti = int((dati.size() + ecu::LunghezzaRecord - 1) / ecu::LunghezzaRecord);
        return DannoSet{percorso, 0, presenti, attesi};
    }
    for (int n = 1; n <= attesi; ++n) {
        const QByteArray record = dati.mid(qsizetype(n - 1) * ecu::LunghezzaRecord, ecu::LunghezzaValore);
        if (!ecu::LeggoValore(record))
            return DannoSet{percorso, n, attesi, attesi};
    }
    return std::nullopt;
}
} // namespace

std::optional<DannoSet> ControlloSet(const FileTaratura &set)
{
    if (auto danno = ControlloParametri(set.Parametri()))
        return danno;
    return ControlloMembro(set.Mappe(), ecu::FileMappe::NumeroRighe);
}

std::optional<DannoSet> ControlloParametri(const QString &percorso)
{
    return ControlloMembro(percorso, ecu::FileParametri::NumeroRecord);
}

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

} // namespace files
