#pragma once
// A small live chart of a calibration screen on its widgets: the plot area, its blank and
// scroll clips and, when the screen has them, the strip with the time axis under it and the
// strip with the value axis beside it. The small-chart step of the live data drives it.
//
// A calibration screen's small chart, from the screen's side:
// - at its load: PreparoSfondoGrafico (the blank clip), ecu::AzzeroPuntiVideata (no point,
//   window at 0) and ImpostoScala of its GraficoVideata with the channel's starting range;
// - for each live point: ecu::PassoGraficoVideata with this chart (and a second one sharing
//   the ring), which keeps the ring (AvanzoPuntoVideata), widens the channel's ranges
//   (AggiornoIntervalloCanale, with the scaling rule CalcoloScalaGrafico), re-fits them when
//   the window moves (AggiornoLimitiCanale) and draws through this view.
// None of this keeps a ring or computes a scale of its own.
#include "ecu/live/PassoGraficoVideata.h"

#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"

#include <QString>

#include <optional>

namespace charts {

// An axis strip with its axis line and what its ticks and labels follow.
struct AsseGrafico
{
    platform::PictureBox *striscia;
    platform::LineShape *linea;
    int tacche;
    int tick;
    QString formato;
};

class GraficoVideata final : public ecu::VistaGraficoVideata
{
public:
    // The plot area spans samples 0 to larghezza of the window.
    GraficoVideata(platform::PictureBox &area, platform::PictureClip &sfondo, platform::PictureClip &scorrimento,
                   double larghezza);

    // The time axis, redrawn in seconds when the window moves ("#0" labels whatever the
    // format given), and the value axis, redrawn with the range at every new scale.
    void ImpostoAsseTempo(const AsseGrafico &asse) { asseTempo_ = asse; }
    void ImpostoAsseValori(const AsseGrafico &asse) { asseValori_ = asse; }

    double LarghezzaScala() const override;
    void ScorroGrafico() override;
    void DisegnoAsseTempo(double basso, double alto) override;
    void ImpostoScala(double basso, double alto) override;
    void DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &punti, int recente,
                        int quale) override;
    void TraccioLinea(double x, double y) override;
    void DisegnoPunto(double x, double y) override;
    // The pen put at x, its height kept: the next line starts there.
    void PortoPennaX(double x);

private:
    platform::PictureBox &area_;
    platform::PictureClip &sfondo_;
    platform::PictureClip &scorrimento_;
    double larghezza_;
    std::optional<AsseGrafico> asseTempo_;
    std::optional<AsseGrafico> asseValori_;
};

} // namespace charts
