/*
 * Puts the small live chart's drawing orders onto its widgets, handing axes, scale and traces to
 * the shared drawing functions and single lines or points straight to the plot area. ImpostoScala
 * has to come first, because the later coordinates and the widths read back from the area are in
 * the scale it sets. An axis that was never supplied is skipped.
 */
#include "charts/GraficoVideata.h"

#include "charts/Disegno.h"
#include "charts/Traccia.h"

namespace charts {

GraficoVideata::GraficoVideata(platform::PictureBox &area, platform::PictureClip &sfondo,
                               platform::PictureClip &scorrimento, double larghezza)
    : area_(area), sfondo_(sfondo), scorrimento_(scorrimento), larghezza_(larghezza)
{
}

double GraficoVideata::LarghezzaScala() const
{
    return area_.ScaleWidth();
}

// With a scale 300 wide, a pen left at x = 300 resumes at 150, so the next TraccioLinea joins the
// shifted trace.
void GraficoVideata::ScorroGrafico()
{
    ScorroImmagine(area_, scorrimento_);
    // The pen stays on the last point drawn, which has moved with the drawing.
    area_.CurrentX -= area_.ScaleWidth() / 2.0;
}

void GraficoVideata::DisegnoAsseTempo(double basso, double alto)
{
    if (asseTempo_)
        DisegnoAsseOrizzontale(*asseTempo_->striscia, *asseTempo_->linea, basso, alto,
                               asseTempo_->linea->BorderColor(), asseTempo_->tacche, asseTempo_->tick,
                               QString::fromLatin1(FormatoAsseTempo));
}

void GraficoVideata::ImpostoScala(double basso, double alto)
{
    ImpostoScalaGrafico(area_, basso, alto, 0, larghezza_, 1, sfondo_);
    if (asseValori_)
        DisegnoAsseVerticale(*asseValori_->striscia, *asseValori_->linea, basso, alto,
                             asseValori_->linea->BorderColor(), 1, asseValori_->tacche, asseValori_->tick,
                             asseValori_->formato);
}

void GraficoVideata::DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &punti,
                                    int recente, int quale)
{
    // The qualifier is needed: the member of the same name hides the free function.
    charts::DisegnoTraccia(punti, recente, area_, quale);
}

void GraficoVideata::TraccioLinea(double x, double y)
{
    area_.LineTo(x, y);
}

void GraficoVideata::DisegnoPunto(double x, double y)
{
    area_.PSet(x, y);
}

void GraficoVideata::PortoPennaX(double x)
{
    area_.CurrentX = x;
}

} // namespace charts
