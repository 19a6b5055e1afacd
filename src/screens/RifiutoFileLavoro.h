#pragma once
// A working file an online screen opened on and its set's reader refused (a record the set is
// read from holds no word, the file cannot be read): the one way every such screen tells it
// and what it then does.
//
// The screen takes its reader's verdict at the opening (Prendo), with the reason the reader
// recorded, the file and the line; once it is laid out it tells it (Dico): [SEGNALAZIONI]
// "FILE_LAVORO_RIFIUTATO" wrapping that reason, titled "TITOLO_1". From then on the screen
// writes nothing (Rifiutato): no edit is sent to the ECU, no calibration run's result, no exit
// write, and the leaving saves nothing and goes back to the menu: a guided installation the
// screen is a step of ends there (FineGuidata), as its quitting ends it, since every step
// after would meet the same files.
#include <QString>

namespace screens {

class RifiutoFileLavoro
{
public:
    // The reader's verdict: false takes the reason it recorded as the last file error.
    void Prendo(bool letto);
    // The refusal told, when there is one.
    void Dico() const;
    bool Rifiutato() const { return rifiutato_; }
    // The leaving of a refused screen, before it closes to the menu: the guided installation,
    // when one runs, ends.
    static void FineGuidata();

    // The refusal in the installer's words around a reason (the file and the line).
    static QString Testo(const QString &motivo);

private:
    bool rifiutato_ = false;
    QString motivo_;
};

} // namespace screens
