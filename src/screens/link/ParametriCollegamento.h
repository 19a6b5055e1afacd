#pragma once
// The link-parameters screen: the fourteen keys of "PARAM5B.INI" and the serial port, with
// range checks, saved in one step. Texts from section "ParametriCollegamento" of the
// language file; button captions from "TASTI".
#include <QDialog>
#include <QPointer>

#include <map>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace screens {

class ParametriCollegamento : public QDialog
{
    Q_OBJECT
public:
    explicit ParametriCollegamento(QWidget *parent = nullptr);

    // Checks every value; the first bad one is selected and painted red with a message that
    // names its field and the range the field takes.
    // Saves and reads the parameters again when all are good. True when saved.
    bool SalvoDati();

    // Controls, by key name ("BAUDRATE" is a combo box, the port is PORTA).
    QLineEdit *Campo(const char *chiave) const;
    QComboBox *Baud = nullptr;
    QLineEdit *Porta = nullptr;
    QLabel *Segnalazione = nullptr;
    QPushButton *Salva = nullptr;
    QPushButton *Esci = nullptr;

    // Closed, the keyboard goes back to the window that had it (platform::giveKeyboardBack).
    void done(int risultato) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void MostroDati();
    void SegnaloErrore(QWidget *campo, const QString &testo);

    std::map<std::string, QLineEdit *> campi_;
    QPointer<QWidget> finestraPrima_;
};

} // namespace screens
