// Renders a strip chart and a small chart offscreen and writes them as PNG files into the
// folder named by GRAFICI_PNG (a temporary folder otherwise), then reads the files back.
#include "AmbienteGrafici.h"
#include "Pannello.h"
#include "Pixel.h"

#include "charts/GraficoVideata.h"
#include "ecu/live/PassoGraficoVideata.h"
#include "support/TempFolder.h"

#include <QDir>

#include <cmath>

namespace charttests {
namespace {

using ecu::statoLive;
using platform::colour::Black;
using platform::colour::White;

// Both tests paint a Pannello in memory, let Salvo write it and load it again, and hand the loaded
// picture to Controllo, which counts pixels by colour. What is judged is therefore the stored file
// and not the widget.
class Immagini : public AmbienteGrafici
{
protected:
    testsupport::TempFolder temporanea;

    // An unset variable and an empty one read alike here, as an empty string. A named folder is
    // created with its missing parents, since saving a PNG creates no folder.
    QString Cartella() const
    {
        const QString data = qEnvironmentVariable("GRAFICI_PNG");
        if (data.isEmpty())
            return temporanea.path();
        QDir().mkpath(data);
        return data;
    }
    // Written and read back: what an installer would see.
    QImage Salvo(Pannello &p, const QString &nome)
    {
        const QString file = QDir(Cartella()).filePath(nome);
        EXPECT_TRUE(p.Immagine().save(file, "PNG"));
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    // The counts are lower bounds, so small differences in line drawing do not fail the test.
    // Black must cover more than half of the plot: 300 by 200 pixels would need over 30000.
    static void Controllo(Pannello &p, const QImage &img)
    {
        const QRect grafico = p.GraficoC.geometry();
        EXPECT_GT(InRettangolo(img, grafico, Black), grafico.width() * grafico.height() / 2) << "black plot";
        EXPECT_GT(InRettangolo(img, grafico, Pannello::Giallo), 200) << "yellow trace";
        EXPECT_GT(InRettangolo(img, grafico, White), 500) << "white grid";
        EXPECT_GT(InRettangolo(img, p.BoxScalaY.geometry(), Pannello::Blu), 100) << "blue value axis";
        EXPECT_GT(InRettangolo(img, p.BoxScalaX.geometry(), Pannello::Blu), 100) << "blue time axis";
    }
};

// An engine-speed-like trace.
double Giri(int n)
{
    // Stays between 700 and 4300 (2500 plus or minus 1800), with periods of about 157 and 25
    // samples.
    return 2500 + 1500 * std::sin(n / 25.0) + 300 * std::sin(n / 4.0);
}

TEST_F(Immagini, StripChartAfterAWindowMove)
{
    Pannello p;
    // The window at samples 50 to 350 at 100 ms: 5 to 35 s; the engine speed's range fitted.
    double minimo = Giri(50), massimo = Giri(50);
    for (int n = 50; n <= 350; ++n) {
        minimo = std::min(minimo, Giri(n));
        massimo = std::max(massimo, Giri(n));
    }
    double basso = 0, alto = 0;
    ecu::CalcoloScalaGrafico(minimo, massimo, 2, 10, basso, alto);
    // Sample 50 falls at x 0 and sample 350 at x 300, hence the n - 50 below.
    p.Preparo(basso, alto, 0, 300, 5, 35);
    p.GraficoC.PSet(0, Giri(50));
    for (int n = 51; n <= 350; ++n)
        p.GraficoC.LineTo(n - 50, Giri(n));

    Controllo(p, Salvo(p, QStringLiteral("grafico.png")));
}

TEST_F(Immagini, SmallChartAfter400PointsContinuesFromTheMiddle)
{
    Pannello p(4500, 2250);
    platform::PictureClip scorrimento;
    charts::GraficoVideata grafico(p.GraficoC, p.Cancella, scorrimento, 100);
    grafico.ImpostoAsseTempo({&p.BoxScalaX, &p.ScalaX, 10, 5, QString()});
    grafico.ImpostoAsseValori({&p.BoxScalaY, &p.ScalaY, 10, 0, QStringLiteral("#0")});
    ecu::AzzeroPuntiVideata();
    // At 100 ms a sample, the window's 100 points span the 10 s given to the time axis.
    ecu::ImpostoTempoAcqDati([] { return 100; });
    grafico.ImpostoScala(0, 1000);
    charts::PosizionoLineeOrizzontali(p.GraficoC, 10, p.GrigliaH, White);
    charts::PosizionoLineeVerticali(p.GraficoC, 5, 0, 100, p.GrigliaV, White);
    grafico.DisegnoAsseTempo(0, 10);

    // 401 points, numbered 0 to 400, between 100 and 800 on the 0 to 1000 scale. The window starts
    // at 350 by the end, so the last point stands at x 400 - 350 = 50, the middle of the window.
    for (int n = 0; n <= 400; ++n)
        ecu::PassoGraficoVideata({{grafico, ecu::Canale::Lambda1, 0, 450 + 350 * std::sin(n / 6.0)}});

    EXPECT_EQ(statoLive().InizioFinestra, 350);
    EXPECT_EQ(p.GraficoC.CurrentX, 50);
    const QImage img = Salvo(p, QStringLiteral("grafico-videata.png"));
    Controllo(p, img);
    // Starting 2 pixels past the middle leaves out the end of the trace itself.
    const QRect destra = p.GraficoC.geometry().adjusted(p.GraficoC.width() / 2 + 2, 0, 0, 0);
    EXPECT_EQ(InRettangolo(img, destra, Pannello::Giallo), 0) << "the right half waits for the next points";
}

} // namespace
} // namespace charttests
