/*
 * Dialog that shows the link parameters, lets them be edited and stores them. The rows are built
 * from the table kline::ChiaviParametri, and the same table drives the filling in MostroDati and
 * the checking in SalvoDati, so a new entry there gets its field without changes here. The port
 * and the baud rate are handled apart, being a free text and a choice from a list. Saving works on
 * a copy of the shared parameters, and the dialog closes as accepted only when every field is
 * valid and the write succeeds.
 */
#include "screens/link/ParametriCollegamento.h"

#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "platform/forms/Control.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace screens {

namespace {

const QString Sezione = QStringLiteral("ParametriCollegamento");

QString Testo(const QString &chiave)
{
    return shell::LeggoTesto(Sezione, chiave);
}

QString Testo(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(Sezione, chiave, valori);
}

QString TestoSegnalazioni(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave), valori);
}

// A value the field does not take: the field named with its range, and the value typed when
// it is a number.
QString TestoValoreRifiutato(const kline::ChiaveParametro &chiave, const QString &testo)
{
    const QString campo = Testo(QStringLiteral("LAB.") + QString::fromLatin1(chiave.nome));
    const QString minimo = kline::TestoParametro(chiave, chiave.minimo), massimo = kline::TestoParametro(chiave, chiave.massimo);
    const QString valore = testo.trimmed();
    // Only the flag matters, and the base must be the field's own: "1F" is a number in a
    // hexadecimal field and not in a decimal one. Empty text, stray letters and numbers too large
    // for an int all get the message without the typed value.
    bool numero = false;
    (void)valore.toInt(&numero, chiave.esadecimale ? 16 : 10);
    if (!numero)
        return TestoSegnalazioni("FUORILIMITI_VUOTO", {campo, minimo, massimo});
    return TestoSegnalazioni("FUORILIMITI_CAMPO", {campo, valore, minimo, massimo});
}

constexpr int BaudAmmessi[] = {10400, 19200, 38400};

} // namespace

ParametriCollegamento::ParametriCollegamento(QWidget *parent) : QDialog(parent)
{
    setObjectName(Sezione);
    setWindowTitle(Testo(QStringLiteral("CAPTION")));
    auto *modulo = new QFormLayout;

    Porta = new QLineEdit(this);
    Porta->setObjectName(QStringLiteral("PORTA"));
    modulo->addRow(Testo(QStringLiteral("LAB.PORTA")), Porta);

    for (const auto &chiave : kline::ChiaviParametri) {
        const QString nome = QString::fromLatin1(chiave.nome);
        const QString etichetta = Testo(QStringLiteral("LAB.") + nome);
        // The baud rate is a list and is not entered in campi_, so Campo returns null for it and
        // the loops over the table skip it.
        if (std::strcmp(chiave.nome, "BAUDRATE") == 0) {
            Baud = new QComboBox(this);
            Baud->setObjectName(nome);
            for (int b : BaudAmmessi)
                Baud->addItem(QString::number(b), b);
            modulo->addRow(etichetta, Baud);
            continue;
        }
        auto *campo = new QLineEdit(this);
        campo->setObjectName(nome);
        campi_[chiave.nome] = campo;
        modulo->addRow(etichetta, campo);
    }

    Segnalazione = new QLabel(this);
    Segnalazione->setWordWrap(true);
    Salva = new QPushButton(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SALVA")), this);
    Esci = new QPushButton(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")), this);
    auto *tasti = new QHBoxLayout;
    tasti->addStretch();
    tasti->addWidget(Salva);
    tasti->addWidget(Esci);

    auto *principale = new QVBoxLayout(this);
    principale->addLayout(modulo);
    principale->addWidget(Segnalazione);
    principale->addLayout(tasti);

    // When saving fails the dialog stays open with what was typed and the error shown.
    connect(Salva, &QPushButton::clicked, this, [this] {
        if (SalvoDati())
            accept();
    });
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);

    MostroDati();
}

void ParametriCollegamento::showEvent(QShowEvent *event)
{
    // A dialog can be shown again while it is itself the active window; the window noted earlier
    // is then kept.
    if (QWidget *attiva = QApplication::activeWindow(); attiva != this)
        finestraPrima_ = attiva;
    QDialog::showEvent(event);
    // The screen opens on the port with its text selected, so typing replaces it.
    Porta->setFocus(Qt::OtherFocusReason);
    Porta->selectAll();
}

// Both accept and reject pass through here, so the keyboard is handed back however the dialog
// closes. The dialog is closed first, and the parent serves when no earlier window is at hand.
void ParametriCollegamento::done(int risultato)
{
    QDialog::done(risultato);
    platform::giveKeyboardBack(finestraPrima_ ? finestraPrima_.data() : parentWidget());
}

QLineEdit *ParametriCollegamento::Campo(const char *chiave) const
{
    const auto it = campi_.find(chiave);
    return it == campi_.end() ? nullptr : it->second;
}

void ParametriCollegamento::MostroDati()
{
    const kline::ParametriLink &p = kline::stato().Parametri;
    Porta->setText(p.Porta);
    // A rate missing from the list gives -1 from findData, which becomes 0, so the first entry,
    // 10400, is shown.
    Baud->setCurrentIndex(std::max(0, Baud->findData(p.BAUDRATE)));
    for (const auto &chiave : kline::ChiaviParametri)
        if (QLineEdit *campo = Campo(chiave.nome))
            campo->setText(kline::TestoParametro(chiave, kline::ValoreParametro(p, chiave.nome)));
}

// Without a field, as when the disk refuses the write, only the message is shown. The red stays
// until the next SalvoDati clears it.
void ParametriCollegamento::SegnaloErrore(QWidget *campo, const QString &testo)
{
    QApplication::beep();
    Segnalazione->setStyleSheet(QStringLiteral("color: red"));
    Segnalazione->setText(testo);
    if (campo) {
        campo->setStyleSheet(QStringLiteral("color: red"));
        campo->setFocus();
        if (auto *riga = qobject_cast<QLineEdit *>(campo))
            riga->selectAll();
    }
}

// Checking stops at the first field refused, so one error is reported at a time, in the order of
// the table.
bool ParametriCollegamento::SalvoDati()
{
    for (auto &[nome, campo] : campi_)
        campo->setStyleSheet(QString());
    Porta->setStyleSheet(QString());
    Segnalazione->clear();

    // A copy, so a refusal halfway leaves the parameters in use untouched.
    kline::ParametriLink p = kline::stato().Parametri;
    p.Porta = Porta->text().trimmed();
    if (p.Porta.isEmpty()) {
        SegnaloErrore(Porta, Testo(QStringLiteral("SEGNALAZIONE.2"), {Testo(QStringLiteral("LAB.PORTA"))}));
        return false;
    }
    kline::ImpostoParametro(p, "BAUDRATE", Baud->currentData().toInt());
    for (const auto &chiave : kline::ChiaviParametri) {
        QLineEdit *campo = Campo(chiave.nome);
        if (!campo)
            continue;
        int valore = 0;
        if (!kline::LeggoTestoParametro(chiave, campo->text(), valore)) {
            SegnaloErrore(campo, TestoValoreRifiutato(chiave, campo->text()));
            return false;
        }
        ImpostoParametro(p, chiave.nome, valore);
    }
    if (kline::ParametriNonSalvati rifiuto; !kline::SalvoParametri5Baud(p, &rifiuto)) {
        // The file named, with the disk's reason.
        SegnaloErrore(nullptr, Testo(QStringLiteral("SEGNALAZIONE.1"), {kline::TestoParametriNonSalvati(rifiuto)}));
        return false;
    }
    // The parameters are read back from what was just saved rather than assigned from p.
    kline::LeggoParametri5Baud();
    return true;
}

} // namespace screens
