// Fills an archive with 10 000 data sheets (100 brands of 100 models), opens the data sheet
// offscreen and times its list rebuild, which runs at every character typed in the brand or
// model box, beside the 100 ms a keystroke may take: with both boxes empty (every sheet
// listed, the worst case), with a brand's first letter, a whole brand, and a brand and model.
#include "../Corsa.h"

#include "acquisitions/ArchivioDati.h"
#include "screens/acquisitions/Memorf.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int Marche = bench::Volte(100, 5);
const int Modelli = bench::Volte(100, 5);

bool Semino(const QString &cartella)
{
    if (!acquisitions::AproArchivioAcquisizioni(cartella, QString::fromLatin1(acquisitions::NomeArchivio)))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(acquisitions::ConnessioneArchivio));
        db.transaction();
        for (int b = 0; b < Marche; ++b)
            for (int m = 0; m < Modelli; ++m) {
                acquisitions::SchedaArchivio s;
                s.testi[acquisitions::MARCA] = acquisitions::Riempio(QStringLiteral("BRAND%1").arg(b, 3, 10, QLatin1Char('0')), 50);
                s.testi[acquisitions::MODELLO] = acquisitions::Riempio(QStringLiteral("Model %1").arg(m, 3, 10, QLatin1Char('0')), 50);
                s.testi[acquisitions::FILE] = QStringLiteral("ID%1").arg(b * Modelli + m, 5, 10, QLatin1Char('0'));
                if (!acquisitions::ScrivoScheda(s).ok)
                    return false;
            }
        db.commit();
    }
    acquisitions::ChiudoArchivioAcquisizioni();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    if (!Semino(cartella.path())) {
        std::fprintf(stderr, "the archive could not be filled\n");
        return 1;
    }
    screens::Memorf schermo;
    const struct
    {
        const char *marca;
        const char *modello;
    } casi[] = {{"", ""}, {"B", ""}, {"BRAND050", ""}, {"BRAND050", "Model 05"}};
    std::printf("data sheet list rebuild, %d sheets (one keystroke may take 100 ms):\n", Marche * Modelli);
    for (const auto &c : casi) {
        schermo.FiltroAttivo = false;
        schermo.Inf_Scheda(acquisitions::MARCA).setText(QString::fromLatin1(c.marca));
        schermo.Inf_Scheda(acquisitions::MODELLO).setText(QString::fromLatin1(c.modello));
        schermo.FiltroAttivo = true;
        double migliore = 1e9;
        for (int n = 0; n < 5; ++n) {
            QElapsedTimer t;
            t.start();
            schermo.RicostruiscoElenco();
            migliore = std::min(migliore, t.nsecsElapsed() / 1e6);
        }
        std::printf("  brand \"%s\", model \"%s\": %d lines in %.2f ms (%.3f of 100 ms)\n", c.marca, c.modello,
                    schermo.ElencoEsi.ListCount(), migliore, migliore / 100.0);
    }
    return 0;
}
