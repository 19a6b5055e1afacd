#pragma once
// State of the chart screen that other parts of the charts read: the panel table laid out at
// every resize, the most channels the settings may show, the toolbar command waiting for an
// idle link and the recording's file, pre-start option and lines not yet written. One struct,
// one accessor, one reset.
#include <QByteArray>
#include <QString>

#include <functional>

#include <array>
#include <cstdint>

namespace charts {

// One entry of the panel table, in twips.
struct RettangoloGrafico
{
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;

    bool operator==(const RettangoloGrafico &) const = default;
};

struct StatoGrafici
{
    // Entry c - 1 gives the size of each panel when c charts are in use; with three or four
    // charts panel n takes the place of entry n, with one or two those of entries 0 and 1.
    std::array<RettangoloGrafico, 4> LayoutGrafici{};
    std::int16_t MaxCanaliVisibili = 0;
    QString TastoDifferito;
    bool NoDatiPreStart = false;

    // The recording file as the settings name it ("" when none) and as a path of this file
    // system.
    QString FileRegistrazione;
    QString PercorsoRegistrazione;
    // Sample lines a flush could not write, in order; they go first at the next flush. The
    // failure is told once per run of failed flushes.
    QByteArray RigheNonScritte;
    int NumeroRigheNonScritte = 0;
    bool ErroreScritturaSegnalato = false;
    // The block of one flush, reused so that a flush allocates nothing once it has grown.
    QByteArray Blocco;
    // The recording of a sheet the installer replaced, kept aside (FileDaParte) until the
    // new recording of its file (FileSostituito) has written its first sample line.
    QString FileSostituito;
    QString FileDaParte;
    // What puts the replaced sheet back when its recording takes its name back.
    std::function<void()> SchedaSostituita;

    void reset() { *this = StatoGrafici(); }
};

StatoGrafici &statoGrafici();

// One selection slot of the chart record as the chart screen's load writes it.
struct SlotPredefinito
{
    int canale;
    int tipo;   // shown
    int flag;   // stored
};

// The default selection of slots 0 to 29 for the model in use: slot 24 holds the estimated
// petrol pressure in the TKR and TKR+HVP models and is empty in the others.
std::array<SlotPredefinito, 30> SelezionePredefinita();

// Writes the default selection into ecu::stato().CanaliSelezionati and returns the number of
// slots it shows.
int ImpostoSelezionePredefinita();

} // namespace charts
