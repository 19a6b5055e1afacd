// Fills the archive tree over 2,000 ECU folders (20 brands, 10 models each, 10 ECUs each,
// under LPG), converts a parameter file of 3123 records into its image and back, and files a
// full working image as a set over an existing one (map copy, conversion, parameter copy and
// the renames, KPW edition), and prints each time beside the 500 ms keep-alive interval of
// the TKR models, which the answer time-out must not miss while the tree fill or the save
// holds it.
#include "../Corsa.h"

#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "files/AlberoCartelle.h"
#include "files/SalvataggioOnline.h"
#include "platform/forms/TreeView.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr double KeepAliveMs = 500.0;

void Stampo(const char *cosa, qint64 ns)
{
    const double ms = double(ns) / 1e6;
    std::printf("%-40s %8.2f ms  (%5.1f %% of %.0f ms)\n", cosa, ms, 100.0 * ms / KeepAliveMs, KeepAliveMs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("TKR"));

    QDir radice(cartella.path());
    for (int m = 0; m < bench::Volte(20, 2); ++m)
        for (int n = 0; n < 10; ++n)
            for (int e = 0; e < 10; ++e)
                radice.mkpath(QStringLiteral("USER_MAPS/LPG/MARCA%1/MODELLO%2/ECU%3").arg(m).arg(n).arg(e));
    radice.mkpath(QStringLiteral("USER_MAPS/CNG"));

    QElapsedTimer t;
    t.start();
    const std::size_t cartelle = files::ElencoCartelle(QStringLiteral("USER_MAPS"), QString(), files::CarburantiEdizione()).size();
    Stampo("folder walk alone", t.nsecsElapsed());
    std::printf("%zu folders\n", cartelle);

    platform::TreeView albero;
    files::PreparoImmagini(albero);
    qint32 indice = -1;
    t.restart();
    files::CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QString(), files::CarburantiEdizione(), albero,
                              QStringLiteral("USER_MAPS\\LPG\\MARCA19\\MODELLO9\\ECU9"), indice);
    Stampo("tree fill (walk and nodes), 2,000 ECU folders", t.nsecsElapsed());
    std::printf("%d nodes, the last ECU folder at index %d\n", albero.nodeCount(), indice);

    QFile parametri(radice.filePath(QStringLiteral("SET.MTK")));
    parametri.open(QIODevice::WriteOnly);
    for (int i = 0; i < 3123; ++i)
        parametri.write(QStringLiteral("%1\r\n").arg(i % 30000, 6, 10, QLatin1Char('0')).toLatin1());
    parametri.close();
    t.restart();
    const int esito = ecu::images::ConvertoImmagineInS19(parametri.fileName(), radice.filePath(QStringLiteral("SET")));
    Stampo("parameter file to image, 3123 records", t.nsecsElapsed());
    t.restart();
    const bool letto = bool(ecu::images::ConvertoS19InImmagine(radice.filePath(QStringLiteral("SET.FTK")),
                                                               radice.filePath(QStringLiteral("BACK.MTK"))));
    Stampo("image to parameter file, 3123 records", t.nsecsElapsed());

    // The working image: "ORBMAPPA.TMP" and "MAPPA.TMP" of the program folder.
    shell::ImpostoEdizione(QStringLiteral("TKR KPW"));
    QFile::copy(parametri.fileName(), radice.filePath(QStringLiteral("ORBMAPPA.TMP")));
    QFile mappe(radice.filePath(QStringLiteral("MAPPA.TMP")));
    mappe.open(QIODevice::WriteOnly);
    // Line 1 holds the checksum of the records, as every map file the tool files.
    std::vector<std::int32_t> valori(848);
    for (int i = 1; i < 848; ++i)
        valori[std::size_t(i)] = i;
    valori[0] = std::int32_t(ecu::images::ChecksumMappa(valori));
    for (const std::int32_t v : valori)
        mappe.write(QStringLiteral("%1\r\n").arg(v, 6, 10, QLatin1Char('0')).toLatin1());
    mappe.close();
    const QString base = radice.filePath(QStringLiteral("USER_MAPS/LPG/MARCA19/MODELLO9/ECU9/CLIENTE"));
    const bool primo = files::SalvoSetOnline(base, false).esito == files::EsitoSalvataggioOnline::Salvato;
    t.restart();
    const bool salvato = files::SalvoSetOnline(base, true).esito == files::EsitoSalvataggioOnline::Salvato;
    Stampo("online save over a set, full image", t.nsecsElapsed());
    return esito == 0 && letto && primo && salvato ? 0 : 1;
}
