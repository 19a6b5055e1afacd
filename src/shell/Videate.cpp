/*
 * Turns values, state codes and text keys into what a screen shows: captions with step numbers
 * filled in, list positions, and the colours of lamps, cells and message lines. The colour choices
 * are plain functions returning 0x00BBGGRR numbers, and separate functions apply them to a widget
 * by changing a copy of its palette and setting it back. Each combo box search copies the entries
 * into a list in order and hands it to the overload that does the comparing, so the index found
 * fits the box too. Step texts and the item-data search also depend on the shell state read
 * through stato().
 */
#include "Videate.h"

#include "Conversioni.h"
#include "Stato.h"
#include "Testi.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace shell {

namespace {

// A null testo leaves the text colour as it was. Background and text are each set under two
// palette roles because labels paint with Window and WindowText, while input fields use Base and
// Text.
void ImpostoColori(QWidget &controllo, std::uint32_t sfondo, const std::uint32_t *testo)
{
    QPalette tavolozza = controllo.palette();
    tavolozza.setColor(QPalette::Window, ColoreQt(sfondo));
    tavolozza.setColor(QPalette::Base, ColoreQt(sfondo));
    if (testo) {
        tavolozza.setColor(QPalette::WindowText, ColoreQt(*testo));
        tavolozza.setColor(QPalette::Text, ColoreQt(*testo));
    }
    controllo.setPalette(tavolozza);
    // A plain label does not paint its own background, so without this the Window colour would not
    // show.
    controllo.setAutoFillBackground(true);
}

QString SostituiscoPrimo(QString testo, const QString &cerca, const QString &con, Qt::CaseSensitivity caso)
{
    // Replacing by position changes one occurrence; QString::replace with two strings would change
    // every one.
    const qsizetype posizione = testo.indexOf(cerca, 0, caso);
    if (posizione >= 0)
        testo.replace(posizione, cerca.size(), con);
    return testo;
}

void VisualizzoIndicazione(const char *prefisso, int n, QLabel &etichetta)
{
    etichetta.setText(LeggoTesto(QStringLiteral("INDICAZIONI"), QLatin1String(prefisso) + QString::number(n)));
    QPalette tavolozza = etichetta.palette();
    tavolozza.setColor(QPalette::WindowText, ColoreQt(platform::colour::Blue));
    etichetta.setPalette(tavolozza);
}

} // namespace

void VisualizzoIndicazioneMotore(int n, QLabel &etichetta)
{
    VisualizzoIndicazione("MOTORE.", n, etichetta);
}

void VisualizzoIndicazioneCommutatore(int n, QLabel &etichetta)
{
    VisualizzoIndicazione("COMMUTATORE.", n, etichetta);
}

void VisualizzoIndicazioneChiave(int n, QLabel &etichetta)
{
    VisualizzoIndicazione("CHIAVE.", n, etichetta);
}

void VisualizzoIndicazioneMarcia(int n, QLabel &etichetta)
{
    VisualizzoIndicazione("MARCIA.", n, etichetta);
}

QColor ColoreQt(std::uint32_t bgr)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QString TolgoAmpersand(const QString &testo)
{
    QString t = testo;
    return t.remove(u'&');
}

QString SostituiscoPasso(const QString &testo)
{
    const StatoShell &s = stato();
    QString t = SostituiscoPrimo(testo, QStringLiteral("xx"), QString::number(s.PassoGuidato + 1), Qt::CaseSensitive);
    const QString passi = QString::number(s.NumeroPassi);
    // Runs on the text with "xx" already filled in, so an "xx" inside the PASSI_MASSIMI text stays
    // as it is.
    return SostituiscoPrimo(t, QStringLiteral("yy"),
                            s.PassiMassimi ? CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("PASSI_MASSIMI"), {passi})
                                           : passi,
                            Qt::CaseSensitive);
}

QString SostituiscoMarcatore(const QString &testo, const QString &marcatore, const QString &sorgente)
{
    // An empty marker would be found at position 0 and put the extension in front of the text.
    if (marcatore.isEmpty())
        return testo;
    const qsizetype posizione = testo.indexOf(marcatore, 0, Qt::CaseInsensitive);
    if (posizione < 0)
        return testo;
    QString t = testo;
    return t.replace(posizione, marcatore.size(), sorgente.mid(1, 3));
}

int CercoValoreInLista(double valore, const QStringList &voci)
{
    for (int i = 0; i < voci.size(); ++i)
        if (ConvertoTestoInNumero(voci[i]) == valore)
            return i;
    return -1;
}

int CercoValoreInLista(double valore, const QComboBox &lista)
{
    QStringList voci;
    for (int i = 0; i < lista.count(); ++i)
        voci << lista.itemText(i);
    return CercoValoreInLista(valore, voci);
}

int CercoItemData(double valore, const QList<int> &dati)
{
    const StatoShell &s = stato();
    if (s.ProceduraGuidataAttiva && s.DirezioneAvanti)
        return -1;
    // Keeps the high half of the low byte: 71.6 rounds to 72 (0x48) and becomes 64 (0x40). Only
    // item data that are multiples of 16 from 0 to 240 can match.
    const int cercato = int(std::nearbyint(valore)) & 0xF0;
    for (int i = 0; i < dati.size(); ++i)
        if (dati[i] == cercato)
            return i;
    return -1;
}

int CercoItemData(double valore, const QComboBox &lista)
{
    QList<int> dati;
    for (int i = 0; i < lista.count(); ++i)
        dati << lista.itemData(i).toInt();
    return CercoItemData(valore, dati);
}

std::uint32_t ColoreSpia(int stato)
{
    switch (stato) {
    case 1:
        return platform::colour::Red;
    case 3:
        return platform::colour::Green;
    default:
        return platform::colour::Yellow;
    }
}

void ColoroSpia(int stato, QWidget &controllo)
{
    ImpostoColori(controllo, ColoreSpia(stato), nullptr);
}

// The order of the tests matters. The limits are checked on the unrounded value, so 191.6 is not
// green and 21.4 is not red.
ColoriCella ColoreCella(double valore)
{
    if (valore >= 192)
        return {platform::colour::Green, platform::colour::Black};
    if (valore <= 21)
        return {platform::colour::Red, platform::colour::Black};
    // True for 64 to 79 after rounding. The mask drops higher bits, so 320 (0x140) would pass as
    // well had the first test not already taken it.
    if ((qint64(std::nearbyint(valore)) & 0xF0) == 0x40)
        return {platform::colour::Yellow, platform::colour::Black};
    return {platform::colour::Black, platform::colour::Green};
}

void ColoroCella(double valore, QWidget &etichetta)
{
    const ColoriCella colori = ColoreCella(valore);
    ImpostoColori(etichetta, colori.sfondo, &colori.testo);
}

namespace {

void MostroRiga(QLabel &riga, const QString &testo, std::uint32_t colore)
{
    QPalette tavolozza = riga.palette();
    // Set with each message, so a black text does not inherit the red of an earlier warning.
    tavolozza.setColor(QPalette::WindowText, ColoreQt(colore));
    riga.setPalette(tavolozza);
    riga.setText(testo);
}

} // namespace

void MostroAvviso(QLabel &riga, const QString &testo)
{
    MostroRiga(riga, testo, platform::colour::Red);
}

void MostroTesto(QLabel &riga, const QString &testo)
{
    MostroRiga(riga, testo, platform::colour::Black);
}

// The result is signed so that -1 can mean no colour, which no 0x00BBGGRR value equals. Test for
// it before converting: ColoreQt would turn it into white.
qint32 PrendoColoreStato(int stato)
{
    switch (stato) {
    case 2:
        return qint32(platform::colour::Cyan);
    case 4:
        return qint32(platform::colour::Green);
    case 5:
        return qint32(platform::colour::Red);
    case 6:
        return qint32(platform::colour::Magenta);
    case 7:
        return qint32(platform::colour::Yellow);
    default:
        return -1;
    }
}

} // namespace shell
