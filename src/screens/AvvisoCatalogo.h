#pragma once
// A screen's watch over the sensor catalogue: an open of the catalogue that fails while the
// screen is open leaves its lists empty and its values the program's own, so it is told,
// naming the file and the reason, once for the screen's opening. The notice goes to the main
// window, which shows it once the event in hand is over (never inside an answer).
#include <QString>

namespace screens {

class AvvisoCatalogo
{
public:
    // chiave: the text of [SEGNALAZIONI] that tells what stays empty, %1 the file, %2 the
    // reason. The failures counted so far are not this screen's.
    explicit AvvisoCatalogo(const char *chiave);

    // After a lookup: a failed open since the screen opened is told, the first time only.
    void Segnalo();

private:
    QString chiave_;
    int guasti_;
    bool segnalato_ = false;
};

} // namespace screens
