#pragma once
// A plot area that writes down what it is asked to draw, for the trace and history readers.
#include <QString>

#include <string>
#include <vector>

namespace charttests {

struct AreaFinta
{
    std::vector<std::string> chiamate;
    double CurrentX = -1;
    double CurrentY = -1;

    void PSet(double x, double y) { chiamate.push_back("punto " + Testo(x) + "," + Testo(y)); }
    void Line(double x1, double y1, double x2, double y2)
    {
        chiamate.push_back("linea " + Testo(x1) + "," + Testo(y1) + "-" + Testo(x2) + "," + Testo(y2));
    }
    static std::string Testo(double v) { return QString::number(v).toStdString(); }
};

} // namespace charttests
