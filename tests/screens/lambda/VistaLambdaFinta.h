/*
 * Records in maps what the display routine asks of a screen's controls, so that a test can read
 * the outcome without any widget. Setters store the last value under control and index, and the
 * routine's own questions about options and texts are answered from those same maps.
 */
#pragma once
// A stand-in of a lambda screen's probe area for the tests of the display routine and the
// self-learning.
#include "screens/lambda/Lambda.h"

#include <QColor>

#include <map>
#include <tuple>

namespace screens {

// The controls of a lambda screen as the display routine leaves them.
class VistaLambdaFinta : public VistaLambda
{
public:
    std::map<std::tuple<OpzioneLambda, int>, int> bottone;   // -1 cleared
    std::map<std::tuple<ControlloLambda, int>, bool> abilitato, visibile;
    std::map<int, QColor> colore;
    // Starts with one caption, spaces included, for code that reads the label before writing it.
    std::map<TestoLambda, QString> testi{{TestoLambda::LabTarLambda1, QStringLiteral(" Threshold calibration ")}};
    int azzeramenti = 0;

    QString Sezione() const override { return QStringLiteral("T_Lambda"); }
    void SelezionoOpzione(OpzioneLambda c, int s, int b) override { bottone[{c, s}] = b; }
    void AzzeroOpzione(OpzioneLambda c, int s) override
    {
        bottone[{c, s}] = -1;
        ++azzeramenti;
    }
    bool OpzioneSelezionata(OpzioneLambda c, int s) const override
    {
        const auto i = bottone.find({c, s});
        // An option never touched and one cleared to -1 both count as not selected; button 0
        // counts as selected.
        return i != bottone.end() && i->second >= 0;
    }
    void Abilito(ControlloLambda c, int i, bool a) override { abilitato[{c, i}] = a; }
    void Mostro(ControlloLambda c, int i, bool v) override { visibile[{c, i}] = v; }
    void ColoroSonda(int s, const QColor &c) override { colore[s] = c; }
    void ImpostoTesto(TestoLambda t, const QString &v) override { testi[t] = v; }
    QString Testo(TestoLambda t) const override
    {
        const auto i = testi.find(t);
        return i == testi.end() ? QString() : i->second;
    }
    int LunghezzaMassima(TestoLambda t) const override { return t == TestoLambda::SogliaLH ? 5 : 6; }

    // at() throws for a control the routine never set, so a test cannot mistake it for false.
    bool Acceso(ControlloLambda c, int i) const { return abilitato.at({c, i}); }
    bool Visto(ControlloLambda c, int i) const { return visibile.at({c, i}); }
};

} // namespace screens
