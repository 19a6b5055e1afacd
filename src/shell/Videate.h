#pragma once
// Helpers the screens share for texts, lists and colours.
#include "platform/forms/Units.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLabel;
class QWidget;

namespace shell {

// 0x00BBGGRR as a QColor.
QColor ColoreQt(std::uint32_t bgr);

// Every "&" removed.
QString TolgoAmpersand(const QString &testo);

// The first "xx" becomes PassoGuidato + 1 and the first "yy" NumeroPassi, or while that is
// only the most steps the run may take ([SEGNALAZIONI] "PASSI_MASSIMI") "UP TO" NumeroPassi.
QString SostituiscoPasso(const QString &testo);

// The first occurrence of the 3-character marker, found in any case, replaced by characters 2
// to 4 of sorgente, the extension without its dot ("Fxx file" with ".F93" gives "F93 file",
// "*.Fxx" gives "*.F93"); unchanged when absent.
QString SostituiscoMarcatore(const QString &testo, const QString &marcatore, const QString &sorgente);

// Index of the first item whose text read as a number equals valore; -1 when none.
int CercoValoreInLista(double valore, const QStringList &voci);
int CercoValoreInLista(double valore, const QComboBox &lista);

// Index of the first item whose data equals (round(valore) AND 0xF0); -1 when none, and -1
// at once while the guided procedure moves forward.
int CercoItemData(double valore, const QList<int> &dati);
int CercoItemData(double valore, const QComboBox &lista);

// Status lamp: 1 red, 3 green, otherwise yellow (0x00BBGGRR).
std::uint32_t ColoreSpia(int stato);
void ColoroSpia(int stato, QWidget &controllo);

// Live cell colours (background, text) for a raw value.
struct ColoriCella
{
    std::uint32_t sfondo;
    std::uint32_t testo;
};
ColoriCella ColoreCella(double valore);
void ColoroCella(double valore, QWidget &etichetta);

// A screen's message line: a failure or a warning in red (MostroAvviso); an instruction, a
// run's progress or its success in black (MostroTesto).
void MostroAvviso(QLabel &riga, const QString &testo);
void MostroTesto(QLabel &riga, const QString &testo);

// Instruction labels: the caption becomes [INDICAZIONI] "MOTORE." + n (and so on), in blue.
void VisualizzoIndicazioneMotore(int n, QLabel &etichetta);
void VisualizzoIndicazioneCommutatore(int n, QLabel &etichetta);
void VisualizzoIndicazioneChiave(int n, QLabel &etichetta);
void VisualizzoIndicazioneMarcia(int n, QLabel &etichetta);

// Colour of an ECU state code: 2 cyan, 4 green, 5 red, 6 magenta, 7 yellow, otherwise -1.
qint32 PrendoColoreStato(int stato);

} // namespace shell
