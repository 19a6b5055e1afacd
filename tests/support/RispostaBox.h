#pragma once
// The program's own message boxes answered as the installer answers them: by keys pressed on
// the box once it is the active window with its default button focused. Each box keeps its
// text and the caption of the button that had the focus when the keys went, so a test sees
// what a stray Enter would have chosen.
//
// Header only: every test executable that shows a box links the shell library already.
#include "shell/MsgBox1.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace provabox {

struct Tasto
{
    Qt::Key tasto;
    Qt::KeyboardModifiers maiuscole = Qt::NoModifier;
};

// The key that chooses the button with the focus.
inline const QList<Tasto> Invio{{Qt::Key_Return}};
// Of two buttons, the one without the focus: Tab moves the focus to it, Enter chooses it.
inline const QList<Tasto> AltroInvio{{Qt::Key_Tab}, {Qt::Key_Return}};

class RispostaBox
{
public:
    // One list of keys for each box, in order; a box beyond the lists gets Enter.
    explicit RispostaBox(QList<QList<Tasto>> tasti = {}) : tasti_(std::move(tasti))
    {
        shell::prove::ImpostoVisualizzatore({});
        tempo_.start();
        osservatore_.setInterval(10);
        QObject::connect(&osservatore_, &QTimer::timeout, [this] { Osservo(); });
        osservatore_.start();
    }
    ~RispostaBox() { osservatore_.stop(); }
    RispostaBox(const RispostaBox &) = delete;
    RispostaBox &operator=(const RispostaBox &) = delete;

    void Aggiungo(QList<Tasto> tasti) { tasti_ << std::move(tasti); }

    QStringList domande;       // the text of each box
    QStringList predefiniti;   // the caption of its button with the focus when the keys went
    QList<bool> attivi;        // the box and its buttons took the keys

private:
    void Osservo()
    {
        auto *box = dynamic_cast<shell::MsgBox1 *>(QApplication::activeModalWidget());
        // A box that ignores the keys is closed after five seconds: the test fails instead of
        // hanging.
        if (box && tempo_.elapsed() > 5000) {
            box->close();
            return;
        }
        if (!box || !box->isVisible() || box->property("risposto").toBool() || !box->focusWidget()
            || QApplication::activeWindow() != box)
            return;
        box->setProperty("risposto", true);
        tempo_.restart();
        domande << box->Messaggio.Caption();
        const auto *tasto = dynamic_cast<const platform::CommandButton *>(box->focusWidget());
        predefiniti << (tasto ? tasto->text() : QString());
        bool abilitati = box->isEnabled();
        for (int i : box->Tasto.indexes())
            abilitati = abilitati && (!box->Tasto[i].isVisibleTo(box) || box->Tasto[i].isEnabled());
        attivi << abilitati;
        const QList<Tasto> risposta = tasti_.isEmpty() ? Invio : tasti_.takeFirst();
        QPointer<shell::MsgBox1> aperto(box);
        for (const Tasto &t : risposta)
            if (aperto)
                QTest::keyClick(aperto->focusWidget() ? aperto->focusWidget() : aperto.data(), t.tasto, t.maiuscole);
    }

    QList<QList<Tasto>> tasti_;
    QTimer osservatore_;
    QElapsedTimer tempo_;
};

} // namespace provabox
