/*
 * Builds the controls the throttle screens share and prepares their empty chart. The controls
 * belong to the calling screen and arrive as references, so nothing is owned or kept here.
 * CreoTelaioTPS runs first, because PreparoGraficoTPS draws on the boxes and axis lines it has
 * placed.
 */
#include "screens/sensors/TelaioTPS.h"

#include "charts/Disegno.h"
#include "ecu/live/DatiLive.h"
#include "screens/sensors/ApprendimentoTPS.h"
#include "screens/sensors/SensoriComune.h"

namespace screens {

// Two columns 4500 apart and rows 450 apart, filled left to right: k = 3 gives column 1, row 1, so
// x = 7500 and y = 1650.
QRect PostoDatoTPS(int k)
{
    return {(k % 2) * 4500 + 300 + 2700, 1200 + (k / 2) * 450, 1300, 400};
}

QRect PostoTastoTPS(int riga)
{
    // Rows step by 600 and a button is 450 high, which leaves 150 between the two.
    return {LarghezzaAsseY + LarghezzaGrafico + 100, TopGrafico + riga * 600, 1850, 450};
}

void CreoTelaioTPS(const TelaioTPS &t)
{
    t.BoxTPS.setWidth(LarghezzaBoxTPS);
    t.BoxTPS.setHeight(AltezzaBoxTPS);
    t.AbilSensTPS.Load(0, &t.BoxTPS).Move(300, 350, 3800, AltezzaRiga);
    t.AbilSensTPS.Load(1, &t.BoxTPS).Move(300, 720, 3800, AltezzaRiga);
    t.AbilDiagnosi.setParent(&t.BoxTPS);
    t.AbilDiagnosi.Move(4500, 350, 4900, AltezzaRiga);
    t.AbilDiagnosi.setEnabled(false);
    t.AbilDiagnosi.setVisible(false);
    for (int k = 0; k < 4; ++k) {
        // The caption is placed from its value's rectangle, so moving PostoDatoTPS moves both;
        // 2600 wide from 2700 to the left, it ends 100 short of the value.
        const QRect dato = PostoDatoTPS(k);
        t.LabTarTPS.Load(k, &t.BoxTPS).Move(dato.x() - 2700, dato.y() + 40, 2600, AltezzaRiga);
    }

    t.P_TPS.setParent(&t.BoxTPS);
    t.P_TPS.Move(100, TopPannello, LarghezzaBoxTPS - 200, AltezzaPannello);
    t.NomeTPS.setParent(&t.P_TPS);
    t.NomeTPS.setAlignment(Qt::AlignCenter);
    t.NomeTPS.Move(LarghezzaAsseY, 0, LarghezzaGrafico, 280);
    t.Msg_TPS.setParent(&t.P_TPS);
    t.Msg_TPS.setWordWrap(true);
    t.Msg_TPS.Move(300, TopGrafico + AltezzaGrafico + AltezzaAsseX + 50, LarghezzaBoxTPS - 800, 500);

    // The value strip starts 300 above the plot, so its axis line, drawn from 300 down, begins
    // level with the plot's top edge.
    const int topStriscia = TopGrafico - 300;
    t.BoxScalaYTPS.setParent(&t.P_TPS);
    t.BoxScalaYTPS.Move(0, topStriscia, LarghezzaAsseY, 300 + AltezzaGrafico + 150);
    t.GraficoTPS.setParent(&t.P_TPS);
    t.GraficoTPS.Move(LarghezzaAsseY, TopGrafico, LarghezzaGrafico, AltezzaGrafico);
    t.BoxScalaXTPS.setParent(&t.P_TPS);
    // Shifted left by AltezzaAsseX, the same offset at which its axis line starts, so sample 0
    // falls under the plot's left edge.
    t.BoxScalaXTPS.Move(LarghezzaAsseY - AltezzaAsseX, TopGrafico + AltezzaGrafico,
                        AltezzaAsseX + LarghezzaGrafico + 300, AltezzaAsseX);
    // The two strips overlap at the lower left corner; without this the sample strip, parented
    // later, would cover the foot of the value strip.
    t.BoxScalaYTPS.raise();
    t.ScalaYTPS.setPoints(675, 300, 675, 300 + AltezzaGrafico);
    t.ScalaXTPS.setPoints(AltezzaAsseX, 30, AltezzaAsseX + LarghezzaGrafico, 30);
    for (platform::LineShape *asse : {&t.ScalaXTPS, &t.ScalaYTPS})
        asse->setBorderColor(platform::colour::Blue);
    t.GraficoTPS.setBackColor(platform::colour::Black);
    t.GraficoTPS.Cls();
    t.P_TPS.setEnabled(false);
    t.P_TPS.setVisible(false);
}

void PreparoGraficoTPS(const TelaioTPS &t, platform::PictureClip &cancella, double inizio, double fine)
{
    const auto &catalogo = ecu::statoLive().CatalogoCanali;
    const auto &campioni = catalogo[ecu::Canale::CAMPIONI];
    const auto &tps = catalogo[ecu::Canale::TPS];
    // The larger value comes first as the top, so readings grow upwards: 512 counts lie at half
    // height. The width stays at 300 samples whatever inizio and fine label.
    t.GraficoTPS.Scale(0, ScalaConteggiTPS, CampioniGraficoTPS, 0);
    charts::PreparoSfondoGrafico(t.GraficoTPS, cancella);
    charts::DisegnoAsseOrizzontale(t.BoxScalaXTPS, t.ScalaXTPS, inizio, fine, t.ScalaXTPS.BorderColor(), campioni.Tacche,
                                   campioni.Tick, QStringLiteral("#0"));
    charts::ImpostoScalaGrafico(t.GraficoTPS, 0, ScalaConteggiTPS, 0, CampioniGraficoTPS, 1, cancella);
    charts::DisegnoAsseVerticale(t.BoxScalaYTPS, t.ScalaYTPS, 0, ScalaConteggiTPS, t.ScalaYTPS.BorderColor(), 1,
                                 tps.Tacche, tps.Tick, tps.Formato);
}

} // namespace screens
