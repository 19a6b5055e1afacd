#pragma once
// Fixture of the shell's screen tests: the English language file in the program folder,
// the screen registry empty, the message box answered by the test.
#include "ShellFixture.h"

#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Prove.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <memory>

// A screen that only records that it was made.
class VideataFinta : public platform::Form
{
public:
    using platform::Form::Form;
};

class VideateShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), programma.file(QStringLiteral("INGLESE.L93")));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        shell::AzzeroRegistroVideate();
        shell::ImpostoLettoreParole({});
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int codice, const QString &, int predefinito) {
            messaggi << testo;
            codici << codice;
            predefiniti << predefinito;
            return risposta;
        });
    }
    void TearDown() override
    {
        shell::prove::ImpostoVisualizzatore({});
        shell::ImpostoLettoreParole({});
        shell::AzzeroRegistroVideate();
        ShellTest::TearDown();
    }

    // Registers stub screens under the names; each made one is listed in aperte.
    void RegistroFinte(const QStringList &nomi)
    {
        for (const QString &nome : nomi)
            shell::RegistroVideata(nome, [this, nome](QWidget *parent) {
                aperte << nome;
                return std::make_unique<VideataFinta>(parent);
            });
    }
    static void EliminoScaricate() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList aperte;
    QStringList messaggi;
    QList<int> codici;
    QList<int> predefiniti;    // the default button of each box, 0-based in its set
    int risposta = shell::Risposta::Si;
};
