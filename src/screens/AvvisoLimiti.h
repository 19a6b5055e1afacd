#pragma once
// The refusal of a typed value that lies outside its limits, told in the installer's words:
// the value typed, what it is (a named field, or the cell being edited) and the range it may
// take, both ends included. The value is refused, never moved to the limit it crossed.
#include <QString>

#include <optional>

namespace screens {

// A cell of a grid: "<valore> is outside the limits of this cell: type a value from <minimo>
// to <massimo>."
void AvvisoFuoriLimitiCella(const QString &valore, const QString &minimo, const QString &massimo);

// A cell's entry that is not the number typed, or holds more decimals than the cell: "<testo>
// cannot be taken as it stands: this cell takes <a whole number | a number with up to n
// decimals> from <minimo> to <massimo>. Type the value again." Without the cell's form, only
// that the entry cannot be taken.
struct FormaCella
{
    int decimali = 0;
    QString minimo, massimo;
};
void AvvisoFormaCella(const QString &testo, const std::optional<FormaCella> &forma);

// A minus sign typed in a cell that takes none (left out of the text, or put in by code):
// "<testo> cannot be taken: this cell takes no minus sign. Type a value from <minimo> to
// <massimo>."
void AvvisoSenzaMenoCella(const QString &testo, const QString &minimo, const QString &massimo);

// The same two refusals for a named field: "<campo>: <valore> cannot be taken: this field
// takes no minus sign. Type a value from <minimo> to <massimo>." and
// "<campo>: <valore> cannot be taken as it stands: this field takes <a whole number | a number
// with up to n decimals> from <minimo> to <massimo>."
QString TestoSenzaMenoCampo(const QString &campo, const QString &valore, const QString &minimo, const QString &massimo);
QString TestoFormaCampo(const QString &campo, const QString &valore, int decimali, const QString &minimo,
                        const QString &massimo);

// A named field: "<campo>: <valore> is outside the allowed range, from <minimo> to <massimo>."
// An empty or non-numeric valore is told as a missing number.
QString TestoFuoriLimitiCampo(const QString &campo, const QString &valore, const QString &minimo,
                              const QString &massimo);
void AvvisoFuoriLimitiCampo(const QString &campo, const QString &valore, const QString &minimo,
                            const QString &massimo);

// A refusal's text in the information box ([SEGNALAZIONI] "TITOLO_1"); nothing while another
// refusal is on screen.
void AvvisoRifiuto(const QString &testo);

} // namespace screens
