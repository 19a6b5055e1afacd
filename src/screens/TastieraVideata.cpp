#include "screens/TastieraVideata.h"

#include "link/Avvisi.h"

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
    QWidget *fuoco = QApplication::focusWidget();
    if (fuoco && videata_.isAncestorOf(fuoco))
        fuoco_ = fuoco;
    videata_.setEnabled(false);
}

void TastieraVideata::Abilito()
{
    videata_.setEnabled(true);
    QWidget *fuoco = QApplication::focusWidget();
    if (fuoco && (fuoco == &videata_ || videata_.isAncestorOf(fuoco)))
        return;
    ripristino_ = true;
    if (fuoco_ && fuoco_->isEnabled() && fuoco_->isVisible())
        fuoco_->setFocus(Qt::OtherFocusReason);
    else
        videata_.setFocus(Qt::OtherFocusReason);
    ripristino_ = false;
}

} // namespace screens
