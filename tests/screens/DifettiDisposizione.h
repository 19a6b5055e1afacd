#pragma once
// The layout check of the screen tests: the shown controls whose caption does not fit, or that
// stand on each other within one container.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

// What a shown control of the screen does wrong: a caption wider than its control (labels
// that wrap excepted), or two controls of one container on each other.
inline QStringList DifettiDisposizione(QWidget &radice)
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
        for (int i = 0; i < mostrati.size(); ++i)
            for (int j = i + 1; j < mostrati.size(); ++j)
                if (mostrati[i]->geometry().intersects(mostrati[j]->geometry()))
                    difetti << nome(mostrati[i]) + QStringLiteral(" overlaps ") + nome(mostrati[j]);
    }
    return difetti;
}

