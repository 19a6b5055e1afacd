// Exports 100 recordings of 1 MB from the archive screen offscreen and times it beside a
// plain copy of the same bytes between the same folders (the ratio is the price of the
// checks, the temporary file and its rename).
#include "../Corsa.h"

#include "acquisitions/ArchivioDati.h"
#include "acquisitions/PercorsiArchivio.h"
#include "screens/acquisitions/ArchAcq.h"
#include "screens/acquisitions/EsportaFile.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The short mode exports 5 recordings instead of 100; the final check compares with this same
// count, so it holds in both modes.
const int Registrazioni = bench::Volte(100, 5);
constexpr int Dimensione = 1 << 20;

// Writes one archive record and one data file for each recording, and gives false at the first
// step that fails.
bool Semino()
{
    if (!acquisitions::AproArchivioAcquisizioni(shell::stato().PercorsoApp, QString::fromLatin1(acquisitions::NomeArchivio)))
        return false;
    const QByteArray contenuto(Dimensione, 'r');
    for (int i = 0; i < Registrazioni; ++i) {
        acquisitions::SchedaArchivio s;
        s.testi[acquisitions::MARCA] = acquisitions::Riempio(QStringLiteral("BRAND"), 50);
        s.testi[acquisitions::MODELLO] = acquisitions::Riempio(QStringLiteral("MODEL"), 50);
        s.testi[acquisitions::FILE] = QStringLiteral("ID%1").arg(i, 3, 10, QLatin1Char('0'));
        // The path is resolved from the bare brand and model, while the record holds them filled
        // by Riempio to 50. Three digits keep the names distinct: i = 7 gives ID007.
        const auto percorso = acquisitions::RisolvoPercorso(QStringLiteral("BRAND"), QStringLiteral("MODEL"), s.testi[acquisitions::FILE]);
        // The order matters: percorso is tested before it is dereferenced, and a true result from
        // CreoCartellaDati counts as failure.
        if (!acquisitions::ScrivoScheda(s).ok || !percorso || acquisitions::CreoCartellaDati(*percorso))
            return false;
        QFile f(percorso->file);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenuto) != Dimensione)
            return false;
    }
    acquisitions::ChiudoArchivioAcquisizioni();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    if (!Semino()) {
        std::fprintf(stderr, "the archive could not be filled\n");
        return 1;
    }
    const QString esportazione = cartella.path() + QStringLiteral("/export");
    const QString semplice = cartella.path() + QStringLiteral("/plain");
    // QFile::copy does not create missing folders, so the target is made here, outside the timed
    // part.
    QDir().mkpath(semplice);
    // The folder choice is replaced by a function that sets the destination directly.
    screens::ArchAcq::SceltaCartella() = [&] { screens::CartellaEsportazione() = esportazione; };
    screens::ArchAcq schermo;
    for (int n = 0; n < schermo.ElencoEsi.ListCount(); ++n)
        schermo.ElencoEsi.setChecked(n, true);

    QElapsedTimer t;
    t.start();
    schermo.Esporto();
    // The time is taken before the copies are counted, so listing the folder does not add to it.
    const double export_ms = t.nsecsElapsed() / 1e6;
    const int copiati = int(QDir(esportazione).entryList(QDir::Files).size());

    t.restart();
    const QString dati = acquisitions::RadiceDati() + QStringLiteral("/BRAND/MODEL/");
    for (const QString &nome : QDir(dati).entryList(QDir::Files))
        QFile::copy(dati + nome, semplice + u'/' + nome);
    const double plain_ms = t.nsecsElapsed() / 1e6;
    std::printf("export of %d recordings of 1 MB: %d copied in %.1f ms; plain copy %.1f ms (ratio %.2f)\n",
                Registrazioni, copiati, export_ms, plain_ms, plain_ms > 0 ? export_ms / plain_ms : 0.0);
    // A short count fails the run; only the number of files is checked, not their bytes.
    return copiati == Registrazioni ? 0 : 1;
}
