/*
 * Ranks loader files by the number in their S19 header line and words the result for the screen.
 * PrefissoCaricatore supplies the prefix that ScelgoCaricatore hands to NumeroFile for each path,
 * while MessaggioCaricatore needs only the two numbers. Nothing is cached, so each choice reads
 * the files again.
 */
#include "Caricatore.h"

#include "NomiFile.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/RecordS19.h"
#include "shell/Testi.h"

#include <QFileInfo>

namespace programming {

namespace {

constexpr int LunghezzaPrefisso = 7;
constexpr int CifreNumero = 4;

QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TaraturaA"), QString::fromLatin1(chiave)).trimmed();
}

// The number of a loader's name line, -1 when the file is no loader of the prefix.
int NumeroFile(const QString &percorso, const QString &prefisso)
{
    // A missing file also reports size 0, so it is dropped here like an empty one.
    if (QFileInfo(percorso).size() <= 0)
        return -1;
    const std::optional<QString> nome = ecu::images::LeggoIntestazioneS19(percorso);
    if (!nome)
        return -1;
    const QString identificativo = nome->toUpper();
    // Only the header text is upper-cased, so the prefix must arrive in capitals.
    if (identificativo.left(LunghezzaPrefisso) != prefisso)
        return -1;
    bool ok = false;
    // "KER-TKR0012" gives 12; blank or non-numeric characters give -1.
    const int n = identificativo.mid(LunghezzaPrefisso, CifreNumero).trimmed().toInt(&ok);
    return ok ? n : -1;
}

} // namespace

QString PrefissoCaricatore(shell::Modello modello)
{
    switch (modello) {
    case shell::Modello::TKR:
    case shell::Modello::TKRHVP:
        return QStringLiteral("KER-TKR");
    case shell::Modello::V93M:
        return QStringLiteral("KERV93M");
    default:
        return QStringLiteral("KER-V93");
    }
}

CaricatoreScelto ScelgoCaricatore(const QStringList &file, const QString &prefisso)
{
    CaricatoreScelto scelto;
    for (const QString &percorso : file) {
        const int n = NumeroFile(percorso, prefisso);
        // Rejected files return -1 and never win; with 12, 15, 15 the second file stays chosen.
        if (n > scelto.Numero) {
            const QString nome = QFileInfo(percorso).fileName().trimmed().toUpper();
            scelto.Numero = n;
            // chopped() needs a length within the string, hence the cap.
            scelto.Base = nome.chopped(std::min<qsizetype>(LunghezzaEstensione, nome.size()));
        }
    }
    return scelto;
}

int NumeroCaricatoreEcu(const QString &versioneCaricatore)
{
    return versioneCaricatore.trimmed().right(CifreNumero).toInt();
}

QString MessaggioCaricatore(int numeroEcu, int numeroFile)
{
    QString testo;
    if (numeroEcu == numeroFile)
        return Testo("SEGNALAZIONECAR.7");
    testo = numeroEcu > numeroFile ? Testo("SEGNALAZIONECAR.5") + u' ' + Testo("SEGNALAZIONECAR.6")
                                   : Testo("SEGNALAZIONECAR.1");
    // Text after the marker is lost too: "A XXX B" with 12 becomes "A 12".
    const qsizetype xxx = testo.indexOf(QLatin1String("XXX"), 0, Qt::CaseInsensitive);
    if (xxx >= 0)
        testo = testo.left(xxx) + QString::number(numeroFile);
    return testo;
}

} // namespace programming
