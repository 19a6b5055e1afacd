#pragma once
// What the online screens with start reads and a live poll set at their load: the start list,
// the periodic list and the small lambda-1 chart.
#include "charts/GraficoVideata.h"
#include "ecu/lambda/SetLambda.h"
#include "platform/forms/PictureBox.h"

#include <QByteArray>

#include <initializer_list>
#include <vector>

namespace screens {

// The start reads into SequenzaMessaggi, each with this time-out, the list ended after them
// and its position at 0 (the send timer sends them before any periodic request).
void ImpostoLetture(const std::vector<ecu::VoceLista> &letture, int timeOutMs);

// The periodic list: the framed requests of these payloads from entry 0, the others emptied,
// sent every intervalloMs, each answer awaited timeOutMs.
void ImpostoCiclici(std::initializer_list<QByteArray> payload, int intervalloMs, int timeOutMs);

// The small chart of lambda 1 at a screen's load: no point yet, channel 5 from 0 to massimo,
// the blank clip taken and the chart's scale set.
void PreparoGraficoLambda(charts::GraficoVideata &grafico, platform::PictureBox &area, platform::PictureClip &sfondo,
                          double massimo);

} // namespace screens
