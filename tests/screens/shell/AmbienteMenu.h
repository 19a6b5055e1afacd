#pragma once
// Fixture of the main window and menu tests: a fresh program folder with the English texts,
// shell and link state reset, the option table as the tool has it, stub screens registered
// under the given names, the message box and the program's end answered by the test.
#include "screens/shell/MDISeqF.h"
#include "screens/shell/OpzioniMenu.h"
#include "screens/shell/SeqFasato.h"

#include "catalog/Catalogo.h"
#include "ecu/FileLavoro.h"
#include "files/FileTaratura.h"
#include "kline/Avvisi.h"
#include "kline/StatoLink.h"
#include "shell/Avvio.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/ShellFixture.h"
#include "shell/Prove.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

class VideataFinta : public platform::Form
{
public:
    using platform::Form::Form;
};

class AmbienteMenu : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        kline::stato().reset();
        catalog::AzzeroStatoCatalogo();
        programma.copyDelivered(QStringLiteral("INGLESE.L93"));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        shell::AzzeroRegistroVideate();
        screens::AzzeroVociMenu();
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int predefinito) {
            messaggi << testo;
            predefiniti << predefinito;
            return risposta;
        });
        screens::ImpostoFineProgramma([this] { ++fini; });
    }
    void TearDown() override
    {
        finestra.reset();
        // The main window's reader of the installation words goes with it: a guided test
        // run later reads its own.
        shell::ImpostoLettoreParole({});
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screens::ImpostoFineProgramma({});
        shell::prove::ImpostoVisualizzatore({});
        screens::AzzeroVociMenu();
        catalog::ChiudoDBSensori();
        kline::stato().reset();
        ShellTest::TearDown();
    }

    void RegistroFinte(const QStringList &nomi)
    {
        for (const QString &nome : nomi)
            shell::RegistroVideata(nome, [this, nome](QWidget *parent) {
                aperte << nome;
                auto videata = std::make_unique<VideataFinta>(parent);
                // The save screen's hidden labels.
                for (const char *etichetta : {"LabMenu", "OpzMenu"})
                    (new platform::Label(videata.get()))->setObjectName(QLatin1String(etichetta));
                return videata;
            });
    }

    // The main window loaded, with the menu in front.
    screens::SeqFasato &AproFinestra()
    {
        finestra = std::make_unique<screens::MDISeqF>();
        finestra->Carico();
        finestra->show();
        return *screens::MenuPrincipale();
    }

    // The parameter member of a set in the archive folder USER_MAPS/LPG/MARCA/MODELLO/ECU of
    // the program folder (made), every record 0 but those given; the set named by its image.
    files::FileTaratura SetArchivio(std::initializer_list<std::pair<int, int>> record)
    {
        QDir().mkpath(programma.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU")));
        const files::FileTaratura set{programma.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU/SET.F93"))};
        QByteArray parametri;
        for (int i = 0; i < ecu::FileParametri::NumeroRecord; ++i)
            parametri += "000000\r\n";
        QFile f(set.Parametri());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(parametri);
        f.close();
        ecu::FileRecord r(set.Parametri());
        for (auto [n, v] : record)
            r.ScrivoValore(n, v);
        return set;
    }

    std::unique_ptr<screens::MDISeqF> finestra;
    QStringList aperte;
    QStringList messaggi;
    QList<int> predefiniti;   // the default button of each message
    int risposta = shell::Risposta::Si;
    int fini = 0;
};
