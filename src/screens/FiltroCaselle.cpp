/*
 * Filters the keys typed into numeric text boxes, tests whether a text is a number and pads it for
 * display. The key code is rewritten in place, and only a blank changes the box itself. The
 * separator the filter lets in is one the number test accepts.
 */
#include "screens/FiltroCaselle.h"

#include "shell/Stato.h"

namespace screens {

void FiltroCasellaNumerica(platform::TextBox &casella, int &tasto, SegnoMeno meno, bool decimali)
{
    // Handled before the lock is looked at, so Enter still becomes Tab in a locked box.
    if (tasto == 13) {
        tasto = 9;
        return;
    }
    const bool bloccata = casella.Locked();
    const QChar sep = shell::stato().SeparatoreDecimale;
    // The text the key lands in: a selected part is replaced by it.
    QString testo = casella.Text();
    // With "-5" fully selected the remainder is empty, so a new minus passes under either rule
    // that admits one.
    if (casella.hasSelectedText())
        testo.remove(casella.selectionStart(), casella.selectedText().size());
    if (tasto == 32) {
        if (!bloccata)
            casella.setText(QString());
        tasto = 0;
    } else if (tasto == '-') {
        const bool ammesso = meno == SegnoMeno::CasellaVuota ? testo.trimmed().isEmpty()
                           : meno == SegnoMeno::UnoSolo      ? !testo.contains(u'-')
                                                             : false;
        if (bloccata || !ammesso)
            tasto = 0;
    } else if (tasto == '.' || tasto == ',') {
        tasto = (decimali && !bloccata && !testo.contains(sep)) ? int(sep.unicode()) : 0;
    } else if (tasto == 8 || (tasto >= '0' && tasto <= '9')) {
        if (bloccata)
            tasto = 0;
    } else {
        tasto = 0;
    }
}

bool TestoNumerico(const QString &testo)
{
    QString t = testo.trimmed();
    if (t.isEmpty())
        return false;
    // Read as the boxes' numbers are read: the locale's separator or a comma stands for ".".
    t.replace(shell::stato().SeparatoreDecimale, u'.');
    t.replace(u',', u'.');
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

QString AllineatoA(const QString &testo, int lunghezza)
{
    return testo.size() >= lunghezza ? testo : QString(lunghezza - testo.size(), u' ') + testo;
}

} // namespace screens
