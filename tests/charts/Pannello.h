#pragma once
// A strip chart as the chart screen lays one out: the value strip on the left with its axis
// line, the plot area with its dotted grid, the time strip under it, and the blank clip.
// Shared by the chart tests and the chart benchmark.
#include "charts/Disegno.h"

#include "platform/forms/ControlArray.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"

#include <QPalette>
#include <QWidget>

namespace charttests {

class Pannello : public QWidget
{
public:
    static constexpr platform::Colour Sfondo = 0xC0C0C0;   // the screen's back colour
    static constexpr platform::Colour Blu = platform::Rgb(0, 0, 255);
    static constexpr platform::Colour Giallo = platform::Rgb(255, 255, 0);

    platform::PictureBox BoxScalaY{this};
    platform::PictureBox GraficoC{this};
    platform::PictureBox BoxScalaX{this};
    platform::LineShape ScalaY{&BoxScalaY};
    platform::LineShape ScalaX{&BoxScalaX};
    platform::ControlArray<platform::LineShape> GrigliaH{QStringLiteral("GrigliaH")};
    platform::ControlArray<platform::LineShape> GrigliaV{QStringLiteral("GrigliaV")};
    platform::PictureClip Cancella;

    // A plot area of the given size in twips, with grid elements for 10 and 6 divisions.
    explicit Pannello(int larghezza = 9000, int altezza = 3000, int lineeH = 9, int lineeV = 5)
    {
        using namespace platform;
        constexpr int LarghezzaY = 705;
        constexpr int AltezzaX = 495;
        constexpr int Margine = 300;
        const int ax = twipsToPixels(LarghezzaY + larghezza + Margine);
        const int ay = twipsToPixels(Margine + altezza + AltezzaX);
        resize(ax, ay);
        setAutoFillBackground(true);
        QPalette sfondo = palette();
        sfondo.setColor(QPalette::Window, toQColor(Sfondo));
        setPalette(sfondo);
        BoxScalaX.Move(LarghezzaY - AltezzaX, Margine + altezza, AltezzaX + larghezza + Margine, AltezzaX);
        BoxScalaY.Move(0, 0, LarghezzaY, Margine + altezza + 150);
        BoxScalaY.raise();
        GraficoC.Move(LarghezzaY, Margine, larghezza, altezza);
        for (PictureBox *striscia : {&BoxScalaY, &BoxScalaX}) {
            striscia->setBackColor(Sfondo);
            striscia->setFont(charts::FontAssi());
            striscia->Cls();
        }
        ScalaY.setPoints(675, Margine, 675, Margine + altezza);
        ScalaY.setBorderColor(Blu);
        ScalaX.setPoints(AltezzaX, 30, AltezzaX + larghezza, 30);
        ScalaX.setBorderColor(Blu);
        GraficoC.setBackColor(colour::Black);
        GraficoC.setForeColor(Giallo);
        GraficoC.Cls();
        GraficoC.Scale(0, 100, 300, 0);
        for (int k = 0; k < lineeH; ++k)
            Griglia(GrigliaH.Load(k, &GraficoC));
        for (int k = 0; k < lineeV; ++k)
            Griglia(GrigliaV.Load(k, &GraficoC));
        charts::PreparoSfondoGrafico(GraficoC, Cancella);
    }

    // What a window move does to one chart: scale, grid, the time axis and the value axis.
    void Preparo(double basso, double alto, double inizio, double fine, double secondi0, double secondi1)
    {
        charts::ImpostoScalaGrafico(GraficoC, basso, alto, inizio, fine, 1, Cancella);
        charts::PosizionoLineeOrizzontali(GraficoC, 10, GrigliaH, platform::colour::White);
        charts::PosizionoLineeVerticali(GraficoC, 6, inizio, fine, GrigliaV, platform::colour::White);
        charts::DisegnoAsseOrizzontale(BoxScalaX, ScalaX, secondi0, secondi1, ScalaX.BorderColor(), 6, 10,
                                       QStringLiteral("#0"));
        charts::DisegnoAsseVerticale(BoxScalaY, ScalaY, basso, alto, ScalaY.BorderColor(), 1, 10, 10,
                                     QStringLiteral("#0"));
    }

    // The panel as it shows, lines included.
    QImage Immagine() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }

private:
    static void Griglia(platform::LineShape &linea)
    {
        linea.setBorderStyle(platform::LineShape::LineStyle::Dot);
        linea.setVisible(false);
    }
};

} // namespace charttests
