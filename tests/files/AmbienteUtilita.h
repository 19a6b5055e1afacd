#pragma once
// Surroundings of the utility screens' tests: the calibration files' surroundings, a node of
// an archive tree found by its full path, a list's entries, a label typed into a tree's
// editor, and the desktop replaced by a recorder of what it is asked to open or start.
#include "AmbienteFile.h"

#include "platform/Desktop.h"
#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <utility>
#include <vector>

namespace provafile {

// The key of the node whose full path is percorso ("USER_MAPS\LPG\FIAT"); "" when none.
inline QString Nodo(const platform::TreeView &albero, const QString &percorso)
{
    for (int i = 1; i <= albero.nodeCount(); ++i)
        if (albero.fullPath(albero.keyAt(i)) == percorso)
            return albero.keyAt(i);
    return QString();
}

// Types the new label into the tree's open label editor and ends the edit with Enter.
inline void ScrivoEtichetta(platform::TreeView &albero, const QString &testo)
{
    auto *editor = albero.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, testo);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits an edit through its queue
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // and drops the editor
}

template <class Lista>
QStringList Voci(const Lista &lista)
{
    QStringList voci;
    for (int i = 0; i < lista.ListCount(); ++i)
        voci << lista.List(i);
    return voci;
}

// Records the documents and programs the desktop is asked for, answering with esito.
class DesktopRegistrato : public platform::DesktopActions
{
public:
    DesktopRegistrato() { platform::setDesktopActions(this); }
    ~DesktopRegistrato() override { platform::setDesktopActions(nullptr); }
    bool openDocument(const QString &percorso) override
    {
        documenti << percorso;
        return esito;
    }
    bool startProgram(const QString &programma, const QStringList &argomenti) override
    {
        programmi.push_back({programma, argomenti});
        return esito;
    }

    QStringList documenti;
    std::vector<std::pair<QString, QStringList>> programmi;
    bool esito = true;
};

} // namespace provafile
