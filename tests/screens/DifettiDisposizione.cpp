/*
 * Brings a language file into a test's program folder and inspects a laid-out widget tree,
 * returning its faults as text. The inspection gathers the root and the group boxes under it,
 * compares the shown direct children of each with their own size hints and with one another, then
 * takes the buttons of the whole tree together, since an Alt letter works across containers. It
 * reads sizes and positions as they stand, so the layout must be done before the call.
 */
#include "DifettiDisposizione.h"

#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>

namespace provaschermi {

void Lingua(const testsupport::TempFolder &cartella, const QString &lingua)
{
    // QFile::copy does not overwrite, so a language file already in the folder stays as it is.
    QFile::copy(QStringLiteral(CARTELLA_DATI "/") + lingua + QStringLiteral(".L93"), cartella.file(lingua + QStringLiteral(".L93")));
    shell::stato().Lingua = lingua;
}

QStringList DifettiDisposizione(QWidget &radice)
{
    QStringList difetti;
    auto nome = [](const QWidget *w) {
        QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            n += QStringLiteral(" \"%1\"").arg(b->text());
        else if (const auto *l = qobject_cast<const QLabel *>(w))
            n += QStringLiteral(" \"%1\"").arg(l->text());
        const QRect g = w->geometry();
        return n + QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    };
    QList<QWidget *> contenitori{&radice};
    for (QGroupBox *g : radice.findChildren<QGroupBox *>())
        contenitori << g;
    for (QWidget *c : contenitori) {
        // isVisibleTo tells whether the box would show if the root did, so the check also works on
        // a root that is not shown itself.
        if (c != &radice && !c->isVisibleTo(&radice))
            continue;
        QList<QWidget *> mostrati;
        for (QWidget *w : c->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(&radice))
                mostrati << w;
        for (QWidget *w : mostrati) {
            const auto *l = qobject_cast<const QLabel *>(w);
            const bool testo = qobject_cast<const QAbstractButton *>(w) || (l && !l->wordWrap() && !l->text().isEmpty());
            if (testo && w->sizeHint().width() > w->width())
                difetti << nome(w) + QStringLiteral(" needs %1 px, has %2").arg(w->sizeHint().width()).arg(w->width());
        }
        // Siblings share their parent's coordinates, so their rectangles compare directly;
        // starting j after i reports each pair once.
        for (int i = 0; i < mostrati.size(); ++i)
            for (int j = i + 1; j < mostrati.size(); ++j)
                if (mostrati[i]->geometry().intersects(mostrati[j]->geometry()))
                    difetti << nome(mostrati[i]) + QStringLiteral(" overlaps ") + nome(mostrati[j]);
    }
    // Two shown, enabled buttons with one Alt letter: the letter only moves the focus between
    // them.
    QHash<QString, const QAbstractButton *> lettere;
    for (const QAbstractButton *b : radice.findChildren<QAbstractButton *>()) {
        // "&Stop" gives Alt+S, and a text with no marked letter gives an empty string, skipped
        // below.
        const QString lettera = QKeySequence::mnemonic(b->text()).toString();
        if (!b->isVisibleTo(&radice) || !b->isEnabled() || lettera.isEmpty())
            continue;
        if (const QAbstractButton *altro = lettere.value(lettera))
            difetti << lettera + QStringLiteral(" on ") + nome(altro) + QStringLiteral(" and ") + nome(b);
        // The insert replaces the earlier button, so a third one with the same letter is reported
        // against the second.
        lettere.insert(lettera, b);
    }
    return difetti;
}

} // namespace provaschermi
