/*
 * Follows the link's signal by disabling or enabling one screen, carrying the keyboard focus from
 * one step to the other in fuoco_.
 */
#include "screens/TastieraVideata.h"

#include "kline/Avvisi.h"
#include "platform/forms/Control.h"

#include <QApplication>

namespace screens {

TastieraVideata::TastieraVideata(QWidget &videata) : videata_(videata)
{
    videata.setFocusPolicy(Qt::StrongFocus);
    QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, &videata, [this](bool abilitata) {
        if (abilitata)
            Abilito();
        else
            Disabilito();
    });
}

void TastieraVideata::Disabilito()
{
    platform::disableKeepingFocus(videata_, fuoco_);
}

void TastieraVideata::Abilito()
{
    ripristino_ = true;
    if (!platform::enableGivingFocusBack(videata_, fuoco_)) {
        QWidget *fuoco = QApplication::focusWidget();
        // Focus already on the screen or inside it is left alone; otherwise the screen takes it,
        // muted so that no focus handler runs.
        if (!fuoco || (fuoco != &videata_ && !videata_.isAncestorOf(fuoco))) {
            const platform::FocusMuted quieto;
            videata_.setFocus(Qt::OtherFocusReason);
        }
    }
    ripristino_ = false;
}

} // namespace screens
