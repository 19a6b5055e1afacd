#pragma once
// What the installer sees of a programming run while it goes, looked at every quarter of a
// second of the fake clock and whenever a status text's enabling changes (the run disables
// the screen, the link the whole window as it links up): every status text the screen shows
// is drawn readable (the contrast of readable text), and the run's bar is on screen and
// moving: a busy bar, or a share that changes within two seconds.
#include "support/Leggibilita.h"

#include "platform/forms/Controls.h"

#include <QEvent>
#include <QObject>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace provacorsa {

class SondaCorsa final : public QObject
{
public:
    static constexpr int IntervalloMs = 250;
    static constexpr int FermoMassimoMs = 2000;

    SondaCorsa(std::initializer_list<platform::Label *> testi, platform::ProgressBar &barra) : testi_(testi), barra_(barra)
    {
        for (platform::Label *t : testi_)
            t->installEventFilter(this);
    }
    ~SondaCorsa() override
    {
        for (platform::Label *t : testi_)
            t->removeEventFilter(this);
    }

    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::EnabledChange)
            for (platform::Label *t : testi_)
                if (t == oggetto && !t->isEnabled())
                    Leggibile(*t, QStringLiteral("disabled"));
        return false;
    }

    // One look at the screen: inCorsa says whether its run goes on.
    void Campiono(bool inCorsa)
    {
        ++campioni_;
        if (!inCorsa) {
            fermo_ = 0;
            ultimoValore_ = -1;
            return;
        }
        ++inCorsa_;
        for (platform::Label *t : testi_)
            Leggibile(*t, QStringLiteral("look %1").arg(campioni_));
        if (barra_.isHidden()) {
            difetti_ << QStringLiteral("look %1: no bar (%2)").arg(campioni_).arg(Testi());
            return;
        }
        const bool occupata = barra_.minimum() == 0 && barra_.maximum() == 0;
        occupate_ += occupata ? 1 : 0;
        if (occupata || barra_.value() != ultimoValore_) {
            fermo_ = 0;
            if (!occupata && ultimoValore_ >= 0)
                ++avanzamenti_;
        } else if ((fermo_ += IntervalloMs) > FermoMassimoMs) {
            difetti_ << QStringLiteral("look %1: the bar stands at %2 (%3)").arg(campioni_).arg(barra_.value()).arg(Testi());
            fermo_ = 0;
        }
        ultimoValore_ = occupata ? -1 : barra_.value();
    }

    QStringList Difetti() const { return difetti_; }
    // Looks while the run went on, of them with the busy bar, and the share's moves.
    int InCorsa() const { return inCorsa_; }
    int Occupate() const { return occupate_; }
    int Avanzamenti() const { return avanzamenti_; }

private:
    void Leggibile(platform::Label &t, const QString &quando)
    {
        if (!t.Caption().isEmpty() && testsupport::ContrastoDisegnato(t) < 4.5)
            difetti_ << QStringLiteral("%1: \"%2\" is not readable").arg(quando, t.Caption());
    }

    QString Testi() const
    {
        QStringList t;
        for (platform::Label *l : testi_)
            t << l->Caption();
        return t.join(QStringLiteral(" / "));
    }

    std::vector<platform::Label *> testi_;
    platform::ProgressBar &barra_;
    QStringList difetti_;
    int campioni_ = 0, inCorsa_ = 0, occupate_ = 0, avanzamenti_ = 0, fermo_ = 0, ultimoValore_ = -1;
};

} // namespace provacorsa
