#pragma once
// The frame both throttle screens lay out alike (sizes in twips): in BoxTPS the two sensor
// options and the diagnosis box, then four value rows (the captions LabTarTPS, the value of
// row k at PostoDatoTPS(k)); under them the calibration area P_TPS with its title, the chart
// (the value strip on the left with its axis line, the plot area, the sample strip under it),
// a column of buttons right of the chart and the instruction line under it. The lines over
// the plot, the warning label and the values themselves are each screen's own.
#include "platform/forms/Forms.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"

#include <QRect>

namespace screens {

struct TelaioTPS
{
    platform::Frame &BoxTPS;
    platform::ControlArray<platform::OptionButton> &AbilSensTPS;
    platform::CheckBox &AbilDiagnosi;
    platform::ControlArray<platform::Label> &LabTarTPS;
    platform::Panel &P_TPS;
    platform::Label &NomeTPS;
    platform::Label &Msg_TPS;
    platform::PictureBox &GraficoTPS;
    platform::PictureBox &BoxScalaXTPS;
    platform::PictureBox &BoxScalaYTPS;
    platform::LineShape &ScalaXTPS;
    platform::LineShape &ScalaYTPS;
};

constexpr int LarghezzaBoxTPS = 9600;

// Creates and places what the frame names: the diagnosis box disabled and hidden, the area
// disabled and hidden, the plot area black with blue axis lines.
void CreoTelaioTPS(const TelaioTPS &t);

// Where the value of row k (0..3) stands in BoxTPS.
QRect PostoDatoTPS(int k);
// Where button riga (0, 1) of the column right of the chart stands in P_TPS.
QRect PostoTastoTPS(int riga);

// The empty chart taken as its blank background, the sample axis from inizio to fine under
// it, the scale (300 samples wide, 0..1024 converter counts with 1024 at the top) and the
// value axis: ticks and formats of the live catalogue's sample and throttle channels.
void PreparoGraficoTPS(const TelaioTPS &t, platform::PictureClip &cancella, double inizio, double fine);

} // namespace screens
